/*
 * Checks the trace reader from single tokens up to whole files. The token tests call the NextInt,
 * NextReal, NextColor and NextPoint functions on a line in memory. Most of the others write text
 * to a scratch file, often a variation of Small made by With or CutAfter, and compare the
 * snapshots and the failure message that ReadTrace brings back. The reader is a module with state
 * of its own, such as the open file, so the fixture calls Init before each of its tests and Term
 * after it. The last test catches the exception itself, because it needs the complete text written
 * to stderr.
 */
#include "TraceTestSupport.h"
#include "tests/paths/BuildPaths.h"

#include <gmock/gmock.h>

#include <climits>

using namespace VantorSpecs;
using namespace TraceTest;

namespace {

// Fixture for tests that open files. The Tokens tests do without it, since they pass the line and
// the position themselves and need no Init.
class TraceFileIOReader : public ::testing::Test {
  protected:
    void SetUp() override { TraceFileIO::Init(); }
    void TearDown() override { TraceFileIO::Term(); }

    // Writes the text to t.trace and reads it to the end or to the first failure. A second call in
    // the same test replaces the file but keeps the module as it is, with no Term and Init
    // between. The start snapshot gives the values the records hold before anything is read, which
    // shows what the reader leaves alone.
    ReadResult Read(const std::string& text, const Snapshot& start = {}) {
        const std::string path = dir.File("t.trace");
        WriteText(path, text);
        return ReadTrace(path, start);
    }

