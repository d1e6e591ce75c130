/*
 * Checks line hiding and the walk over a sled's trail, a ring of 175 points read from the head
 * downwards, wrapping from index 0 to 174. MakeSled writes an entry's own index into its x, so
 * WalkIndices can turn the visited points back into ring indices and the tests compare plain
 * numbers. The last tests cover heads and counts outside the ring and the fixed sizes of a
 * snapshot.
 */
#include "model/VantorSpecs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VantorSpecs;

namespace {

struct HiddenCase {
    Line line;
    bool hidden;
};

TEST(IsHidden, Table) {
    // A line is hidden when its ends lie exactly 800 apart in x or in y, in either direction:
    // (800, 3) to (0, 797) counts by x alone, while 799.9 or 800.1 does not. Position is
    // irrelevant, as -400 to 400 shows.
    const HiddenCase cases[] = {
        {{{800, 100}, {0, 100}}, true},     {{{0, 100}, {800, 100}}, true},
        {{{0, 0}, {0, 800}}, true},         {{{0, 800}, {0, 0}}, true},
        {{{0, 0}, {800, 800}}, true},       {{{800, 3}, {0, 797}}, true},
        {{{799.9f, 100}, {0, 100}}, false}, {{{800.1f, 100}, {0, 100}}, false},
        {{{0, 0.1f}, {0, 800}}, false},     {{{400, 400}, {400, 400}}, false},
        {{{10, 10}, {20, 30}}, false},      {{{-400, 0}, {400, 0}}, true},
    };
    for (const HiddenCase& c : cases) {
        EXPECT_EQ(IsHidden(c.line), c.hidden)
            << "(" << c.line.p1.x << ", " << c.line.p1.y << ") to (" << c.line.p2.x << ", "
            << c.line.p2.y << ")";
    }
}

Sled MakeSled(int head, std::uint32_t count) {
    Sled sled;
    for (int i = 0; i < TrailSize; ++i) sled.trail[static_cast<std::size_t>(i)] = {float(i), 0};
    sled.trailHeadPos = head;
    sled.trailNumPoints = count;
    return sled;
}

std::vector<int> WalkIndices(const Sled& sled) {
    std::vector<int> indices;
    ForEachTrailPoint(sled, [&](const Point& p) { indices.push_back(int(p.x)); });
    return indices;
}

TEST(TrailWalk, WrapsFromZeroToTheTop) {
    const Sled sled = MakeSled(0, 3);
    EXPECT_EQ(WalkIndices(sled), (std::vector<int>{0, 174, 173}));
    EXPECT_EQ(TrailIndex(sled, 1), 174);
    EXPECT_EQ(TrailSegmentCount(sled), 2);
}

TEST(TrailWalk, RunsDownwardsFromTheHead) {
    const Sled sled = MakeSled(5, 4);
    EXPECT_EQ(WalkIndices(sled), (std::vector<int>{5, 4, 3, 2}));
}

TEST(TrailWalk, FullRingVisitsEveryEntryOnce) {
    const Sled sled = MakeSled(100, TrailSize);
    std::vector<int> indices = WalkIndices(sled);
    ASSERT_EQ(indices.size(), std::size_t(TrailSize));
    EXPECT_EQ(indices.front(), 100);
    // Step k reads index 100 - k, so step 100 reaches 0, step 101 wraps to 174 and the last, step
    // 174, gives 100 - 174 + 175 = 101.
    EXPECT_EQ(indices[100], 0);
    EXPECT_EQ(indices[101], 174);
    EXPECT_EQ(indices.back(), 101);
    std::vector<bool> seen(TrailSize, false);
    for (int i : indices) seen[std::size_t(i)] = true;
    for (int i = 0; i < TrailSize; ++i) EXPECT_TRUE(seen[std::size_t(i)]) << i;
}

TEST(TrailWalk, SegmentsJoinConsecutivePoints) {
    const Sled sled = MakeSled(1, 4);
    std::vector<Line> lines;
    ForEachTrailSegment(sled, [&](const Line& l) { lines.push_back(l); });
    ASSERT_EQ(lines.size(), 3u);
    const float expected[][2] = {{1, 0}, {0, 174}, {174, 173}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].p1.x, expected[i][0]) << i;
        EXPECT_EQ(lines[i].p2.x, expected[i][1]) << i;
    }
    // Segments count from 1: segment k joins points k - 1 and k of the walk, so segment 2 starts
    // at the second point, index 0.
    EXPECT_EQ(TrailSegment(sled, 2).p1.x, 0.0f);
}

TEST(TrailWalk, NoSegmentsForZeroOrOnePoint) {
    for (std::uint32_t count : {0u, 1u}) {
        const Sled sled = MakeSled(count == 0 ? -1 : 7, count);
        int segments = 0;
        ForEachTrailSegment(sled, [&](const Line&) { ++segments; });
        EXPECT_EQ(segments, 0) << count;
        EXPECT_EQ(TrailSegmentCount(sled), 0) << count;
        // A single point is still walked, though it has no partner to form a segment.
        EXPECT_EQ(WalkIndices(sled).size(), std::size_t(count));
    }
}

TEST(TrailWalk, DamagedRecordStaysInsideTheRing) {
    // A head outside the ring and a count above the capacity never lead outside it.
    const Sled sled = MakeSled(-1000, 100000);
    EXPECT_EQ(TrailWalkLength(sled), TrailSize);
    for (int k = 0; k < TrailSize; ++k) {
        const int index = TrailIndex(sled, k);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, TrailSize);
    }
    const Sled extreme = MakeSled(INT32_MIN, 3);
    // The subtraction is done in 64 bits, as INT32_MIN - 2 overflows an int. In C++ % keeps the
    // sign, so the remainder -25 gets 175 added, giving index 150.
    EXPECT_EQ(TrailIndex(extreme, 2), int(((std::int64_t(INT32_MIN) - 2) % 175 + 175) % 175));
}

TEST(Records, SnapshotHoldsTheFullField) {
    Snapshot snapshot;
    EXPECT_EQ(snapshot.pucks.size(), 112u);
    EXPECT_EQ(snapshot.bumpers.size(), 4u);
    EXPECT_EQ(snapshot.sleds.size(), 2u);
    EXPECT_EQ(snapshot.sleds[0].trail.size(), 175u);
    EXPECT_EQ(static_cast<int>(Color::Neutral), 2);
    EXPECT_EQ(sizeof(Color), 1u);
}

} // namespace
