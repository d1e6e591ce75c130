// The snapshot index against the trace reader: every move of the cursor must give the
// snapshot that reading the file from its start gives, whatever lies between the
// snapshots (headers, long comment lines, blank lines), with repeated times and pauses,
// and also when a snapshot leaves pieces out (they keep the values of earlier snapshots).

#include "viewer/SnapshotIndex.h"

#include "tests/model/TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using SnapshotIndex::Cursor;
using VantorSpecs::Snapshot;

// One snapshot of text: `pucks` puck lines (112 gives every puck), trails of `trail`
// points, and `comment` appended to the snapshot line.
std::string SnapshotText(float timeMs, int seed, int pucks = 112, int trail = 175,
                         const std::string& comment = "") {
    std::string s =
        "snapshot " + std::to_string(timeMs) + comment + "\n" + std::to_string(pucks) + "\n";
    for (int i = 0; i < pucks; ++i)
        s += std::to_string((seed * 7 + i * 3) % 800) + " " + std::to_string((seed + i) % 800) +
             " " + std::to_string((seed + i) % 3) + "\n";
    s += "4\n";
    for (int i = 0; i < 4; ++i)
        s += std::to_string(100 + seed + i) + " " + std::to_string(200 + i) + " " +
             std::to_string(i % 2) + "\n";
    s += "2\n";
    for (int k = 0; k < 2; ++k) {
        s += std::to_string(300 + seed) + " " + std::to_string(400 + k) + " 0.5 " +
             std::to_string(k) + "\n" + std::to_string(trail);
        for (int j = 0; j < trail; ++j)
            s +=
                " " + std::to_string((seed + j) % 800) + " " + std::to_string((seed * 3 + j) % 800);
        s += "\n";
    }
    return s;
}

// The parts of a snapshot that the viewer shows and counts.
void ExpectSame(const Snapshot& a, const Snapshot& b, const std::string& where) {
    EXPECT_EQ(a.time, b.time) << where;
    for (int i = 0; i < VantorSpecs::NumPucks; ++i) {
        EXPECT_EQ(a.pucks[i].pos.x, b.pucks[i].pos.x) << where << " puck " << i;
        EXPECT_EQ(a.pucks[i].pos.y, b.pucks[i].pos.y) << where << " puck " << i;
        EXPECT_EQ(a.pucks[i].color, b.pucks[i].color) << where << " puck " << i;
    }
    for (int i = 0; i < VantorSpecs::NumBumpers; ++i) {
        EXPECT_EQ(a.bumpers[i].pos.x, b.bumpers[i].pos.x) << where << " bumper " << i;
        EXPECT_EQ(a.bumpers[i].color, b.bumpers[i].color) << where << " bumper " << i;
    }
    for (int i = 0; i < VantorSpecs::NumSleds; ++i) {
        const VantorSpecs::Sled &s = a.sleds[i], &t = b.sleds[i];
        EXPECT_EQ(s.pos.x, t.pos.x) << where << " sled " << i;
        EXPECT_EQ(s.dir, t.dir) << where << " sled " << i;
        ASSERT_EQ(VantorSpecs::TrailWalkLength(s), VantorSpecs::TrailWalkLength(t)) << where;
        for (int k = 0; k < VantorSpecs::TrailWalkLength(s); ++k) {
            EXPECT_EQ(VantorSpecs::TrailPoint(s, k).x, VantorSpecs::TrailPoint(t, k).x) << where;
            EXPECT_EQ(VantorSpecs::TrailPoint(s, k).y, VantorSpecs::TrailPoint(t, k).y) << where;
        }
    }
}

struct Fixture {
    const char* name;
    std::string text;
};

std::vector<Fixture> Fixtures() {
    const std::string longComment(100000, 'c'); // Longer than the reader's 64 KB block.
    std::vector<Fixture> f;
    {
        std::string t = "# recorded by a test\n" + longComment + "\nmore header\n\n";
        for (int i = 0; i < 40; ++i) t += SnapshotText(40.0f * i, i) + (i % 7 == 3 ? "\n\n" : "");
        f.push_back({"header and blank lines", t + "end\n"});
    }
    {
        std::string t;
        for (int i = 0; i < 30; ++i)
            t += SnapshotText(40.0f * i, i, 112, 175, i % 4 == 1 ? " " + longComment : "") +
                 (i % 5 == 2 ? longComment + "\n" : "");
        f.push_back({"long lines across blocks", t});
    }
    {
        const float times[] = {0, 40, 40, 40, 500, 520, 520, 590, 1000, 1000, 1200, 1300};
        std::string t;
        int i = 0;
        for (float time : times) {
            ++i;
            t += SnapshotText(time, i, 112, i % 3 * 20);
        }
        f.push_back({"times repeated and paused", t});
    }
    {
        // Snapshot 0 leaves pucks out (they keep their start values), 3 and 4 leave some
        // out after a full one, so rebuilding them needs more than one read.
        std::string t;
        for (int i = 0; i < 12; ++i)
            t += SnapshotText(40.0f * i, i, i == 0 || i == 3 || i == 4 || i == 9 ? 50 : 112, 5);
        f.push_back({"snapshots that leave pieces out", t});
    }
    return f;
}