    ScratchDir dir;
};

// A small complete snapshot: one puck, one bumper, one sled with a two-point trail.
const std::string Small =
    SnapshotText("40.5", {"10 20 0"}, {"30 40 1"}, {"50 60 1.5 2", "2 10 10 20 20"});

// ---- Tokens ----

DynStr Line(const char* text) {
    return Name(text);
}

// Runs each token through the three parsers. A token has to match as a whole: "1.5" is no integer
// 1 followed by a rest, yet it is a good real. The integer limits are tested on both sides, so
// 2147483648 fails as an integer but passes as a real. Colours are integers from 0 to 2, and
// leading zeros are accepted, as in "002".
TEST(Tokens, IntegersRealsAndColours) {
    // A value counts only where its flag is true. In the other rows it is a filler that is not
    // compared.
    struct Case {
        const char* text;
        bool intOk;
        int32_t intValue;
        bool realOk;
        float realValue;
        bool colorOk;
        int colorValue;
    };
    const Case cases[] = {
        {"0", true, 0, true, 0.0f, true, 0},
        {"2", true, 2, true, 2.0f, true, 2},
        {"3", true, 3, true, 3.0f, false, 0},
        {"+7", true, 7, true, 7.0f, false, 0},
        {"-12", true, -12, true, -12.0f, false, 0},
        {"-0", true, 0, true, -0.0f, false, 0},
        {"002", true, 2, true, 2.0f, true, 2},
        {"2147483647", true, INT32_MAX, true, 2147483647.0f, false, 0},
        {"2147483648", false, 0, true, 2147483648.0f, false, 0},
        {"-2147483648", true, INT32_MIN, true, -2147483648.0f, false, 0},
        {"1.5", false, 0, true, 1.5f, false, 0},
        {".5", false, 0, true, 0.5f, false, 0},
        {"12.", false, 0, true, 12.0f, false, 0},
        {"-2.5e2", false, 0, true, -250.0f, false, 0},
        {"+1E-3", false, 0, true, 0.001f, false, 0},
        {"3.4e38", false, 0, true, 3.4e38f, false, 0},
        {"1e39", false, 0, false, 0, false, 0},  // Beyond a float.
        {"1e-50", false, 0, false, 0, false, 0}, // Underflows a float.
        {"1e", false, 0, false, 0, false, 0},    // Exponent without digits.
        {"inf", false, 0, false, 0, false, 0},   // Not a decimal number.
        {"-nan", false, 0, false, 0, false, 0},  // Not a decimal number.
        {"0x10", false, 0, false, 0, false, 0},  // No hexadecimal forms.
        {"+-1", false, 0, false, 0, false, 0},   // One sign at most.
        {"++1", false, 0, false, 0, false, 0},   // One sign at most.
        {"+", false, 0, false, 0, false, 0},     // A sign alone.
        {"-", false, 0, false, 0, false, 0},     // A sign alone.
        {".", false, 0, false, 0, false, 0},     // A point alone.
        {"1,5", false, 0, false, 0, false, 0},   // The comma is no separator.
        {"2\r", false, 0, false, 0, false, 0},   // A carriage return is part of the token.
        {"", false, 0, false, 0, false, 0},      // No token at all.
        {" \t ", false, 0, false, 0, false, 0},  // Only delimiters.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("token '") + c.text + "'");
        const DynStr line = Line(c.text);
        // Each parser moves the position past what it reads, so it goes back to 0 before the next
        // parser gets the same token.
        int32_t position = 0;
        // No row expects -99, for the integer or for the real below, so a parser that reports
        // success without storing a value is noticed.
        int32_t i = -99;
        EXPECT_EQ(TraceFileIO::NextInt(line, position, i), c.intOk);
        if (c.intOk) {
            EXPECT_EQ(i, c.intValue);
        }
        position = 0;
        float r = -99.0f;
        EXPECT_EQ(TraceFileIO::NextReal(line, position, r), c.realOk);
        if (c.realOk) {
            // Compares within a few units in the last place, because values such as 0.001 have no
            // exact binary form.
            EXPECT_FLOAT_EQ(r, c.realValue);
        }
        position = 0;
        // Blue is 1, and the accepted rows expect 0 or 2, so a colour that was never stored shows
        // up here too.
        Color color = Color::Blue;
        EXPECT_EQ(TraceFileIO::NextColor(line, position, color), c.colorOk);
        if (c.colorOk) {
            EXPECT_EQ(static_cast<int>(color), c.colorValue);
        }
    }
}

// The position stops directly behind a token and leaves the delimiters after it for the next call.
// In this line "12" takes up indices 2 and 3, which gives 4. "-3.5" takes up 6 to 9, which gives
// 10, and "1" stands at 13, which gives 14.
TEST(Tokens, PositionMovesPastEachTokenAcrossBlanksAndTabs) {
    const DynStr line = Line("  12\t\t-3.5 \t 1  ");
    int32_t position = 0;
    int32_t i = 0;
    float r = 0;
    Color c = Color::Neutral;
    ASSERT_TRUE(TraceFileIO::NextInt(line, position, i));
    EXPECT_EQ(i, 12);
    EXPECT_EQ(position, 4);
    ASSERT_TRUE(TraceFileIO::NextReal(line, position, r));
    EXPECT_EQ(r, -3.5f);
    EXPECT_EQ(position, 10);
    ASSERT_TRUE(TraceFileIO::NextColor(line, position, c));
    EXPECT_EQ(c, Color::Blue);
    EXPECT_EQ(position, 14);
    EXPECT_FALSE(TraceFileIO::NextInt(line, position, i)); // The line has ended.
    // A failed call at the end still passes the two trailing blanks, so the position ends at the
    // length of the line, 16.
    EXPECT_EQ(position, 16);

    const DynStr points = Line("1 2 3");
    Point p;
    position = 0;
    ASSERT_TRUE(TraceFileIO::NextPoint(points, position, p));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_FALSE(TraceFileIO::NextPoint(points, position, p)); // Only one real is left.
}

// ---- Finding snapshots ----

TEST_F(TraceFileIOReader, SnapshotLinesAreFoundByTheirFirstEightCharacters) {
    struct Case {
        const char* keywordLine;
        bool found;
    };
    const Case cases[] = {
        {"snapshot 40.5", true},    {"SNAPSHOT 40.5", true},   {"Snapshot 40.5", true},
        {"sNaPsHoT\t40.5", true},   {" snapshot 40.5", false}, {"xsnapshot 40.5", false},
        {"\tsnapshot 40.5", false}, {"snapsho 40.5", false},   {"# snapshot 40.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywordLine);
        std::string text = Small;
        // Replaces the first line up to its line feed, which stays. Without a valid keyword the
        // remaining lines of Small are passed over as text between snapshots, so the result is no
        // snapshot and no failure.
        text.replace(0, text.find('\n'), c.keywordLine);
        const ReadResult r = Read("header line\n" + text + "end\n");
        EXPECT_EQ(r.failure, "");
        ASSERT_EQ(r.snapshots.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(r.snapshots[0].time, 40.5f);
        }
    }
}

// An existing file without a snapshot is a normal end of input, unlike a file that cannot be
// opened, which fails in MissingFileFails.
TEST_F(TraceFileIOReader, EmptyInputsAndFilesWithoutSnapshotsGiveFalse) {
    for (const char* text : {"", "end\n", "\n\n\n", "header\ncomment snapshot 1\n"}) {
        const ReadResult r = Read(text);
        EXPECT_EQ(r.failure, "") << text;
        EXPECT_TRUE(r.snapshots.empty()) << text;
        EXPECT_TRUE(r.falseAgain) << text;
    }
}

// The reals used here, such as 40.5 and 1.5, are exact in binary, so plain equality is enough.
TEST_F(TraceFileIOReader, SmallSnapshotFillsTheRecords) {
    const ReadResult r = Read(Small + "end\n");
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_TRUE(r.falseAgain);
    const Snapshot& s = r.snapshots[0];
    EXPECT_EQ(s.time, 40.5f);
    EXPECT_EQ(s.pucks[0].pos.x, 10.0f);
    EXPECT_EQ(s.pucks[0].pos.y, 20.0f);
    EXPECT_EQ(s.pucks[0].color, Color::Red);
    EXPECT_EQ(s.bumpers[0].pos.x, 30.0f);
    EXPECT_EQ(s.bumpers[0].color, Color::Blue);
    const Sled& sled = s.sleds[0];
    EXPECT_EQ(sled.pos.x, 50.0f);
    EXPECT_EQ(sled.pos.y, 60.0f);
    EXPECT_EQ(sled.dir, 1.5f);
    EXPECT_EQ(sled.color, Color::Neutral);
    // The trail comes in file order at 0 .. m-1 with the head at m-1, so the walk
    // visits the points in reverse.
    EXPECT_EQ(sled.trailNumPoints, 2u);
    EXPECT_EQ(sled.trailHeadPos, 1);
    EXPECT_EQ(sled.trail[0].x, 10.0f);
    EXPECT_EQ(sled.trail[1].x, 20.0f);
    EXPECT_EQ(TrailPoint(sled, 0).x, 20.0f);
    EXPECT_EQ(TrailPoint(sled, 1).y, 10.0f);
}

// The reader writes only the entries that a count covers, so callers that pass the same records
// again see older values in the rest. Small fills index 0 of the pucks, bumpers and sleds, and
// everything above it must still hold what start put there.
TEST_F(TraceFileIOReader, EntriesBeyondACountKeepTheirValues) {
    Snapshot start;
    for (std::size_t i = 0; i < start.pucks.size(); ++i) start.pucks[i].pos = {float(i), -1.0f};
    start.bumpers[3].pos = {7, 7};
    start.sleds[1].pos = {9, 9};
    start.sleds[1].trailNumPoints = 5;
    // Counts of -3 pucks, 0 bumpers and 0 sleds. Only a trail count must not be negative, as the
    // malformed cases show.
    const std::string negativePucks = "snapshot 41\n-3\n0\n0\n";
    const ReadResult r = Read(Small + negativePucks, start);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 2u);
    for (const Snapshot& s : r.snapshots) {
        EXPECT_EQ(s.pucks[1].pos.x, 1.0f);
        EXPECT_EQ(s.pucks[111].pos.x, 111.0f);
        EXPECT_EQ(s.bumpers[3].pos.x, 7.0f);
        EXPECT_EQ(s.sleds[1].pos.x, 9.0f);
        EXPECT_EQ(s.sleds[1].trailNumPoints, 5u);
    }
    // A negative or zero count reads no lines: the second snapshot changed nothing else.
    EXPECT_EQ(r.snapshots[1].time, 41.0f);
    // Still the puck from the first snapshot, because the second one read no puck line.
    EXPECT_EQ(r.snapshots[1].pucks[0].pos.x, 10.0f);
    EXPECT_EQ(r.snapshots[1].sleds[0].trailNumPoints, 2u);
}

// Only lines without any character are skipped. A line of blanks is taken as data and fails, as
// the case "blank line for a puck line" shows. Tokens after the needed ones are ignored, so the
// trail line "0 99 99" holds no points.
TEST_F(TraceFileIOReader, EmptyLinesAreSkippedAndExtraTokensIgnored) {
    const std::string text = "\n\nsnapshot 5 extra words\n\n1\n\n\n100.0 200.0 2 7\n1 trailing\n"
                             "1 1 1 # comment\n\n1\n1 1 0.5 0 x\n\n0 99 99\n";
    const ReadResult r = Read(text);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(r.snapshots[0].pucks[0].pos.x, 100.0f);
    EXPECT_EQ(r.snapshots[0].pucks[0].color, Color::Neutral);
    EXPECT_EQ(r.snapshots[0].sleds[0].trailNumPoints, 0u);
    // The head stands at the point count less one, so an empty trail gives -1.
    EXPECT_EQ(r.snapshots[0].sleds[0].trailHeadPos, -1);
}

// Every count except the second trail's stands at its largest accepted value. The trail points
// have x from 0 to 174 in file order, so the walk from the head begins at 174 and ends at 0.
TEST_F(TraceFileIOReader, FullCapacityIsAccepted) {
    std::vector<std::string> pucks(NumPucks, "1 2 1");
    std::vector<std::string> bumpers(NumBumpers, "3 4 2");
    std::string trail = "175";
    for (int i = 0; i < TrailSize; ++i) trail.append(" ").append(std::to_string(i)).append(" 0");
    const ReadResult r =
        Read(SnapshotText("0", pucks, bumpers, {"1 1 0 0", trail, "2 2 0 1", "0"}));
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 1u);
    const Sled& sled = r.snapshots[0].sleds[0];
    EXPECT_EQ(sled.trailNumPoints, 175u);
    EXPECT_EQ(sled.trailHeadPos, 174);
    EXPECT_EQ(TrailPoint(sled, 0).x, 174.0f);
    EXPECT_EQ(TrailPoint(sled, 174).x, 0.0f);
    EXPECT_EQ(r.snapshots[0].pucks[111].color, Color::Blue);
}

