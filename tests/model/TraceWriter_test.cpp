/*
 * Tests recording: PutNextState collects snapshots in a cache, and CloseOutFile, or Term when a
 * recording is still open, writes them to the file and prints a notice. The order is Init,
 * OpenOutFile, the PutNextState calls, then the close. The functions share one recording, so the
 * fixture calls Init and Term around each test. Results are checked as raw text and by reading the
 * file back with ReadTrace. The file holds a trail newest point first, so a trail read back runs
 * the other way.
 */
#include "TraceTestSupport.h"

#include "support/Lifecycle.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

using namespace VantorSpecs;
using namespace TraceTest;
using ::testing::HasSubstr;

namespace {

class TraceWriter : public ::testing::Test {
  protected:
    void SetUp() override { TraceFileIO::Init(); }
    // Term writes a recording that a test left open and prints the notice for it; the capture
    // keeps that out of the test output.
    void TearDown() override {
        ::testing::internal::CaptureStdout();
        TraceFileIO::Term();
        ::testing::internal::GetCapturedStdout();
    }

    // Records the snapshots into `path` and returns what went to the standard output.
    static std::string Record(const std::string& path, const std::vector<Snapshot>& snapshots) {
        ::testing::internal::CaptureStdout();
        TraceFileIO::OpenOutFile(Name(path));
        for (const Snapshot& s : snapshots)
            TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds);
        // The notice is printed here and not on opening, so the close has to come before the
        // capture ends.
        TraceFileIO::CloseOutFile();
        return ::testing::internal::GetCapturedStdout();
    }

    // Runs `action` and returns the message of the assertion it fails ("" if none).
    template <typename Action>
    static std::string FailureOf(Action action) {
        ::testing::internal::CaptureStderr();
        try {
            action();
        } catch (const Assertions::AssertException&) {
            const std::string err = ::testing::internal::GetCapturedStderr();
            // The first ": " after "Assertion " ends the program name, and the message runs from
            // there to the line feed. A colon inside the message stays: "Assertion x: TraceFileIO:
            // no output file" gives "TraceFileIO: no output file".
            const auto colon = err.find(": ", err.find("Assertion "));
            return err.substr(colon + 2, err.find('\n', colon) - colon - 2);
        }
        ::testing::internal::GetCapturedStderr();
        return "";
    }

    ScratchDir dir;
};

// Adds a point as the newest of the ring. The first goes to index 0; after index 174 the head
// wraps to 0 and overwrites the oldest point, while the count stays at TrailSize.
void Push(Sled& sled, Point p) {
    sled.trailHeadPos = sled.trailNumPoints == 0 ? 0 : (sled.trailHeadPos + 1) % TrailSize;
    sled.trail[static_cast<std::size_t>(sled.trailHeadPos)] = p;
    if (sled.trailNumPoints < static_cast<uint32_t>(TrailSize)) ++sled.trailNumPoints;
}

TEST_F(TraceWriter, EmptyRecordingHoldsOnlyEnd) {
    const std::string path = dir.File("empty.trace");
    EXPECT_EQ(Record(path, {}), "\nWriting Trace File ...\n");
    EXPECT_EQ(ReadText(path), "end\n");
}