class SnapshotIndexTest : public ::testing::Test {
  protected:
    void SetUp() override { TraceFileIO::Init(); }
    void TearDown() override { TraceFileIO::Term(); }
    TraceTest::ScratchDir dir_;
};

TEST_F(SnapshotIndexTest, EveryMoveGivesWhatReadingFromTheStartGives) {
    for (const Fixture& f : Fixtures()) {
        const std::string path = dir_.File("index.trace");
        TraceTest::WriteText(path, f.text);
        const TraceTest::ReadResult expected = TraceTest::ReadTrace(path);
        ASSERT_TRUE(expected.failure.empty()) << f.name << ": " << expected.failure;
        const std::size_t n = expected.snapshots.size();
        ASSERT_GT(n, 3u) << f.name;

        Cursor cursor;
        ASSERT_TRUE(cursor.Open(path).ok());
        ASSERT_TRUE(cursor.Start()) << f.name;
        ExpectSame(cursor.Current(), expected.snapshots[0], std::string(f.name) + " start");
        // Forward one by one, to the end and past it.
        for (std::size_t k = 1; k < n; ++k) {
            ASSERT_TRUE(cursor.Next()) << f.name << " " << k;
            ExpectSame(cursor.Current(), expected.snapshots[k], std::string(f.name) + " next");
        }
        EXPECT_FALSE(cursor.Next()) << f.name;
        EXPECT_EQ(cursor.Position(), n - 1) << f.name;
        EXPECT_TRUE(cursor.Entries().EndKnown()) << f.name;
        EXPECT_EQ(cursor.Entries().Count(), n) << f.name;
        // Back one by one, then jumps in both directions.
        for (std::size_t k = n - 1; k-- > 0;) {
            ASSERT_TRUE(cursor.Goto(k)) << f.name << " " << k;
            ExpectSame(cursor.Current(), expected.snapshots[k], std::string(f.name) + " back");
        }
        for (std::size_t k :
             {n - 1, std::size_t{2}, n / 2, std::size_t{0}, n - 2, std::size_t{1}}) {
            ASSERT_TRUE(cursor.Goto(k)) << f.name << " " << k;
            EXPECT_EQ(cursor.Position(), k);
            ExpectSame(cursor.Current(), expected.snapshots[k],
                       std::string(f.name) + " jump " + std::to_string(k));
        }
    }
}

// The events beside the index are those of the snapshots read from the start, each once,
// after moves back and forth and jumps ahead over unread snapshots.
TEST_F(SnapshotIndexTest, EventsAreFoundOnceWhateverTheMoves) {
    for (const Fixture& f : Fixtures()) {
        const std::string path = dir_.File("events.trace");
        TraceTest::WriteText(path, f.text);
        const TraceTest::ReadResult expected = TraceTest::ReadTrace(path);
        ASSERT_TRUE(expected.failure.empty()) << f.name << ": " << expected.failure;
        MatchEvents::Finder want;
        for (const Snapshot& s : expected.snapshots) want.Add(s);
        ASSERT_FALSE(want.Events().empty()) << f.name;
        const std::size_t n = expected.snapshots.size();

        Cursor cursor;
        ASSERT_TRUE(cursor.Open(path).ok());
        ASSERT_TRUE(cursor.Start()) << f.name;
        for (std::size_t k : {n / 2, std::size_t{1}, n / 2 + 1, std::size_t{0}, n - 1, n / 3})
            ASSERT_TRUE(cursor.Goto(k)) << f.name << " " << k;
        EXPECT_FALSE(cursor.Goto(n)) << f.name;

        const MatchEvents::Finder& got = cursor.Events();
        EXPECT_EQ(got.Snapshots(), n) << f.name;
        ASSERT_EQ(got.Events().size(), want.Events().size()) << f.name;
        for (std::size_t i = 0; i < want.Events().size(); ++i) {
            const MatchEvents::Event &a = got.Events()[i], &b = want.Events()[i];
            EXPECT_EQ(a.snapshot, b.snapshot) << f.name << " event " << i;
            EXPECT_EQ(a.kind, b.kind) << f.name << " event " << i;
            EXPECT_EQ(MatchEvents::Summary(a), MatchEvents::Summary(b)) << f.name << " " << i;
            EXPECT_TRUE(std::ranges::equal(got.PuckNumbers(a), want.PuckNumbers(b)))
                << f.name << " event " << i;
        }
    }
}

