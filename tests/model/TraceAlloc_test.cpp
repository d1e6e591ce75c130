// Reading a snapshot allocates nothing unless a line is longer than any before. This
// program counts every allocation made through operator new while it runs.

#include "TraceTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements below hand out malloc'd memory and free it again, which g++ takes for a
// mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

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
        const long before = allocations.load();
        const bool read = TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds);
        perSnapshot.push_back(allocations.load() - before);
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
