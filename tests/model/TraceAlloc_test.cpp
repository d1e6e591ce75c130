// Reading a snapshot allocates nothing unless a line is longer than any before. This
// program counts every allocation made through operator new while it runs.

#include "TraceTestSupport.h"
#include "tests/support/CountingAllocator.h"

using namespace VantorSpecs;
using namespace TraceTest;

namespace {

std::string Trail(int points) {
    std::string line = std::to_string(points);
    for (int i = 0; i < points; ++i) line += " 123.4 567.8";
    return line;
}

std::string FullSnapshot(const std::string& time, int trailPoints) {
    std::vector<std::string> pucks(NumPucks, " 123.4 567.8 1");
    std::vector<std::string> bumpers(NumBumpers, " 400.0 400.0 2");
    return SnapshotText(time, pucks, bumpers,
                        {" 100.0 100.0    1.25 0", Trail(trailPoints), " 700.0 700.0   -2.50 1",
                         Trail(trailPoints)});
}

TEST(TraceAllocations, OnlyALongerLineAllocates) {
    TraceFileIO::Init();
    ScratchDir dir;
    const std::string path = dir.File("alloc.trace");
    // Snapshots 0 to 2 have trails of 100 points, snapshot 3 longer ones, 4 and 5 short
    // ones again.
    WriteText(path, FullSnapshot("0", 100) + FullSnapshot("40", 100) + FullSnapshot("80", 100) +
                        FullSnapshot("120", 175) + FullSnapshot("160", 175) +
                        FullSnapshot("200", 3) + "end\n");
    TraceFileIO::OpenInFile(Name(path));
    Snapshot s;
    std::vector<long> perSnapshot;
    perSnapshot.reserve(8);
    for (;;) {
        const long before = CountingAllocator::Count();
        const bool read = TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds);
        perSnapshot.push_back(CountingAllocator::Count() - before);
        if (!read) break;
    }
    TraceFileIO::CloseInFile();
    ASSERT_EQ(perSnapshot.size(), 7u);
    EXPECT_GT(perSnapshot[0], 0); // The first trail line is longer than the first buffer.
    EXPECT_EQ(perSnapshot[1], 0);
    EXPECT_EQ(perSnapshot[2], 0);
    EXPECT_GT(perSnapshot[3], 0); // Longer trail lines.
    EXPECT_EQ(perSnapshot[4], 0);
    EXPECT_EQ(perSnapshot[5], 0);
    EXPECT_EQ(perSnapshot[6], 0); // The end of the file.
    EXPECT_EQ(s.sleds[1].trailNumPoints, 3u);
    TraceFileIO::Term();
}

} // namespace
