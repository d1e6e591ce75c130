/*
 * Tests the layer that offers named FIFOs in a private directory as integer handles, with an error
 * number kept in IoErr. It works upward: path parsing, choice and checks of the directory, then
 * opening, reading, writing and waiting on real FIFOs. Calls report failure by value (0 from Open,
 * -1 from Read and Write) and IoErr tells why, so a check of IoErr stands right behind the call it
 * concerns. Where both ends are opened by name, the read end comes first, because a write open
 * needs a reader.
 */
#include "platform/PipeService.h"

#include "tests/support/PipeDirTest.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Service = platform::PipeService;

namespace {

// One path and what ParsePipePath must make of it. The name and size are compared for valid paths
// only; size 0 means that no minimum was given.
struct NameCase {
    std::string path;
    bool valid;
    std::string name;
    int32_t size;
    int32_t error;
};

TEST(PipeServicePaths, NamesNeverLeaveThePipeDirectory) {
    // The parser keeps the name's case and takes an empty option as none. A slash ends the name; a
    // second one makes the path invalid, even with a good number between. The path holding a NUL
    // gives its length, 8, because the literal alone would stop at PIPE:a.
    const NameCase cases[] = {
        {"PIPE:STATE", true, "STATE", 0, Service::ErrNone},
        {"pipe:cmd", true, "cmd", 0, Service::ErrNone},
        {"PIPE:STATE/8192", true, "STATE", 8192, Service::ErrNone},
        {"PIPE:A.B-c_1", true, "A.B-c_1", 0, Service::ErrNone},
        {"PIPE:STATE/", true, "STATE", 0, Service::ErrNone},
        {"PIPE:", false, "", 0, Service::ErrInvalidName},
        {"PIPE:/8192", false, "", 0, Service::ErrInvalidName},
        {"PIPE:.", false, "", 0, Service::ErrInvalidName},
        {"PIPE:..", false, "", 0, Service::ErrInvalidName},
        {"PIPE:../8192", false, "", 0, Service::ErrInvalidName},
        {"PIPE:a/b/c", false, "", 0, Service::ErrInvalidName},
        {"PIPE:a/8192/", false, "", 0, Service::ErrInvalidName},
        {std::string("PIPE:a\0b", 8), false, "", 0, Service::ErrInvalidName},
        {"PIPE:" + std::string(256, 'x'), false, "", 0, Service::ErrInvalidName},
        {"PIPE:a/big", false, "", 0, Service::ErrBadOptions},
        {"PIPE:a/0", false, "", 0, Service::ErrBadOptions},
        {"PIPE:a/-5", false, "", 0, Service::ErrBadOptions},
        {"PIPE:a/99999999999", false, "", 0, Service::ErrBadOptions},
        {"STATE", false, "", 0, Service::ErrNotFound},
        {"/tmp/STATE", false, "", 0, Service::ErrNotFound},
    };
    for (const NameCase& c : cases) {
        int32_t error = -1;
        const auto parsed = Service::ParsePipePath(c.path, error);
        EXPECT_EQ(parsed.has_value(), c.valid) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        if (parsed && c.valid) {
            EXPECT_EQ(parsed->name, c.name) << c.path;
            EXPECT_EQ(parsed->minSize, c.size) << c.path;
        }
    }
}

using PipeService = PipeDirTest;

// VANTOR_PIPE_DIR wins, then a folder under XDG_RUNTIME_DIR, then one in /tmp named after the user
// id. Unsetting one variable at a time walks down that order; a failed lookup shows as an empty
// string in the comparison.
TEST_F(PipeService, DirectoryComesFromTheEnvironmentInItsOrder) {
    int32_t error = 0;
    EXPECT_EQ(Service::PipeDirectory(error).value_or(""), dir);

    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    unsetenv("VANTOR_PIPE_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(Service::PipeDirectory(error).value_or(""), runtime + "/vantor-pipes");
    struct stat st {};
    ASSERT_EQ(stat((runtime + "/vantor-pipes").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = "/tmp/vantor-pipes-" + std::to_string(geteuid());
    // Asked before the call below, which creates the folder when it is not there.
    const bool existed = lstat(fallback.c_str(), &st) == 0;
    EXPECT_EQ(Service::PipeDirectory(error).value_or(""), fallback);
    // Every program of the user shares that folder: it goes only when this test made it.
    if (!existed) {
        EXPECT_EQ(rmdir(fallback.c_str()), 0) << fallback;
    }
}

TEST_F(PipeService, UnsafeDirectoriesAreRefused) {
    const std::string open = dir + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    // The mode given to mkdir is cut by the umask (0777 becomes 0755 under 022), so the open bits
    // are set by chmod.
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    const std::string link = dir + "/link";
    ASSERT_EQ(symlink(dir.c_str(), link.c_str()), 0);
    const std::string file = dir + "/file";
    close(creat(file.c_str(), 0600));
    // Refused in turn: a folder others can write to, a symbolic link even to a good folder, a
    // plain file, and a path whose parent does not exist. Open passes the same error on through
    // IoErr.
    for (const std::string& bad : {open, link, file, dir + "/missing/deeper"}) {
        setenv("VANTOR_PIPE_DIR", bad.c_str(), 1);
        int32_t error = 0;
        EXPECT_FALSE(Service::PipeDirectory(error)) << bad;
        EXPECT_EQ(error, Service::ErrDirectory) << bad;
        EXPECT_EQ(Service::Open("PIPE:X", Service::ModeOldFile), 0) << bad;
        EXPECT_EQ(Service::IoErr(), Service::ErrDirectory) << bad;
    }
}

TEST_F(PipeService, FirstOpenerCreatesTheFifoAndDataFlows) {
    // The reader makes the FIFO and does not wait for a writer. STATE/8192 and STATE below name
    // the same file, the option being no part of it.
    const int32_t reader = Service::Open("PIPE:STATE/8192", Service::ModeOldFile);
    ASSERT_NE(reader, 0);
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/STATE").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Nothing written yet: no input, and the wait is not cut short.
    EXPECT_EQ(Service::WaitForChar(reader, 0), 0);
    const int32_t writer = Service::Open("PIPE:STATE", Service::ModeNewFile);
    ASSERT_NE(writer, 0);
    EXPECT_EQ(Service::Write(writer, "hello\n", 6), 6);
    EXPECT_NE(Service::WaitForChar(reader, 100000), 0);
    char buffer[16] = {};
    EXPECT_EQ(Service::Read(reader, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "hello\n");

    // Non-blocking read with nothing waiting tells "again" apart from the end of data.
    EXPECT_EQ(Service::SetBlockingMode(reader, Service::NonBlockingMode), Service::BlockingMode);
    EXPECT_EQ(Service::Read(reader, buffer, 1), -1);
    EXPECT_EQ(Service::IoErr(), Service::ErrWouldBlock);
    EXPECT_TRUE(Service::Close(writer));
    // With the writer closed the read gives 0, end of data, where an open but silent writer gave
    // -1 and ErrWouldBlock.
    EXPECT_EQ(Service::Read(reader, buffer, 1), 0);
    EXPECT_EQ(Service::SetBlockingMode(reader, Service::BlockingMode), Service::NonBlockingMode);
    // The writer is gone: no input, even though poll itself would report a hang-up.
    EXPECT_EQ(Service::WaitForChar(reader, 20000), 0);
    EXPECT_TRUE(Service::Close(reader));
    EXPECT_FALSE(Service::Close(reader));
    EXPECT_EQ(Service::IoErr(), Service::ErrBadHandle);
}

// ReadWithin answers as WaitForChar followed by Read: waiting input at once, a time-out as
// 0 after the whole wait (also once the writer is gone), input that comes during the
// wait, and a bad handle as a failure.
TEST_F(PipeService, ReadWithinWaitsAndReadsLikeWaitForCharThenRead) {
    using Clock = std::chrono::steady_clock;
    const int32_t reader = Service::Open("PIPE:WITHIN", Service::ModeOldFile);
    ASSERT_NE(reader, 0);
    char buffer[8] = {};
    Clock::time_point start = Clock::now();
    EXPECT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 30000), 0);
    // The wait is in microseconds: 30000 are 30 ms, checked against 29 to leave a little
    // tolerance.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(29));

    const int32_t writer = Service::Open("PIPE:WITHIN", Service::ModeNewFile);
    ASSERT_NE(writer, 0);
    EXPECT_EQ(Service::Write(writer, "0123456789", 10), 10);
    // Ten bytes against room for eight: this call takes 8 and the next the 2 left, both without
    // waiting.
    EXPECT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 0), 8); // no more than n
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    EXPECT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 0), 2);

    std::thread late([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Service::Write(writer, "z", 1), 1);
    });
    EXPECT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 2000000), 1);
    EXPECT_EQ(buffer[0], 'z');
    late.join();

    Service::Close(writer);
    start = Clock::now();
    EXPECT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 30000), 0);
    // A hang-up must not shorten the wait, or a caller that retries would spin.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(29));
    Service::Close(reader);
    EXPECT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(Service::IoErr(), Service::ErrBadHandle);
}