// Text without a line feed at the end is not a line, so the keyword is not seen and the reader
// reports the end. With a line feed it would begin a snapshot and fail for want of a puck count.
TEST_F(TraceFileIOReader, LastSnapshotLineWithoutLineFeedIsNotRead) {
    const ReadResult r = Read(Small + "snapshot 80");
    EXPECT_EQ(r.failure, "");
    EXPECT_EQ(r.snapshots.size(), 1u);
    EXPECT_TRUE(r.falseAgain);
}

// One junk line is skipped before the first snapshot and one between the two, and the wide blanks
// bring the trail line to about 3000 characters.
TEST_F(TraceFileIOReader, LongLinesAreReadWhole) {
    // Lines far longer than the initial buffer and than the reader's block.
    const std::string junk(200000, 'j');
    std::string trail = "175";
    for (int i = 0; i < TrailSize; ++i) trail += "        " + std::to_string(i) + "    1.0";
    const ReadResult r =
        Read(junk + "\n" + SnapshotText("1", {}, {}, {"1 1 0 0", trail}) + junk + "\n" + Small);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(TrailPoint(r.snapshots[0].sleds[0], 0).x, 174.0f);
}

// ---- Malformed snapshots ----

struct Malformed {
    const char* what;
    std::string text;
    const char* message;
};

