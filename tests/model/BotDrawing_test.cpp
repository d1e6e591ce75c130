/*
 * Feeds drawing records to the reader and checks what it keeps, what it reports as a problem and
 * what it cuts for the turn budget. Most tests go through ReadAll, which adds the whole text at
 * once and finishes the reader; the ones about pieces and overlong lines call Add several times
 * before Finish. A line ends up as a record, a listed problem or part of an overflow count, and
 * blank and comment lines only advance the line number. The last tests check that Format gives
 * back the line a record came from, and that a file reads through ReadFile.
 */
#include "model/BotDrawing.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace BotDrawing;

namespace {

// Finish has to come after the last Add: only then can the reader tell that a last line without a
// line feed is cut off and not still arriving.
Reader ReadAll(const std::string& text, size_t budget = DefaultTurnBudget) {
    Reader reader(budget);
    reader.Add(text);
    reader.Finish();
    return reader;
}

TEST(BotDrawingReader, RecordsOfEveryKind) {
    const Reader r = ReadAll("3 circle aim green 10 20.5 12\n"
                             "3 line aim yellow 1 2 3 4\n"
                             "# a comment, then an empty and a blank line\n"
                             "\n"
                             "  \t\n"
                             "4\tcross  paths-2.x red -1.5 +2e1 3\n"
                             "4 text labels white 5 6   hello  world \n"
                             "4 log target 3,4\n"
                             "5 log\n");
    EXPECT_EQ(r.ProblemCount(), 0);
    // An ASSERT, because the indexing below would run past the end if there were fewer records.
    ASSERT_EQ(r.Records().size(), 6u);
    const Record& circle = r.Records()[0];
    EXPECT_EQ(circle.turn, 3);
    EXPECT_EQ(circle.kind, Kind::Circle);
    EXPECT_EQ(circle.colour, Colour::Green);
    EXPECT_EQ(circle.layer, "aim");
    EXPECT_FLOAT_EQ(circle.a.x, 10.0f);
    EXPECT_FLOAT_EQ(circle.a.y, 20.5f);
    EXPECT_FLOAT_EQ(circle.size, 12.0f);
    EXPECT_EQ(circle.line, 1);
    const Record& line = r.Records()[1];
    EXPECT_EQ(line.kind, Kind::Line);
    EXPECT_FLOAT_EQ(line.b.x, 3.0f);
    EXPECT_FLOAT_EQ(line.b.y, 4.0f);
    const Record& cross = r.Records()[2];
    EXPECT_EQ(cross.kind, Kind::Cross);
    EXPECT_EQ(cross.layer, "paths-2.x");
    EXPECT_EQ(cross.line, 6);
    EXPECT_FLOAT_EQ(cross.a.x, -1.5f);
    EXPECT_FLOAT_EQ(cross.a.y, 20.0f);
    // Spaces before the text are dropped, but those inside and after it stay.
    EXPECT_EQ(r.Records()[3].text, "hello  world ");
    EXPECT_EQ(r.Records()[4].kind, Kind::Log);
    EXPECT_EQ(r.Records()[4].text, "target 3,4");
    EXPECT_EQ(r.Records()[5].text, "");
    // Layers come in order of first appearance and without repeats; the log records add none.
    EXPECT_EQ(r.Layers(), (std::vector<std::string>{"aim", "paths-2.x", "labels"}));
    EXPECT_EQ(r.LinesRead(), 9);
}

TEST(BotDrawingReader, MalformedLinesNameTheirLineTurnAndFault) {
    struct Case {
        const char* line;
        int32_t turn;
        const char* what;
    };
    // The turn is -1 when the line does not start with a number from 0 up that fits 32 bits.
    // Fields go by position: in "7 circle red 1 2 3" the layer is missing, so "red" is taken as
    // the layer and "1" fails as the colour. The long layer name has 33 characters, one too many.
    const Case cases[] = {
        {"x circle a red 1 2 3", -1, "does not start with a turn number"},
        {"-1 log hi", -1, "does not start with a turn number"},
        {"99999999999 log hi", -1, "does not start with a turn number"},
        {"7", 7, "unknown record \"\""},
        {"7 square a red 1 2 3", 7, "unknown record \"square\""},
        {"7 Circle a red 1 2 3", 7, "unknown record \"Circle\""},
        {"7 circle a pink 1 2 3", 7, "unknown colour \"pink\""},
        {"7 circle a 5 1 2 3", 7, "unknown colour \"5\""},
        {"7 circle a/b red 1 2 3", 7, "bad layer name \"a/b\""},
        {"7 circle abcdefghijklmnopqrstuvwxyz0123456 red 1 2 3", 7, "bad layer name"},
        {"7 circle red 1 2 3", 7, "unknown colour \"1\""},
        {"7 circle a red 1 2", 7, "circle wants x y radius"},
        {"7 circle a red 1 2 -3", 7, "size below zero"},
        {"7 circle a red 1 2 3 4", 7, "unexpected \"4\" after the circle"},
        {"7 line a red 1 2 3 nan", 7, "\"nan\" is no number"},
        {"7 line a red 1 2 3 inf", 7, "\"inf\" is no number"},
        {"7 cross a red 1 2 1e39", 7, "\"1e39\" is no number"},
        {"7 cross a red 0x10 2 3", 7, "\"0x10\" is no number"},
        {"7 text a red 1 2", 7, "text wants x y and a text"},
        {"7 text a red 1 2   ", 7, "text wants x y and a text"},
        {"7 log carriage return\r", 7, "control character 13"},
        {"7 log bell\a", 7, "control character 7"},
    };
    for (const Case& c : cases) {
        const Reader r = ReadAll(std::string("1 log before\n") + c.line + "\n2 log after\n");
        ASSERT_EQ(r.Problems().size(), 1u) << c.line;
        const Problem& p = r.Problems()[0];
        EXPECT_EQ(p.line, 2) << c.line;
        EXPECT_EQ(p.turn, c.turn) << c.line;
        EXPECT_NE(p.what.find(c.what), std::string::npos) << c.line << " gave " << p.what;
        // Nothing else is lost.
        EXPECT_EQ(r.Records().size(), 2u) << c.line;
    }
    EXPECT_EQ(Describe({12, 5, "unknown colour \"pink\""}),
              "line 12 (turn 5): unknown colour \"pink\"");
    // A turn of -1 is left out of the description.
    EXPECT_EQ(Describe({3, -1, "x"}), "line 3: x");
}

TEST(BotDrawingReader, TurnBudgetCutsWhatIsOverAndCountsIt) {
    // Each line is 21 bytes with its line feed; a budget of 50 keeps two a turn.
    const std::string line1 = "1 circle a red 1 2 3\n", line2 = "2 circle a red 1 2 3\n";
    ASSERT_EQ(line1.size(), 21u);
    // Turn 1 keeps two lines (42 bytes); the third would make 63. "1 bad" with its 6 bytes would
    // still fit in the 8 left, yet it is cut too: once a turn has gone over, its later lines all
    // go. Turn 2 has its own budget, even with its lines in between.
    const Reader r = ReadAll(line1 + line1 + line2 + line1 + line1 + "1 bad\n" + line2, 50);
    EXPECT_EQ(r.Records().size(), 4u);
    // Lines over the budget are cut whatever they hold: the malformed one is not read.
    EXPECT_EQ(r.ProblemCount(), 0);
    ASSERT_EQ(r.Overflows().size(), 1u);
    EXPECT_EQ(r.Overflows()[0].turn, 1);
    EXPECT_EQ(r.Overflows()[0].lines, 3);
    EXPECT_EQ(r.Overflows()[0].bytes, 21 + 21 + 6);
}

TEST(BotDrawingReader, PiecesOfAnySizeReadAsTheWhole) {
    const std::string text = "1 circle aim red 1 2 3\n2 text t blue 4 5 some words here\n"
                             "2 bad line\n3 log the end\n";
    const Reader whole = ReadAll(text);
    for (size_t step = 1; step <= 7; ++step) {
        Reader pieces;
        // A step of 1 splits the text at every byte, so the reader must carry an unfinished line
        // over from one Add to the next.
        for (size_t at = 0; at < text.size(); at += step) pieces.Add(text.substr(at, step));
        pieces.Finish();
        ASSERT_EQ(pieces.Records().size(), whole.Records().size()) << step;
        for (size_t i = 0; i < whole.Records().size(); ++i)
            EXPECT_EQ(Format(pieces.Records()[i]), Format(whole.Records()[i])) << step;
        EXPECT_EQ(pieces.ProblemCount(), whole.ProblemCount()) << step;
    }
}

TEST(BotDrawingReader, OverlongAndUnendedLinesAreReportedNotKept) {
    const std::string longText(MaxLineBytes, 'x');
    // The budget is far above the input's size, so only the line length can reject the first line.
    Reader r(100000);
    r.Add("4 log " + longText.substr(0, 500));
    // The first line grows past the limit only in this second piece. Its turn, read from the start
    // of the line, must still be reported.
    r.Add(longText + "\n5 log ok\n6 log cut");
    r.Finish();
    ASSERT_EQ(r.Problems().size(), 2u);
    EXPECT_EQ(r.Problems()[0].line, 1);
    EXPECT_EQ(r.Problems()[0].turn, 4);
    EXPECT_NE(r.Problems()[0].what.find("longer than 1000 bytes"), std::string::npos);
    EXPECT_EQ(r.Problems()[1].line, 3);
    EXPECT_EQ(r.Problems()[1].turn, 6);
    EXPECT_NE(r.Problems()[1].what.find("no line feed"), std::string::npos);
    ASSERT_EQ(r.Records().size(), 1u);
    EXPECT_EQ(r.Records()[0].text, "ok");
    // A line of exactly the longest length reads.
    const Reader fits = ReadAll("1 log " + std::string(MaxLineBytes - 6, 'y') + "\n");
    // "1 log " takes the other 6 bytes; the line feed does not count towards the length.
    EXPECT_EQ(fits.ProblemCount(), 0);
    EXPECT_EQ(fits.Records().size(), 1u);
}

TEST(BotDrawingReader, ProblemsBeyondTheListAreCounted) {
    std::string text;
    for (size_t i = 0; i < MaxListedProblems + 5; ++i) text += "1 nonsense\n";
    // All the lines belong to turn 1, so the budget is raised to keep them from being cut before
    // they are read as problems.
    const Reader r = ReadAll(text, 1 << 20);
    EXPECT_EQ(r.Problems().size(), MaxListedProblems);
    EXPECT_EQ(r.ProblemCount(), int64_t(MaxListedProblems + 5));
}

TEST(BotDrawingFormat, WrittenLinesReadBackTheSame) {
    // These must already be in the form Format writes, with single spaces between fields and two
    // decimals, or the comparison fails. 2147483647 is the largest 32-bit turn, and an empty log
    // has no space after it.
    const char* lines[] = {
        "0 circle aim green 10.00 20.50 12.00", "9 line a.b-c_d yellow 0.00 800.00 -1.25 3.00",
        "12 cross x red 400.00 400.00 0.50",    "12 text labels darkyellow 1.00 2.00 a b  c",
        "12 log what the bot thinks",           "2147483647 log",
    };
    for (const char* line : lines) {
        const Reader r = ReadAll(std::string(line) + "\n");
        ASSERT_EQ(r.Records().size(), 1u) << line;
        EXPECT_EQ(Format(r.Records()[0]), line);
    }
}

TEST(BotDrawingFile, ReadsAFileAndNamesOneThatIsMissing) {
    TempDir dir("botdrawing");
    const std::string path = dir.File("draw.txt");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // ReadFile opens it.
    std::ofstream(path) << "1 log a\n1 circle a red 1 2 3\n";
    Reader reader;
    std::string error;
    ASSERT_TRUE(ReadFile(path, reader, error)) << error;
    EXPECT_EQ(reader.Records().size(), 2u);
    Reader missing;
    EXPECT_FALSE(ReadFile(dir.File("none.txt"), missing, error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);
}

} // namespace