// A read handle takes all waiting input at once and hands it out in the order written,
// across small reads, byte reads and ReadWithin; waits see what it holds.
TEST_F(PipeService, ReadAheadHandsOutInputInOrder) {
    const int32_t reader = Service::Open("PIPE:AHEAD", Service::ModeOldFile);
    const int32_t writer = Service::Open("PIPE:AHEAD", Service::ModeNewFile);
    ASSERT_NE(reader, 0);
    ASSERT_NE(writer, 0);
    std::string sent(3000, ' ');
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(Service::Write(writer, sent.data(), 3000), 3000);
    std::string got;
    char buffer[1024];
    ASSERT_EQ(Service::Read(reader, buffer, 1000), 1000);
    got.append(buffer, 1000);
    // The first Read emptied the kernel's pipe into the handle, so the wait must look at the held
    // bytes and not just at the descriptor.
    EXPECT_NE(Service::WaitForChar(reader, 0), 0); // 2000 bytes are still held
    ASSERT_EQ(Service::Read(reader, buffer, 1), 1);
    got.append(buffer, 1);
    // 1001 bytes are gone and 1999 held: this takes a full buffer of 1024, the next Read the last
    // 975.
    ASSERT_EQ(Service::ReadWithin(reader, buffer, sizeof buffer, 0), 1024);
    got.append(buffer, 1024);
    ASSERT_EQ(Service::Read(reader, buffer, sizeof buffer), 975);
    got.append(buffer, 975);
    EXPECT_EQ(got, sent);

    // Now empty: nothing to wait for, and a non-blocking read says so.
    EXPECT_EQ(Service::WaitForChar(reader, 0), 0);
    EXPECT_EQ(Service::SetBlockingMode(reader, Service::NonBlockingMode), Service::BlockingMode);
    EXPECT_EQ(Service::Read(reader, buffer, 1), -1);
    EXPECT_EQ(Service::IoErr(), Service::ErrWouldBlock);

    // A read as large as the read-ahead goes straight to the pipe.
    std::vector<char> big(70000);
    ASSERT_EQ(Service::Write(writer, sent.data(), 3000), 3000);
    // A blocking read returns what is there, 3000 bytes, instead of waiting to fill 70000.
    EXPECT_EQ(Service::Read(reader, big.data(), static_cast<int32_t>(big.size())), 3000);
    EXPECT_EQ(std::string(big.data(), 3000), sent);
    Service::Close(writer);
    Service::Close(reader);
}