// These four are compared with the whole of ReadResult::failure, so it must hold just this first
// line and not the detail that follows on stderr.
constexpr const char* Time = "TraceFileIO: ReadTime() FAILED";
constexpr const char* Pucks = "TraceFileIO: ReadPucks() FAILED";
constexpr const char* Bumps = "TraceFileIO: ReadBumpers() FAILED";
constexpr const char* Sleds = "TraceFileIO: ReadSleds() FAILED";

// Changes the first place in Small where `from` occurs. A bare "1" occurs in several places, so
// callers add the neighbouring text: "1\n50 60" picks out the sled count. If `from` does not
// occur, replace throws std::out_of_range, so a mistyped case cannot pass as unchanged text.
std::string With(const std::string& from, const std::string& to) {
    std::string text = Small;
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Keeps Small up to and including the marker, which must occur in it. CutAfter("20 0\n") ends
// behind the puck line, where the bumper count is due.
std::string CutAfter(const std::string& marker) {
    return Small.substr(0, Small.find(marker) + marker.size());
}

// A count line belongs to its section, so a bad count gives the same message as a bad entry. The
// count 4294967297 is 2^32 + 1 and would become a valid 1 if it were cut to 32 bits. With a count
// of 2 for one puck line, the bumper count line is read as the second puck and lacks its y.
// Without a heading, the colour is taken as the heading and no colour is left.
TEST_F(TraceFileIOReader, MalformedSnapshotsStopWithTheirSectionsMessage) {
    const Malformed cases[] = {
        {"keyword alone", With("snapshot 40.5", "snapshot"), Time},
        {"bad time", With("40.5", "4O.5"), Time},
        {"time beyond a float", With("40.5", "1e40"), Time},
        {"colour 3", With("10 20 0", "100.0 200.0 3"), Pucks},
        {"colour missing", With("10 20 0", "10 20"), Pucks},
        {"puck count above capacity", With("snapshot 40.5\n1\n", "snapshot 40.5\n113\n"), Pucks},
        {"puck count not a number", With("snapshot 40.5\n1\n", "snapshot 40.5\none\n"), Pucks},
        {"puck count beyond int", With("snapshot 40.5\n1\n", "snapshot 40.5\n4294967297\n"), Pucks},
        {"blank line for a puck line", With("10 20 0", "   \n10 20 0"), Pucks},
        {"nan coordinate", With("10 20 0", "nan 20 0"), Pucks},
        {"carriage return", With("10 20 0", "10 20 0\r"), Pucks},
        {"fewer puck lines than counted", With("1\n10 20 0", "2\n10 20 0"), Pucks},
        {"end inside pucks", CutAfter("snapshot 40.5\n1\n"), Pucks},
        {"end before puck count", "snapshot 1\n", Pucks},
        {"bumper count above capacity", With("1\n30 40 1", "5\n30 40 1"), Bumps},
        {"bumper colour bad", With("30 40 1", "30 40 -1"), Bumps},
        {"end inside bumpers", CutAfter("20 0\n"), Bumps},
        {"sled count above capacity", With("1\n50 60", "3\n50 60"), Sleds},
        {"heading missing", With("50 60 1.5 2", "50 60 2"), Sleds},
        {"sled colour bad", With("50 60 1.5 2", "50 60 1.5 9"), Sleds},
        {"trail count negative", With("2 10 10 20 20", "-1"), Sleds},
        {"trail count above capacity", With("2 10 10 20 20", "176"), Sleds},
        {"trail count huge", With("2 10 10 20 20", "2147483647 1 1"), Sleds},
        {"trail point missing", With("2 10 10 20 20", "3 10 10 20 20"), Sleds},
        {"trail coordinate missing", With("2 10 10 20 20", "2 10 10 20"), Sleds},
        {"trail coordinate bad", With("2 10 10 20 20", "2 10 10 20 2O"), Sleds},
        {"end before trail line", CutAfter("1.5 2\n"), Sleds},
        {"trail line without line feed", Small.substr(0, Small.size() - 1), Sleds},
        {"end before sled count", CutAfter("40 1\n"), Sleds},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        // The added line is what the reader meets where a snapshot was cut off: after
        // CutAfter("1.5 2\n") it finds "end" in place of the trail count.
        const ReadResult r = Read(c.text + "end\n");
        EXPECT_EQ(r.failure, c.message);
        EXPECT_TRUE(r.snapshots.empty());
    }
}

// Here the input itself ends where the puck line is due. The two snapshots returned before that
// stay in the result.
TEST_F(TraceFileIOReader, FailureAfterGoodSnapshotsKeepsTheEarlierOnes) {
    const ReadResult r = Read(Small + Small + "snapshot 120\n1\n");
    EXPECT_EQ(r.failure, Pucks);
    EXPECT_EQ(r.snapshots.size(), 2u);
}

TEST_F(TraceFileIOReader, MissingFileFails) {
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(TraceFileIO::OpenInFile(Name(dir.File("missing.trace"))),
                 Assertions::AssertException);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr(": TraceFileIO: unable to open input file\n"));
    ::testing::internal::CaptureStderr();
    // The text is not compared this time, but the capture must still be ended, because googletest
    // allows only one capture of stderr at a time.
    EXPECT_THROW(TraceFileIO::OpenInFile(Name(dir.File(""))), Assertions::AssertException);
    ::testing::internal::GetCapturedStderr();
}