// Coordinates take six characters with one decimal, time and heading eight with two, and the trail
// count four. Values are rounded, not cut: 799.96 becomes 800.0 and 1234.567 becomes 1234.57.
TEST_F(TraceWriter, LinesHaveTheirWidthsAndDecimals) {
    Snapshot s;
    s.time = 1234.567f;
    s.pucks[0] = {{5.04f, 799.96f}, Color::Red};
    s.bumpers[3] = {{12.34f, 0.0f}, Color::Blue};
    s.sleds[0].pos = {400.0f, 300.56f};
    s.sleds[0].dir = -3.14159f;
    s.sleds[0].color = Color::Blue;
    // The walk goes backwards from the head and wraps: index 0, then 174, then 173, so the file
    // gets the points 1, 2, 3 in that order.
    s.sleds[0].trailHeadPos = 0;
    s.sleds[0].trailNumPoints = 3;
    s.sleds[0].trail[0] = {1, 1};
    s.sleds[0].trail[174] = {2, 2};
    s.sleds[0].trail[173] = {3, 3};
    s.sleds[1].pos = {0.0f, 800.0f};
    s.sleds[1].dir = 12.345f;
    s.sleds[1].color = Color::Red;
    const std::string path = dir.File("one.trace");
    Record(path, {s});

    std::string expected = "snapshot  1234.57\n112\n   5.0 800.0 0\n";
    for (int i = 1; i < NumPucks; ++i) expected += "   0.0   0.0 2\n";
    expected += "4\n   0.0   0.0 2\n   0.0   0.0 2\n   0.0   0.0 2\n  12.3   0.0 1\n2\n";
    expected += " 400.0 300.6   -3.14 1\n   3   1.0   1.0   2.0   2.0   3.0   3.0\n";
    expected += "   0.0 800.0   12.35 0\n   0\nend\n";
    EXPECT_EQ(ReadText(path), expected);
}

TEST_F(TraceWriter, FullFieldsGetABlankAndStillReadBack) {
    Snapshot s;
    s.time = 123456.78f;
    // Both values fill their six characters, so without an added blank they would run together as
    // "-123.41000.0" and could not be read back.
    s.pucks[0].pos = {-123.4f, 1000.0f};
    // These fill the field after rounding: 999.96 becomes 1000.0 and -99.96 becomes -100.0. The
    // need for a blank has to be judged by the text, not by the value.
    s.sleds[0].pos = {999.96f, -99.96f};
    s.sleds[0].dir = -12345.67f;
    Push(s.sleds[0], {-100.0f, 1234.5f});
    const std::string path = dir.File("wide.trace");
    Record(path, {s});
    const std::string text = ReadText(path);
    EXPECT_THAT(text, HasSubstr("snapshot 123456.78\n"));
    EXPECT_THAT(text, HasSubstr("\n-123.4 1000.0 2\n"));
    EXPECT_THAT(text, HasSubstr("\n1000.0 -100.0 -12345.67 2\n   1 -100.0 1234.5\n"));
    const ReadResult r = ReadTrace(path);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_FLOAT_EQ(r.snapshots[0].pucks[0].pos.y, 1000.0f);
    EXPECT_FLOAT_EQ(r.snapshots[0].sleds[0].dir, -12345.67f);
    EXPECT_FLOAT_EQ(r.snapshots[0].sleds[0].trail[0].y, 1234.5f);
}

// One decimal allows an error of 0.05; the rest of the tolerance is for float rounding. The exact
// check on x goes through decimal text, as the file does: 5.04 becomes 50.4, 50, 5.0 and then the
// float nearest to "5.000000".
void ExpectNear(Point read, Point written, const std::string& what) {
    EXPECT_NEAR(read.x, written.x, 0.0501f) << what;
    EXPECT_NEAR(read.y, written.y, 0.0501f) << what;
    // The values read are exactly the written values rounded to one decimal.
    EXPECT_EQ(read.x, std::stof(std::to_string(std::round(double(written.x) * 10) / 10))) << what;
}