TEST_F(PipeService, SizeOptionIsAMinimum) {
    // Both handles stay open until the sizes are read, since a FIFO's buffer lasts only while some
    // end is open.
    const int32_t small = Service::Open("PIPE:SMALL/8192", Service::ModeOldFile);
    const int32_t big = Service::Open("PIPE:BIG/200000", Service::ModeOldFile);
    ASSERT_NE(small, 0);
    ASSERT_NE(big, 0);
    // Open the FIFOs once more to look at the kernel's buffer sizes.
    const int smallFd = open((dir + "/SMALL").c_str(), O_RDONLY | O_NONBLOCK);
    const int bigFd = open((dir + "/BIG").c_str(), O_RDONLY | O_NONBLOCK);
    // 8192 must not shrink the pipe below 65536, while 200000 has to enlarge it. The kernel rounds
    // sizes up, hence at least and not equal.
    EXPECT_GE(fcntl(smallFd, F_GETPIPE_SZ), 65536);
    EXPECT_GE(fcntl(bigFd, F_GETPIPE_SZ), 200000);
    close(smallFd);
    close(bigFd);
    Service::Close(small);
    Service::Close(big);
}

TEST_F(PipeService, WriterWithoutReaderFailsAfterTheBound) {
    // A short bound keeps the test quick; it holds for later opens as well, so it is raised again
    // below.
    Service::SetOpenBound(50);
    EXPECT_EQ(Service::Open("PIPE:NOBODY", Service::ModeNewFile), 0);
    EXPECT_EQ(Service::IoErr(), Service::ErrNoPeer);
    Service::SetOpenBound(3000);
}