TEST_F(SnapshotIndexTest, AJumpAheadStreamsOnlyOnceAndABackStepReadsOneSnapshot) {
    const std::string path = dir_.File("cost.trace");
    std::string text = "header\n";
    for (int i = 0; i < 50; ++i) text += SnapshotText(40.0f * i, i, i == 20 ? 10 : 112, 175);
    TraceTest::WriteText(path, text);
    const TraceTest::ReadResult expected = TraceTest::ReadTrace(path);
    Cursor cursor;
    ASSERT_TRUE(cursor.Open(path).ok());
    ASSERT_TRUE(cursor.Start());
    struct Move {
        std::size_t to;
        std::size_t reads; // Snapshots read by the move.
    };
    const Move moves[] = {
        {30, 30},           // Ahead past what was read: streams 1 .. 30.
        {29, 1},            // Back: one read from the offset.
        {5, 1},   {30, 1},  // Ahead within what was read: one read from the offset, no streaming.
        {21, 1},            // After one that leaves pieces out: still one read.
        {20, 2},            // 20 left pieces out: rebuilt from 19, then 20.
        {22, 1},  {45, 16}, // Ahead of the index: from the last indexed one (30) on.
    };
    for (const Move& m : moves) {
        const std::size_t before = cursor.Reads();
        ASSERT_TRUE(cursor.Goto(m.to)) << m.to;
        EXPECT_EQ(cursor.Reads() - before, m.reads) << "move to " << m.to;
        ExpectSame(cursor.Current(), expected.snapshots[m.to], "move " + std::to_string(m.to));
    }
}

TEST_F(SnapshotIndexTest, TimeAndEndMovesFindTheirSnapshot) {
    const std::string path = dir_.File("time.trace");
    const float times[] = {0, 40, 80, 80, 90, 200, 240, 240, 300};
    std::string text;
    int seed = 0;
    for (float t : times) text += SnapshotText(t, ++seed, 112, 3);
    TraceTest::WriteText(path, text);
    struct Case {
        float timeMs;
        std::size_t expected; // The one before the first snapshot later than the time.
    };
    const Case cases[] = {
        {0, 0},   {39, 0},  {40, 1},  {80, 3},  {85, 3},   {150, 4},
        {200, 5}, {240, 7}, {250, 7}, {300, 8}, {5000, 8}, {-5, 0},
    };
    for (bool fresh : {true, false}) {
        for (const Case& c : cases) {
            // Fresh: nothing read beyond the start, so the move has to stream ahead.
            Cursor cursor;
            ASSERT_TRUE(cursor.Open(path).ok());
            ASSERT_TRUE(cursor.Start());
            if (!fresh) {
                ASSERT_TRUE(cursor.GotoEnd());
            }
            EXPECT_TRUE(cursor.GotoTime(c.timeMs)) << c.timeMs;
            EXPECT_EQ(cursor.Position(), c.expected) << c.timeMs << (fresh ? " fresh" : "");
            EXPECT_EQ(cursor.Current().time, times[c.expected]) << c.timeMs;
        }
    }
    Cursor cursor;
    ASSERT_TRUE(cursor.Open(path).ok());
    ASSERT_TRUE(cursor.Start());
    ASSERT_TRUE(cursor.GotoEnd());
    EXPECT_EQ(cursor.Position(), 8u);
    EXPECT_EQ(cursor.Entries().Count(), 9u);
}

