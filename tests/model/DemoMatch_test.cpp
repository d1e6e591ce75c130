/*
 * Checks the generator of the demo match from its single steps up to a whole recording. The trail
 * tests push points or moves into one sled and walk its ring from the newest point back, counting
 * the hidden segments that mark a wrap. The match tests then step whole matches: the same seed
 * must repeat, and 750 steps must stay on the field and show the expected variety. The last test
 * writes such a match through the trace writer, which is initialised, opened, fed, closed and
 * terminated in that order, and compares the file with the stored sample.
 */
#include "TraceTestSupport.h"
#include "tests/paths/BuildPaths.h"
#include "tools/recorder/DemoMatch.h"

using namespace VantorSpecs;
using namespace TraceTest;

namespace {

std::vector<Point> Walk(const Sled& sled) {
    std::vector<Point> points;
    ForEachTrailPoint(sled, [&](const Point& p) { points.push_back(p); });
    return points;
}

// The start position goes into the ring as well, so a walk after a move has one point more than
// the move added.
Sled SledAt(Point p) {
    Sled sled;
    sled.pos = p;
    DemoMatch::AddTrailPoint(sled, p);
    return sled;
}

TEST(DemoMatch, TrailRingGrowsThenSlides) {
    Sled sled;
    // Of the points 0 to 199 the ring keeps the last 175, which are 25 to 199. Point i lands in
    // slot i % 175, so the head ends at slot 24.
    for (int i = 0; i < 200; ++i) DemoMatch::AddTrailPoint(sled, {float(i), 0});
    EXPECT_EQ(sled.trailNumPoints, 175u);
    EXPECT_EQ(sled.trailHeadPos, 199 % 175);
    const std::vector<Point> walk = Walk(sled);
    EXPECT_EQ(walk.front().x, 199.0f); // Newest first.
    EXPECT_EQ(walk.back().x, 25.0f);   // The 25 oldest were overwritten.
}

TEST(DemoMatch, WrappingLeavesASeamPair) {
    struct Case {
        Point from;
        Point move;
        std::vector<Point> added; // Newest first, after the starting point.
        int seams;
    };
    // In the second case the sled reaches x = 0 after 3 of its 5 units, so y at the seam is 400 +
    // 2 * 0.6 = 401.2, and the rest of the move ends at 798, 402. The corner case crosses both
    // edges and leaves two pairs that share the place 0, 800. The last case stays inside and adds
    // one point.
    const Case cases[] = {
        {{795, 100}, {10, 0}, {{5, 100}, {0, 100}, {800, 100}}, 1},
        {{3, 400}, {-5, 2}, {{798, 402}, {800, 401.2f}, {0, 401.2f}}, 1},
        {{100, 1}, {0, -3}, {{100, 798}, {100, 800}, {100, 0}}, 1},
        {{798, 798}, {4, 4}, {{2, 2}, {0, 0}, {0, 800}, {0, 800}, {800, 800}}, 2},
        {{400, 400}, {3, -4}, {{403, 396}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y);
        Sled sled = SledAt(c.from);
        DemoMatch::MoveSled(sled, c.move.x, c.move.y);
        const std::vector<Point> walk = Walk(sled);
        // Has to stop the test on a mismatch, because the loop below indexes the walk by the
        // expected points.
        ASSERT_EQ(walk.size(), c.added.size() + 1);
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            EXPECT_NEAR(walk[i].x, c.added[i].x, 1e-3) << i;
            EXPECT_NEAR(walk[i].y, c.added[i].y, 1e-3) << i;
        }
        EXPECT_EQ(sled.pos.x, walk.front().x);
        int seams = 0;
        ForEachTrailSegment(sled, [&](const Line& l) { seams += IsHidden(l); });
        EXPECT_EQ(seams, c.seams);
    }
}

TEST(DemoMatch, SameSeedSameMatch) {
    DemoMatch::Match a(42);
    DemoMatch::Match b(42);
    DemoMatch::Match c(43);
    for (int i = 0; i < 200; ++i) {
        a.Step();
        b.Step();
        c.Step();
    }
    EXPECT_TRUE(a.State() == b.State());
    EXPECT_NE(a.State().pucks[0].pos.x, c.State().pucks[0].pos.x);
}

TEST(DemoMatch, ThirtySecondsLookLikeAMatch) {
    DemoMatch::Match match(1);
    int seamSnapshots = 0;
    bool fullTrails = false;
    bool red = false;
    bool blue = false;
    const Point bumper0 = match.State().bumpers[0].pos;
    for (int step = 0; step < 750; ++step) {
        const Snapshot& s = match.State();
        // The state is looked at before the step, so the first snapshot has time 0.
        EXPECT_FLOAT_EQ(s.time, 40.0f * float(step));
        for (const Puck& p : s.pucks) {
            ASSERT_GE(p.pos.x, 0.0f);
            ASSERT_LE(p.pos.x, FieldSize);
            ASSERT_GE(p.pos.y, 0.0f);
            ASSERT_LE(p.pos.y, FieldSize);
            red |= p.color == Color::Red;
            blue |= p.color == Color::Blue;
        }
        bool seam = false;
        for (const Sled& sled : s.sleds) {
            fullTrails |= sled.trailNumPoints == 175;
            ForEachTrailPoint(sled, [&](const Point& p) {
                // A failed assertion in here leaves only the lambda for this point; the walk and
                // the test go on.
                ASSERT_TRUE(p.x >= 0 && p.x <= FieldSize && p.y >= 0 && p.y <= FieldSize);
            });
            ForEachTrailSegment(sled, [&](const Line& l) { seam |= IsHidden(l); });
        }
        // Adds at most 1 a snapshot, however many seams its trails show.
        seamSnapshots += seam;
        match.Step();
    }
    EXPECT_TRUE(fullTrails);
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    EXPECT_GT(seamSnapshots, 50);
    EXPECT_NE(match.State().bumpers[0].pos.x, bumper0.x);
}

TEST(DemoMatch, SampleTraceIsThisRecording) {
    // samples/demo.trace is what "vantorrecord samples/demo.trace" writes: 750 snapshots of
    // seed 1. Recording again must give the same bytes, and the reader takes all of it.
    TraceFileIO::Init();
    ScratchDir dir;
    const std::string path = dir.File("demo.trace");
    ::testing::internal::CaptureStdout();
    TraceFileIO::OpenOutFile(Name(path));
    DemoMatch::Match match(1);
    for (int i = 0; i < 750; ++i) {
        const Snapshot& s = match.State();
        // Writing comes before stepping, which puts time 0 first and 749 * 40 = 29960 last.
        TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds);
        match.Step();
    }
    TraceFileIO::CloseOutFile();
    ::testing::internal::GetCapturedStdout();
    const std::string sample = ReadText(buildpaths::SourceDir() + "/samples/demo.trace");
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two whole
    // trace files.
    EXPECT_TRUE(ReadText(path) == sample) << "samples/demo.trace is out of date";

    const ReadResult r = ReadTrace(buildpaths::SourceDir() + "/samples/demo.trace");
    EXPECT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 750u);
    EXPECT_EQ(r.snapshots.back().time, 29960.0f);
    TraceFileIO::Term();
}

} // namespace
