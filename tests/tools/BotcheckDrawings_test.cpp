// botcheck's collector of a player's drawing records: the file the player appends to, read
// piece by piece as the turns go, each record placed at the snapshot of the message that
// carried its turn, and the file of records it writes at the end.

#include "tools/botcheck/DrawingCollector.h"

#include "tests/support/TempDir.h"
#include "tests/tools/BotcheckRun.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

using Botcheck::DrawingCollector;

namespace {

using BotcheckRun::Slurp;

// Appends to the player's file as a player does: open, write, close.
void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// The file a collector writes, without comments.
std::string Written(const DrawingCollector& collector, const TempDir& folder) {
    const std::string out = folder.File("out.txt");
    std::string error;
    EXPECT_TRUE(collector.Write(out, {}, error)) << error;
    return Slurp(out);
}

// Records read in two pieces, split at every byte, and in pieces larger than one read of
// the collector: each record once, whole, at its snapshot, in the order they came within a
// snapshot.
TEST(DrawingCollector, ALineSplitAcrossReadsIsReadOnce) {
    const std::string text = "1 log a\n2 circle aim red 1 2 3\n1 cross aim blue 5 5 1\n";
    const std::string want = "1 log a\n1 cross aim blue 5.00 5.00 1.00\n"
                             "2 circle aim red 1.00 2.00 3.00\n";
    for (size_t split = 0; split <= text.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        const TempDir folder("drawings");
        DrawingCollector collector;
        std::string error;
        ASSERT_TRUE(collector.Open(folder.Path(), error)) << error;
        collector.Sent(1, 1);
        collector.Sent(2, 2);
        Append(collector.path(), text.substr(0, split));
        collector.Collect();
        Append(collector.path(), text.substr(split));
        collector.Collect();
        collector.Finish();
        EXPECT_EQ(Written(collector, folder), want);
        EXPECT_EQ(collector.Note().problemCount, 0);
    }
    // 200 KB at once: the reads of 64 KB split lines, and the next read ends them.
    const TempDir folder("drawings");
    DrawingCollector collector(1 << 20);
    std::string error;
    ASSERT_TRUE(collector.Open(folder.Path(), error)) << error;
    collector.Sent(3, 7);
    std::string big, wantBig;
    for (int i = 0; i < 5000; ++i) {
        big += "3 log record number " + std::to_string(i) + " of many\n";
        wantBig += "7 log record number " + std::to_string(i) + " of many\n";
    }
    Append(collector.path(), big);
    collector.Collect();
    collector.Finish();
    EXPECT_EQ(Written(collector, folder), wantBig);
    EXPECT_EQ(collector.Note().records, 5000);
}

// A record goes to the snapshot of the latest message sent so far that carried its turn;
// one whose turn no message had carried when it was read is a problem and stays out, even
// when a later message carries that turn.
TEST(DrawingCollector, RecordsGoToTheLatestMessageThatCarriedTheirTurn) {
    struct Sent {
        int32_t turn;
        int32_t snapshot;
    };
    using Step = std::variant<Sent, std::string>; // a message sent, or bytes the player appends
    const std::vector<Step> steps = {
        Sent{1, 1},
        "1 log one\n",
        Sent{17, 2}, // message 2 carried turn 17 (a changed first line)
        "17 log seventeen\n5 log early\n",
        Sent{3, 3},
        "3 log three\n",
        Sent{3, 4}, // message 4 carried turn 3 again
        "3 log three again\n1 log one late\n",
        Sent{5, 5},
    };
    const TempDir folder("drawings");
    DrawingCollector collector;
    std::string error;
    ASSERT_TRUE(collector.Open(folder.Path(), error)) << error;
    for (const Step& step : steps) {
        if (const Sent* sent = std::get_if<Sent>(&step)) {
            collector.Sent(sent->turn, sent->snapshot);
        } else {
            Append(collector.path(), std::get<std::string>(step));
            collector.Collect();
        }
    }
    collector.Finish();
    EXPECT_EQ(Written(collector, folder), "1 log one\n1 log one late\n2 log seventeen\n"
                                          "3 log three\n4 log three again\n");
    const Botcheck::DrawingNote note = collector.Note();
    EXPECT_EQ(note.lines, 6);
    EXPECT_EQ(note.records, 5);
    ASSERT_EQ(note.problems.size(), 1u);
    EXPECT_EQ(BotDrawing::Describe(note.problems[0]), "line 3 (turn 5): turn 5 was not sent");
    EXPECT_EQ(note.problemCount, 1);
}

// The file's comments come first, each after "# ".
TEST(DrawingCollector, CommentsComeBeforeTheRecords) {
    const TempDir folder("drawings");
    DrawingCollector collector;
    std::string error;
    ASSERT_TRUE(collector.Open(folder.Path(), error)) << error;
    collector.Sent(4, 2);
    Append(collector.path(), "4 text notes white 1 2 two words\n");
    collector.Finish();
    const std::string out = folder.File("out.txt");
    ASSERT_TRUE(collector.Write(out, {"first", "second"}, error)) << error;
    EXPECT_EQ(Slurp(out), "# first\n# second\n2 text notes white 1.00 2.00 two words\n");
    EXPECT_FALSE(collector.Write(folder.File("none/out.txt"), {}, error));
    EXPECT_EQ(error, "--debug-out: cannot write " + folder.File("none/out.txt"));
}

} // namespace