// With no file open, reading reports the end instead of failing, and closing succeeds however
// often it is called.
TEST_F(TraceFileIOReader, NoOpenFileReadsNothing) {
    Snapshot s;
    EXPECT_FALSE(TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds));
    EXPECT_TRUE(TraceFileIO::CloseInFile());
    EXPECT_TRUE(TraceFileIO::CloseInFile());
}

// File a still has an unread snapshot when b is opened without a close. The time 7 and the end
// right after it show that nothing of a is left over.
TEST_F(TraceFileIOReader, OpeningAgainStartsTheNewFile) {
    const std::string a = dir.File("a.trace");
    const std::string b = dir.File("b.trace");
    WriteText(a, Small + Small);
    WriteText(b, With("40.5", "7"));
    Snapshot s;
    TraceFileIO::OpenInFile(Name(a));
    ASSERT_TRUE(TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds));
    TraceFileIO::OpenInFile(Name(b));
    ASSERT_TRUE(TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds));
    EXPECT_EQ(s.time, 7.0f);
    EXPECT_FALSE(TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds));
    TraceFileIO::CloseInFile();
}

// ---- The edge-case files (also the fuzzer's seeds) ----

TEST_F(TraceFileIOReader, EdgeCaseFiles) {
    // An empty failure means that the file was read to its end. The files that fail do so in their
    // first snapshot, so their snapshot count is 0.
    struct Case {
        const char* file;
        std::size_t snapshots;
        const char* failure;
    };
    const Case cases[] = {
        {"small.trace", 1, ""},
        {"two_snapshots.trace", 2, ""},
        {"capitals.trace", 2, ""},
        {"no_snapshot.trace", 0, ""},
        {"empty_lines.trace", 1, ""},
        {"no_final_line_feed.trace", 1, ""},
        {"full.trace", 1, ""},
        {"keyword_alone.trace", 0, Time},
        {"bad_colour.trace", 0, Pucks},
        {"blank_puck_line.trace", 0, Pucks},
        {"too_many_pucks.trace", 0, Pucks},
        {"crlf.trace", 0, Time}, // "40.5\r" is no real.
        {"too_many_bumpers.trace", 0, Bumps},
        {"too_many_sleds.trace", 0, Sleds},
        {"trail_negative.trace", 0, Sleds},
        {"trail_too_long.trace", 0, Sleds},
        {"trail_short.trace", 0, Sleds},
        {"cut_in_sleds.trace", 0, Sleds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ReadResult r = ReadTrace(buildpaths::SourceDir() + "/tests/model/data/" + c.file);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(r.snapshots.size(), c.snapshots);
    }
    // The full file holds every count at capacity, as the writer lays it out.
    const ReadResult full = ReadTrace(buildpaths::SourceDir() + "/tests/model/data/full.trace");
    ASSERT_EQ(full.snapshots.size(), 1u);
    const Snapshot& s = full.snapshots[0];
    EXPECT_EQ(s.pucks[111].pos.x, 777.0f);
    EXPECT_EQ(s.bumpers[3].pos.x, 600.0f);
    EXPECT_EQ(s.sleds[1].color, Color::Blue);
    EXPECT_EQ(s.sleds[1].trailNumPoints, 175u);
    EXPECT_EQ(TrailPoint(s.sleds[1], 174).x, 500.0f); // The first point in the file.
}
} // namespace