TEST_F(TraceWriter, RoundTripKeepsValuesToTheirDecimalsAndReversesTrails) {
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 800.0f);
    std::vector<Snapshot> written;
    // Trails of 0, 1, 2, 40 and 175 points, the full ones wrapped round the ring, and a
    // seam pair on every trail that has room for one.
    const int lengths[] = {0, 1, 2, 40, 175, 400};
    for (int n = 0; n < 6; ++n) {
        Snapshot s;
        s.time = 40.0f * n + 0.123f;
        for (Puck& p : s.pucks) p = {{coordinate(random), coordinate(random)}, Color(n % 3)};
        for (Bumper& b : s.bumpers) b = {{coordinate(random), coordinate(random)}, Color::Blue};
        for (std::size_t k = 0; k < s.sleds.size(); ++k) {
            Sled& sled = s.sleds[k];
            sled.pos = {coordinate(random), coordinate(random)};
            sled.dir = coordinate(random) / 50.0f - 8.0f;
            sled.color = Color(k);
            // The second sled is one length ahead of the first, so over the six snapshots each
            // sled has every length once.
            const int length = lengths[(n + int(k)) % 6];
            for (int i = 0; i < length; ++i) {
                // Points 5 and 6 form the seam: x jumps from 800 to 0 at the same y. The extra ++i
                // counts the second point, so the trail still gets `length` points in total.
                if (i == 5) {
                    Push(sled, {800.0f, 123.4f});
                    Push(sled, {0.0f, 123.4f});
                    ++i;
                    continue;
                }
                Push(sled, {coordinate(random), coordinate(random)});
            }
        }
        written.push_back(s);
    }
    const std::string path = dir.File("round.trace");
    Record(path, written);
    const ReadResult r = ReadTrace(path);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), written.size());
    for (std::size_t n = 0; n < written.size(); ++n) {
        const Snapshot& w = written[n];
        const Snapshot& g = r.snapshots[n];
        EXPECT_NEAR(g.time, w.time, 0.00501f);
        for (int i = 0; i < NumPucks; ++i) {
            ExpectNear(g.pucks[i].pos, w.pucks[i].pos, "puck " + std::to_string(i));
            EXPECT_EQ(g.pucks[i].color, w.pucks[i].color);
        }
        for (int i = 0; i < NumBumpers; ++i) ExpectNear(g.bumpers[i].pos, w.bumpers[i].pos, "b");
        for (int k = 0; k < NumSleds; ++k) {
            const Sled& ws = w.sleds[k];
            const Sled& gs = g.sleds[k];
            const std::string what = "snapshot " + std::to_string(n) + " sled " + std::to_string(k);
            ExpectNear(gs.pos, ws.pos, what);
            EXPECT_NEAR(gs.dir, ws.dir, 0.00501f) << what;
            EXPECT_EQ(gs.color, ws.color) << what;
            const int count = TrailWalkLength(ws);
            ASSERT_EQ(gs.trailNumPoints, uint32_t(count)) << what;
            // The reader stores the points in file order, newest at index 0, and sets the head on
            // the last, which is the oldest. With three points, read point 0 is written point 2.
            // An empty trail reads back with its head at -1.
            EXPECT_EQ(gs.trailHeadPos, count - 1) << what;
            for (int i = 0; i < count; ++i)
                ExpectNear(TrailPoint(gs, i), TrailPoint(ws, count - 1 - i), what);
            // Seams survive: walked backwards the read trail has the same hidden segments.
            int seams = 0;
            // Segment i joins points i - 1 and i, so reversed it is segment count - i. In the
            // trail of 40 points the seam is segment 34 as written and 40 - 34 = 6 as read.
            for (int i = 1; i < count; ++i) {
                const bool hidden = IsHidden(TrailSegment(ws, i));
                seams += hidden;
                EXPECT_EQ(IsHidden(TrailSegment(gs, count - i)), hidden) << what << " " << i;
            }
            const int length = lengths[(n + std::size_t(k)) % 6];
            // Trails of 0, 1 and 2 points are too short for the pair. Of 400 points the ring keeps
            // the last 175, so points 5 and 6 are overwritten and no seam is left.
            EXPECT_EQ(seams, length > 6 && length <= TrailSize ? 1 : 0) << what;
        }
    }
}

TEST_F(TraceWriter, TheCacheHolds3600Snapshots) {
    const std::string path = dir.File("full.trace");
    ::testing::internal::CaptureStdout();
    TraceFileIO::OpenOutFile(Name(path));
    Snapshot s;
    for (uint32_t i = 0; i < TraceFileIO::MaxSnapshots; ++i) {
        s.time = float(i);
        ASSERT_TRUE(TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds));
    }
    // The snapshot one past the limit must fail the assertion, but the recording survives it: the
    // close below still writes the file up to time 3599.
    EXPECT_EQ(FailureOf([&] { TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds); }),
              "Too many snapshots in trace file");
    TraceFileIO::CloseOutFile();
    ::testing::internal::GetCapturedStdout();
    const std::string text = ReadText(path);
    EXPECT_THAT(text, HasSubstr("snapshot  3599.00\n"));
    // Nine characters are the empty trail of the last sled, "   0\n", and "end\n", so the file is
    // whole to its end.
    EXPECT_EQ(text.substr(text.size() - 9), "   0\nend\n");
}

