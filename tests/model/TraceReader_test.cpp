// The trace reader object: what Open and Next give for good, damaged and missing files,
// and seeking back to the snapshots it read.

#include "model/TraceReader.h"

#include "tests/model/TraceTestSupport.h"
#include "tests/paths/BuildPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VantorSpecs;
using TraceReader::Reader;
using TraceReader::Result;
using TraceReader::TimeOrder;

namespace {

// A small complete snapshot on lines 1 to 8: one puck, one bumper, one sled with a
// two-point trail.
const std::string Small =
    TraceTest::SnapshotText("40.5", {"10 20 0"}, {"30 40 1"}, {"50 60 1.5 2", "2 10 10 20 20"});

// Works on a copy, so Small stays whole for the next case. Just the first match is replaced, and
// `from` must occur: otherwise find gives npos, for which replace throws std::out_of_range. Where
// a bare number would be ambiguous the pattern carries a neighbouring line: "\n1\n10" is the puck
// count, "1\n30 40 1" the bumper count.
std::string With(const std::string& from, const std::string& to, std::string text = Small) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string CutAfter(const std::string& marker) {
    return Small.substr(0, Small.find(marker) + marker.size());
}

// A whole read in one line: how many snapshots were read, then how it ended:
// "2 read; end" or "0 read; TraceFileIO: ReadPucks() FAILED at 1:3: puck 0: ...".
std::string ReadAll(Reader& reader, std::vector<Snapshot>* read = nullptr) {
    // The same snapshot is handed to Next again and again, as a caller playing a trace would do.
    // `read` gets copies, so later reads do not change what it holds.
    Snapshot s;
    int count = 0;
    for (;;) {
        const Result r = reader.Next(s);
        if (r.IsSnapshot()) {
            ++count;
            if (read != nullptr) read->push_back(s);
            continue;
        }
        std::string text = std::to_string(count) + " read; ";
        if (r.IsEnd()) return text + "end";
        // Put together from the parts of the fault instead of with TraceReader::Message, so the
        // expected texts need no path.
        return text + TraceReader::SectionMessage(r.fault.section) + " at " +
               std::to_string(r.fault.snapshot) + ":" + std::to_string(r.fault.line) + ": " +
               r.fault.cause;
    }
}

class TraceReaderTest : public ::testing::Test {
  protected:
    // Rewrites the same t.trace for each case but opens it with a new Reader, so no fault, line
    // count or earlier time carries over. The stream in WriteText is closed when it returns, so
    // the text is in the file before Open.
    std::string Read(const std::string& text, TimeOrder order = TimeOrder::Forward) {
        const std::string path = dir.File("t.trace");
        TraceTest::WriteText(path, text);
        Reader reader(order);
        const TraceReader::Opened opened = reader.Open(path);
        if (!opened.ok()) return "cannot open: " + opened.Reason();
        return ReadAll(reader);
    }