namespace {

// The specified message stays the first line; the second says where and why.
TEST_F(TraceFileIOReader, FailuresAddTheFileSnapshotLineAndCause) {
    struct Case {
        std::string text; // Empty: no file at all.
        std::string message;
    };
    const std::string path = dir.File("t.trace");
    const Case cases[] = {
        {"", "TraceFileIO: unable to open input file\n" + path + ": No such file or directory"},
        {Small + With("1\n30 40 1", "1\n30 40 9"),
         "TraceFileIO: ReadBumpers() FAILED\n" + path +
             ": snapshot 2, line 13: bumper 0: the colour \"9\" is not 0, 1 or 2"},
        {"snapshot 40.5\r\n", "TraceFileIO: ReadTime() FAILED\n" + path +
                                  ": snapshot 1, line 1: the file has CRLF line ends"},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so that an empty text really means no file wherever
        // it stands in the table. The result is ignored, as there may be nothing to remove.
        std::remove(path.c_str());
        if (!c.text.empty()) WriteText(path, c.text);
        ::testing::internal::CaptureStderr();
        try {
            TraceFileIO::OpenInFile(Name(path));
            Snapshot s;
            // The body is empty because only the exception matters. In the second case the first
            // snapshot is read well and the next call throws. If the loop ends normally, the line
            // after it reports the missing failure.
            while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) {
            }
            ADD_FAILURE() << "no failure for " << c.text;
        } catch (const Assertions::AssertException&) {
        }
        EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                    ::testing::HasSubstr(": " + c.message + "\n"));
        // Puts the module back to having no open file before the next case. This also holds for
        // the case in which no file was opened, since closing then succeeds.
        TraceFileIO::CloseInFile();
    }
}

} // namespace