TEST_F(SnapshotIndexTest, ACancelledJumpReturnsToWhereItWas) {
    const std::string path = dir_.File("cancel.trace");
    std::string text;
    for (int i = 0; i < 300; ++i) text += SnapshotText(40.0f * i, i, 112, 2);
    TraceTest::WriteText(path, text);
    const TraceTest::ReadResult expected = TraceTest::ReadTrace(path);
    Cursor cursor;
    ASSERT_TRUE(cursor.Open(path).ok());
    ASSERT_TRUE(cursor.Start());
    ASSERT_TRUE(cursor.Goto(10));
    std::vector<std::size_t> reported;
    const auto cancelAt100 = [&](std::size_t k) {
        reported.push_back(k);
        return k < 100;
    };
    EXPECT_FALSE(cursor.GotoEnd(cancelAt100));
    EXPECT_EQ(cursor.Position(), 10u);
    ExpectSame(cursor.Current(), expected.snapshots[10], "after the cancelled end");
    ASSERT_FALSE(reported.empty());
    EXPECT_GE(reported.back(), 100u);
    reported.clear();
    EXPECT_FALSE(cursor.Goto(250, cancelAt100));
    EXPECT_EQ(cursor.Position(), 10u);
    ExpectSame(cursor.Current(), expected.snapshots[10], "after the cancelled jump");
    // Without a cancel the same moves arrive.
    EXPECT_TRUE(cursor.GotoEnd([](std::size_t) { return true; }));
    EXPECT_EQ(cursor.Position(), 299u);
    EXPECT_FALSE(cursor.Next());
}

} // namespace

namespace {

TEST_F(SnapshotIndexTest, AMoveStopsAtTheLastGoodSnapshotBeforeADamagedOne) {
    // Ten snapshots, the seventh cut in the middle of its pucks.
    const std::string path = dir_.File("cut.trace");
    std::string text;
    for (int i = 0; i < 6; ++i) text += SnapshotText(1000.0f * i, i, 112, 3);
    text += "snapshot 6000\n112\n1 2 0\n3 4\n";
    TraceTest::WriteText(path, text);
    struct Case {
        const char* name;
        std::function<bool(Cursor&)> move;
    };
    const Case cases[] = {
        {"end", [](Cursor& c) { return c.GotoEnd(); }},
        {"far ahead", [](Cursor& c) { return c.Goto(8); }},
        {"next", [](Cursor& c) { return c.Goto(5) && c.Next(); }},
        {"a late time", [](Cursor& c) { return c.GotoTime(9000.0f); }},
    };
    for (const Case& c : cases) {
        Cursor cursor;
        ASSERT_TRUE(cursor.Open(path).ok());
        ASSERT_TRUE(cursor.Start()) << c.name;
        EXPECT_FALSE(c.move(cursor)) << c.name;
        EXPECT_EQ(cursor.Position(), 5u) << c.name;
        EXPECT_EQ(cursor.Current().time, 5000.0f) << c.name;
        EXPECT_EQ(cursor.Current().pucks[0].pos.x, (5 * 7) % 800) << c.name << ": not restored";
        ASSERT_TRUE(cursor.Fault().has_value()) << c.name;
        EXPECT_EQ(cursor.Fault()->snapshot, 7u) << c.name;
        EXPECT_EQ(cursor.Fault()->section, TraceReader::Section::Pucks) << c.name;
        EXPECT_FALSE(cursor.Entries().EndKnown()) << c.name;
        // The cursor goes on over the good snapshots; the damage stays where it is.
        cursor.TakeFault();
        EXPECT_TRUE(cursor.Goto(2)) << c.name;
        EXPECT_FALSE(cursor.Fault().has_value()) << c.name;
        EXPECT_FALSE(cursor.GotoEnd()) << c.name;
        EXPECT_TRUE(cursor.Fault().has_value()) << c.name;
    }
}

TEST_F(SnapshotIndexTest, AnotherCursorOnADamagedFileLeavesTheFirstAsItWas) {
    const std::string first = dir_.File("first.trace"), bad = dir_.File("bad.trace");
    std::string text;
    for (int i = 0; i < 10; ++i) text += SnapshotText(1000.0f * i, i, 112, 3);
    TraceTest::WriteText(first, text);
    TraceTest::WriteText(bad, SnapshotText(0, 50, 112, 3) + "snapshot 40\n112\n1 2\n");
    const TraceTest::ReadResult expected = TraceTest::ReadTrace(first);
    Cursor cursor;
    ASSERT_TRUE(cursor.Open(first).ok());
    ASSERT_TRUE(cursor.Start());
    ASSERT_TRUE(cursor.Goto(1));
    Cursor other;
    ASSERT_TRUE(other.Open(bad).ok());
    ASSERT_TRUE(other.Start());
    EXPECT_FALSE(other.GotoEnd());
    ASSERT_TRUE(other.Fault().has_value());
    EXPECT_EQ(other.Fault()->snapshot, 2u);
    ASSERT_TRUE(cursor.Goto(2));
    ExpectSame(cursor.Current(), expected.snapshots[2], "the first cursor");
    // A cursor moved into another's place reads on from its own file.
    cursor = std::move(other);
    EXPECT_EQ(cursor.Position(), 0u);
    EXPECT_EQ(cursor.Path(), bad);
}

} // namespace