    TraceTest::ScratchDir dir;
};

// Written out in full instead of asked of SectionMessage: ReadAll prints what that function gives,
// and comparing it with itself would prove nothing.
constexpr const char* Time = "TraceFileIO: ReadTime() FAILED";
constexpr const char* Pucks = "TraceFileIO: ReadPucks() FAILED";
constexpr const char* Bumps = "TraceFileIO: ReadBumpers() FAILED";
constexpr const char* Sleds = "TraceFileIO: ReadSleds() FAILED";

// Builds the line ReadAll gives for a read that stops at a fault. `snapshot` and `line` count from
// 1 over the whole file, while `read` counts what this one ReadAll delivered. The two part ways
// after a seek or a repeated read: a fault in snapshot 3 can go with 2, 1 or 0 read.
std::string Fault(const char* section, int snapshot, int line, const std::string& cause,
                  int read = 0) {
    return std::to_string(read) + " read; " + section + " at " + std::to_string(snapshot) + ":" +
           std::to_string(line) + ": " + cause;
}

TEST_F(TraceReaderTest, MalformedSnapshotsNameTheirSnapshotLineAndCause) {
    struct Case {
        std::string text;
        std::string want;
    };
    const std::string header = "header\n\n" + Small + "end\n\n"; // A snapshot on lines 3..10.
    const Case cases[] = {
        {Small + "end\n", "1 read; end"},
        {With("snapshot 40.5", "snapshot"), Fault(Time, 1, 1, "the time is missing")},
        {With("40.5", "4O.5"), Fault(Time, 1, 1, "the time \"4O.5\" is not a number")},
        {With("40.5", "1e40"), Fault(Time, 1, 1, "the time \"1e40\" is not a number")},
        {With("40.5", std::string(30, 'a')),
         Fault(Time, 1, 1, "the time \"aaaaaaaaaaaaaaaaaaaaaaaa...\" is not a number")},
        {With("40.5", "4\x01\"\\"),
         Fault(Time, 1, 1, "the time \"4\\x01\\x22\\x5C\" is not a number")},
        {"snapshot 1\n", Fault(Pucks, 1, 2, "the file ends before the puck count")},
        {With("\n1\n10", "\none\n10"),
         Fault(Pucks, 1, 2, "the puck count \"one\" is not a whole number")},
        {With("\n1\n10", "\n113\n10"), Fault(Pucks, 1, 2, "the puck count 113 is above 112")},
        {CutAfter("40.5\n1\n"), Fault(Pucks, 1, 3, "the file ends before the line of puck 0")},
        {With("10 20 0", "100.0 200.0 3"),
         Fault(Pucks, 1, 3, "puck 0: the colour \"3\" is not 0, 1 or 2")},
        {With("10 20 0", "   \n10 20 0"), Fault(Pucks, 1, 3, "puck 0: the x is missing")},
        {With("10 20 0", "10 20 0\r"), Fault(Pucks, 1, 3, "the file has CRLF line ends")},
        // The second puck line is the bumper count: an x of 1 and no y.
        {With("1\n10 20 0", "2\n10 20 0"), Fault(Pucks, 1, 4, "puck 1: the y is missing")},
        {With("1\n30 40 1", "5\n30 40 1"), Fault(Bumps, 1, 4, "the bumper count 5 is above 4")},
        {With("30 40 1", "30 40 -1"),
         Fault(Bumps, 1, 5, "bumper 0: the colour \"-1\" is not 0, 1 or 2")},
        {CutAfter("20 0\n"), Fault(Bumps, 1, 4, "the file ends before the bumper count")},
        {With("1\n50 60", "3\n50 60"), Fault(Sleds, 1, 6, "the sled count 3 is above 2")},
        {With("50 60 1.5 2", "50 60 2"), Fault(Sleds, 1, 7, "sled 0: the colour is missing")},
        {With("50 60 1.5 2", "50 60 x 2"),
         Fault(Sleds, 1, 7, "sled 0: the heading \"x\" is not a number")},
        {With("2 10 10 20 20", "-1"),
         Fault(Sleds, 1, 8, "sled 0: the trail count -1 is outside 0 to 175")},
        {With("2 10 10 20 20", "176"),
         Fault(Sleds, 1, 8, "sled 0: the trail count 176 is outside 0 to 175")},
        {With("2 10 10 20 20", "3 10 10 20 20"),
         Fault(Sleds, 1, 8, "sled 0, trail point 2: the x is missing")},
        {With("2 10 10 20 20", "2 10 10 20 2O"),
         Fault(Sleds, 1, 8, "sled 0, trail point 1: the y \"2O\" is not a number")},
        {CutAfter("1.5 2\n"), Fault(Sleds, 1, 8, "the file ends before the trail line of sled 0")},
        // Text after the last line feed is no line.
        {Small.substr(0, Small.size() - 1),
         Fault(Sleds, 1, 8, "the file ends before the trail line of sled 0")},
        // Numbers count every line and snapshot before, whatever lies between.
        {header + With("30 40 1", "30 40 x"),
         Fault(Bumps, 2, 17, "bumper 0: the colour \"x\" is not 0, 1 or 2", 1)},
        {header + With("snapshot 40.5", "Snapshot 80") + "\n" +
             With("40.5", "120", CutAfter("40.5\n1\n")),
         Fault(Pucks, 3, 24, "the file ends before the line of puck 0", 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.want) << c.text;
}

// One rule for times: not before the start, not earlier than the snapshot before (the same
// time again and a long pause are fine), and below 2^32 microseconds.
TEST_F(TraceReaderTest, TimesFollowOneRule) {
    struct Case {
        std::vector<const char*> times;
        std::string want;
    };
    const Case cases[] = {
        {{"0", "40", "40", "100000", "4294967"}, "5 read; end"},
        {{"-0", "0.01"}, "2 read; end"},
        {{"0", "-40"}, Fault(Time, 2, 9, "the time -40.00 ms is before the start of the match", 1)},
        {{"-0.5"}, Fault(Time, 1, 1, "the time -0.50 ms is before the start of the match")},
        {{"0", "120", "80"},
         Fault(Time, 3, 17, "the time 80.00 ms is earlier than the snapshot before (120.00 ms)",
               2)},
        {{"4294968"},
         Fault(Time, 1, 1,
               "the time 4294968.00 ms is past the longest match a replay can "
               "time (4294967.30 ms)")},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const char* t : c.times) text += With("40.5", t);
        EXPECT_EQ(Read(text), c.want) << text;
    }
}

// The replay's readers take a snapshot earlier than the one before (it is shown at once);
// the rest of the rule holds for them too.
TEST_F(TraceReaderTest, TheReplaysReadersTakeTimesThatGoBack) {
    const auto times = [](std::initializer_list<const char*> list) {
        std::string text;
        for (const char* t : list) text += With("40.5", t);
        return text;
    };
    EXPECT_EQ(Read(times({"0", "120", "80", "80"}), TimeOrder::Any), "4 read; end");
    // -40 is also earlier than 120, but TimeOrder::Any lifts just that check; the start of the
    // match still stops the read.
    EXPECT_EQ(Read(times({"0", "120", "-40"}), TimeOrder::Any),
              Fault(Time, 3, 17, "the time -40.00 ms is before the start of the match", 2));
}

// The format's edge-case files (also the fuzzers' seeds).
TEST_F(TraceReaderTest, EdgeCaseFiles) {
    struct Case {
        const char* file;
        std::string want;
    };
    const Case cases[] = {
        {"two_snapshots.trace", "2 read; end"},
        {"no_snapshot.trace", "0 read; end"},
        {"crlf.trace", Fault(Time, 1, 1, "the file has CRLF line ends")},
        {"keyword_alone.trace", Fault(Time, 1, 1, "the time is missing")},
        {"too_many_pucks.trace", Fault(Pucks, 1, 2, "the puck count 113 is above 112")},
        {"trail_short.trace", Fault(Sleds, 1, 8, "sled 0, trail point 2: the x is missing")},
        {"cut_in_sleds.trace", Fault(Sleds, 1, 8, "the file ends before the trail line of sled 0")},
    };
    for (const Case& c : cases) {
        Reader reader;
        // The assertion must stop the test here: a reader that did not open gives "0 read; end",
        // which is just what no_snapshot.trace expects, so a missing file could pass for a good
        // one.
        ASSERT_TRUE(reader.Open(buildpaths::SourceDir() + "/tests/model/data/" + c.file).ok());
        EXPECT_EQ(ReadAll(reader), c.want) << c.file;
    }
}

TEST_F(TraceReaderTest, FilesThatCannotBeReadGiveTheReason) {
    struct Case {
        std::string path;
        std::string reason;
    };
    // The reasons are the system's texts for ENOENT and EISDIR. The empty name in the second case
    // stands for the scratch folder itself, which exists but is no file to read, so Open has to
    // report that too instead of leaving it to Next.
    const Case cases[] = {
        {dir.File("missing.trace"), "No such file or directory"},
        {dir.File(""), "Is a directory"},
        {"", "No such file or directory"},
    };
    for (const Case& c : cases) {
        Reader reader;
        const TraceReader::Opened opened = reader.Open(c.path);
        EXPECT_FALSE(opened.ok()) << c.path;
        EXPECT_EQ(opened.Message(c.path),
                  "TraceFileIO: unable to open input file\n" + c.path + ": " + c.reason);
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(ReadAll(reader), "0 read; end") << "a reader that did not open reads nothing";
    }
}

TEST_F(TraceReaderTest, AFaultStaysUntilASeekAndTheEndStaysUntilASeek) {
    const std::string path = dir.File("t.trace");
    TraceTest::WriteText(path, Small + With("40.5", "80") + With("40.5", "x"));
    Reader reader;
    ASSERT_TRUE(reader.Open(path).ok());
    std::vector<Snapshot> read;
    const std::string fault = Fault(Time, 3, 17, "the time \"x\" is not a number", 2);
    EXPECT_EQ(ReadAll(reader, &read), fault);
    // The reader does not go on past the fault or search for a later snapshot: it gives the same
    // fault at the same place, now with nothing read before it.
    EXPECT_EQ(ReadAll(reader), Fault(Time, 3, 17, "the time \"x\" is not a number"));
    EXPECT_EQ(TraceReader::Message("t.trace", reader.Next(read[0]).fault),
              std::string(Time) + "\nt.trace: snapshot 3, line 17: the time \"x\" is not a number");
    // Back to the second snapshot: it reads again, and so does the fault after it.
    ASSERT_TRUE(reader.Seek(Small.size()));
    EXPECT_EQ(ReadAll(reader), Fault(Time, 3, 17, "the time \"x\" is not a number", 1));

    TraceTest::WriteText(path, Small);
    ASSERT_TRUE(reader.Open(path).ok()); // A second Open starts the new file.
    EXPECT_EQ(ReadAll(reader), "1 read; end");
    EXPECT_EQ(ReadAll(reader), "0 read; end");
    // Seeking clears the end as it clears a fault; without it the reader would go on giving "0
    // read; end".
    ASSERT_TRUE(reader.Seek(0));
    EXPECT_EQ(ReadAll(reader), "1 read; end");
}

// Every snapshot read again from its offset is the one read in order, in and out of the
// block in memory; completeness says whether a snapshot gave every piece.
TEST_F(TraceReaderTest, SeeksReadEachSnapshotAgain) {
    std::string text;
    for (int k = 0; k < 400; ++k) {
        // Filler of 0 to 600 characters makes the distance between snapshots uneven, so offsets
        // cannot be right by a fixed step. The reader must skip these lines.
        text += "comment " + std::string(static_cast<std::size_t>(k % 7) * 100, '#') + "\n";
        // Snapshots whose k divides by 3 give one puck and are incomplete; the others give the
        // full NumPucks. k is also the x of the pucks and the y of the trail point, so the checks
        // below can tell one snapshot from another.
        std::vector<std::string> pucks(k % 3 == 0 ? 1 : NumPucks,
                                       std::to_string(k) + " " + std::to_string(k % 800) + " 1");
        std::vector<std::string> bumpers(NumBumpers, "3 4 2");
        text += TraceTest::SnapshotText(std::to_string(k * 40), pucks, bumpers,
                                        {"1 1 0 0", "1 5 " + std::to_string(k), "2 2 0 1", "0"});
    }
    const std::string path = dir.File("many.trace");
    TraceTest::WriteText(path, text);
    Reader reader;
    ASSERT_TRUE(reader.Open(path).ok());
    std::vector<std::uint64_t> offsets;
    std::vector<bool> complete;
    std::vector<Snapshot> inOrder;
    Snapshot s;
    while (reader.Next(s).IsSnapshot()) {
        // LastOffset and LastComplete speak of the snapshot just read, so they are taken before
        // the next call of Next.
        offsets.push_back(reader.LastOffset());
        complete.push_back(reader.LastComplete());
        inOrder.push_back(s);
    }
    ASSERT_EQ(inOrder.size(), 400u);
    // Jumps from the end to the start and back and forth between. 399, 0 and 3 are incomplete, the
    // other four complete. The first Seek also has to bring the reader back from the end of the
    // file.
    for (std::size_t k : {399u, 0u, 200u, 3u, 398u, 1u, 250u}) {
        ASSERT_TRUE(reader.Seek(offsets[k]));
        // Starting from snapshot k - 1 makes the checks count: a field that Next left alone would
        // still hold the earlier value and differ.
        Snapshot again = inOrder[k == 0 ? 0 : k - 1]; // What a reader going on would hold.
        ASSERT_TRUE(reader.Next(again).IsSnapshot()) << k;
        EXPECT_EQ(reader.LastOffset(), offsets[k]);
        EXPECT_EQ(reader.LastComplete(), k % 3 != 0) << k;
        EXPECT_EQ(again.time, inOrder[k].time) << k;
        EXPECT_EQ(again.pucks[0].pos.x, inOrder[k].pucks[0].pos.x) << k;
        EXPECT_EQ(again.sleds[0].trail[0].y, inOrder[k].sleds[0].trail[0].y) << k;
    }
}

TEST_F(TraceReaderTest, AMovedReaderGoesOnWhereTheOtherStood) {
    const std::string path = dir.File("t.trace");
    TraceTest::WriteText(path, Small + With("40.5", "80"));
    Reader first;
    ASSERT_TRUE(first.Open(path).ok());
    Snapshot s;
    ASSERT_TRUE(first.Next(s).IsSnapshot());
    // The move takes the path and the place in the file along: the next read gives the second
    // snapshot, not the first again.
    Reader second = std::move(first);
    EXPECT_EQ(second.Path(), path);
    ASSERT_TRUE(second.Next(s).IsSnapshot());
    EXPECT_EQ(s.time, 80.0f);
    EXPECT_TRUE(second.Next(s).IsEnd());
}

} // namespace