TEST_F(TraceWriter, MisuseFailsWithItsMessage) {
    Snapshot s;
    EXPECT_EQ(FailureOf([&] { TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds); }),
              "TraceFileIO: no output file in PutNextState");
    EXPECT_EQ(FailureOf([&] { TraceFileIO::OpenOutFile(Name(dir.File("no/such/dir.trace"))); }),
              "TraceFileIO: unable to create output file");
    // A failed open keeps nothing: the next open works.
    EXPECT_EQ(FailureOf([&] { TraceFileIO::OpenOutFile(Name(dir.File("a.trace"))); }), "");
    // The recording of a.trace is still open, so a second open is refused. The first must come
    // through that unharmed, which the close and the text of a.trace below show.
    EXPECT_EQ(FailureOf([&] { TraceFileIO::OpenOutFile(Name(dir.File("b.trace"))); }),
              "TraceFileIO: Cache not NIL in OpenOutFile");
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(TraceFileIO::CloseOutFile());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nWriting Trace File ...\n");
    // Closing again does nothing.
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(TraceFileIO::CloseOutFile());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadText(dir.File("a.trace")), "end\n");
}

TEST_F(TraceWriter, SecondRecordingStartsEmpty) {
    Snapshot s;
    s.time = 5.0f;
    // Two snapshots here against one in the next recording: if the cache were not emptied, the
    // second file would hold more than one.
    Record(dir.File("first.trace"), {s, s});
    s.time = 6.0f;
    Record(dir.File("second.trace"), {s});
    const ReadResult r = ReadTrace(dir.File("second.trace"));
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(r.snapshots[0].time, 6.0f);
}

TEST_F(TraceWriter, DamagedTrailStaysInsideTheRing) {
    Snapshot s;
    // Both heads lie outside 0 to 174, and 500 points are more than the ring has. The writer has
    // to bring the count down to 175, or the reader would reject the trail; the valid count of 2
    // is kept despite its bad head.
    s.sleds[0].trailHeadPos = -7;
    s.sleds[0].trailNumPoints = 500;
    s.sleds[1].trailHeadPos = 100000;
    s.sleds[1].trailNumPoints = 2;
    const std::string path = dir.File("damaged.trace");
    Record(path, {s});
    const ReadResult r = ReadTrace(path);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(r.snapshots[0].sleds[0].trailNumPoints, 175u);
    EXPECT_EQ(r.snapshots[0].sleds[1].trailNumPoints, 2u);
}

// Termination writes a recording that was never closed, also after an assertion failure.
std::string terminationPath;
// Takes its path from terminationPath, as it is handed to Lifecycle::Run without arguments. It
// leaves through Fail, with the recording still open and no return value.
int RecordThenFail() {
    TraceFileIO::OpenOutFile(Name(terminationPath));
    Snapshot s;
    s.time = 80.0f;
    TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds);
    Assertions::Fail("engine gave up");
}

TEST_F(TraceWriter, TerminationWritesAPendingRecording) {
    terminationPath = dir.File("pending.trace");
    char program[] = "recorder";
    char* argv[] = {program, nullptr};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Nothing in RecordThenFail closes the file, so the notice and the "pending.trace" read below
    // can come just from TraceFileIO::Term, which Run has to call after the failure too. The name
    // in argv[0] is the one in the assertion line.
    const int status = Lifecycle::Run(1, argv,
                                      {{"Assertions", Assertions::Init, Assertions::Term},
                                       {"TraceFileIO", TraceFileIO::Init, TraceFileIO::Term}},
                                      RecordThenFail);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("Assertion recorder: engine gave up\n"));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "\nWriting Trace File ...\n");
    const ReadResult r = ReadTrace(terminationPath);
    ASSERT_EQ(r.failure, "");
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(r.snapshots[0].time, 80.0f);
}

} // namespace