TEST_F(PipeService, ExistingFileThatIsNoFifoIsRefused) {
    close(creat((dir + "/PLAIN").c_str(), 0600));
    EXPECT_EQ(Service::Open("PIPE:PLAIN", Service::ModeOldFile), 0);
    EXPECT_EQ(Service::IoErr(), Service::ErrWrongType);
}

TEST_F(PipeService, WriteToAGoneReaderFailsWithoutKillingTheProgram) {
    const int32_t reader = Service::Open("PIPE:GONE", Service::ModeOldFile);
    const int32_t writer = Service::Open("PIPE:GONE", Service::ModeNewFile);
    ASSERT_NE(reader, 0);
    ASSERT_NE(writer, 0);
    Service::Close(reader);
    // Writing to a pipe without readers raises SIGPIPE by default, which would end the test
    // program; the failure has to come back as -1 instead.
    EXPECT_EQ(Service::Write(writer, "x", 1), -1);
    EXPECT_EQ(Service::IoErr(), Service::ErrBrokenPipe);
    EXPECT_NE(Service::WaitForWrite(writer, 0), 0); // A write would fail at once.
    Service::Close(writer);
}

TEST(PipeServiceHandles, UnknownHandlesAreRefused) {
    char byte = 0;
    // A zero handle, a negative one and one that was not handed out. WaitForChar and
    // SetBlockingMode answer 0 for them, Read and Write -1.
    for (int32_t h : {0, -3, 4711}) {
        EXPECT_EQ(Service::Read(h, &byte, 1), -1);
        EXPECT_EQ(Service::IoErr(), Service::ErrBadHandle);
        EXPECT_EQ(Service::Write(h, &byte, 1), -1);
        EXPECT_EQ(Service::WaitForChar(h, 0), 0);
        EXPECT_EQ(Service::SetBlockingMode(h, Service::BlockingMode), 0);
    }
    Service::SetIoErr(Service::ErrNoFreeStore);
    EXPECT_EQ(Service::IoErr(), 103);
}

TEST(PipeServiceHandles, AdoptedDescriptorsWorkLikeOpenedPipes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // pipe gives the read end in fds[0] and the write end in fds[1], and the modes must match.
    // From here the descriptors are closed through Service::Close.
    const int32_t reader = Service::Adopt(fds[0], Service::ModeOldFile);
    const int32_t writer = Service::Adopt(fds[1], Service::ModeNewFile);
    EXPECT_EQ(Service::Write(writer, "ab", 2), 2);
    char buffer[4] = {};
    EXPECT_EQ(Service::Read(reader, buffer, 4), 2);
    EXPECT_EQ(Service::Adopt(-1, Service::ModeOldFile), 0);
    Service::Close(reader);
    Service::Close(writer);
}

} // namespace
