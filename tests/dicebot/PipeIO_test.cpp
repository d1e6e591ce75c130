// The dice player's pipe layer over real FIFOs: opening, line reads, the read time-out,
// reports and the ends of a pipe's life.

#include "dicebot/PipeIO.h"
#include "tests/dicebot/PipeFixture.h"
#include "tests/support/RefillEdges.h"

#include "platform/TaskSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace Dicebot;
using dicebot_test::EngineEnd;

// Each test works both ends of a real FIFO in one process: `reader` and `writer` are opened
// through PipeIO, while `engine` goes straight to the pipe service. OpenPipe echoes its path to
// standard output, so the tests capture that stream around an opening.
class PipeIOTest : public testing::Test {
  protected:
    // The first call sets the environment variable that points the pipe service at the temporary
    // directory, so it has to come before a pipe is opened. Later calls return the same directory.
    void SetUp() override { dicebot_test::PipeDir(); }
    void TearDown() override {
        // A break signal left set would make reads and writes in the next test fail, so it is
        // cleared even though only one test sets it.
        platform::ClearSignals(platform::BreakSignal);
        // ClosePipe accepts the null pipe, so tests that opened one end, or none, or gave their
        // handle away need no special case.
        PipeIO::ClosePipe(reader);
        PipeIO::ClosePipe(writer);
    }

    // Opens the player's read end of "state" and the engine's write end.
    void OpenStatePipe() {
        // Starts at 1, the failure value, so the check for 0 shows that OpenPipe really stored its
        // result.
        int32_t result = 1;
        reader = PipeIO::OpenPipe("state", false, result);
        ASSERT_EQ(result, 0);
        // The read end must already be open: opening for writing waits for a reader, and this one
        // thread could not supply it later. OpenPipe upper-cases "state", so the engine has to use
        // the upper-case name.
        engine.OpenForWriting("PIPE:STATE");
    }

    PipeIO::Pipe reader = PipeIO::InvalidPipe();
    PipeIO::Pipe writer = PipeIO::InvalidPipe();
    EngineEnd engine;
    std::string spill; // lines of the view reader that do not lie whole in the buffer
};

// The part after the slash stays in the echo and in the record's name but is not part of the
// FIFO's file name, which is plain STATE in the pipe directory.
TEST_F(PipeIOTest, OpenEchoesTheUpperCasePathAndOpensThatPipe) {
    int32_t result = 1;
    testing::internal::CaptureStdout();
    reader = PipeIO::OpenPipe("state/8192", false, result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PIPE:STATE/8192\n");
    ASSERT_EQ(result, 0);
    ASSERT_NE(reader, PipeIO::InvalidPipe());
    EXPECT_STREQ(reader->Name, "PIPE:STATE/8192");
    EXPECT_EQ(reader->ReadMode, 1);
    EXPECT_EQ(reader->NeedRead, 1);
    struct stat info {};
    ASSERT_EQ(stat((dicebot_test::PipeDir() + "/STATE").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The two limits count differently. The echo holds the prefix plus 127 characters of the name, 132
// in all, while the 80 kept in the record include the five of "PIPE:". Cutting is not an error:
// the result is still 0.
TEST_F(PipeIOTest, OpenCutsTheNameAt127CharactersAndKeeps80InTheRecord) {
    const std::string name(200, 'q');
    int32_t result = 1;
    testing::internal::CaptureStdout();
    reader = PipeIO::OpenPipe(name.c_str(), false, result);
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, "PIPE:" + std::string(127, 'Q') + "\n");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(std::strlen(reader->Name), 80u);
}

// The names fail in different ways: a second slash, nothing at all, a directory reference, and a
// size that is not a number. Here `result` starts at 0, so the 1 must come from OpenPipe.
TEST_F(PipeIOTest, OpenFailuresGiveNullAndResultOne) {
    for (const char* name : {"a/b/c", "", "..", "x/notasize"}) {
        int32_t result = 0;
        testing::internal::CaptureStdout();
        PipeIO::Pipe pipe = PipeIO::OpenPipe(name, false, result);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(pipe, PipeIO::InvalidPipe()) << name;
        EXPECT_EQ(result, 1) << name;
    }
}

TEST_F(PipeIOTest, OnlyTheLineFeedEndsALine) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    engine.Write("a\r\nb\n\n\tlast line \n");
    // The old content shows that a read replaces the string instead of appending to it, which
    // matters most for the empty third line.
    std::string line = "old";
    for (const char* expected : {"a\r", "b", "", "\tlast line "}) {
        ASSERT_TRUE(PipeIO::ReadPipeLine(reader, line));
        EXPECT_EQ(line, expected);
    }
}

// Lines in the buffer are handed out where they lie, NUL bytes and all, as the growing
// string gets them; a line across a refill is gathered.
TEST_F(PipeIOTest, ViewsLieInTheBufferUnlessALineSpansARefill) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    // The explicit length is needed because a string built from a plain literal would stop at the
    // NUL byte.
    const std::string withNul("a\0b", 3);
    // Ten bytes more than the buffer holds, so this line cannot lie whole in it, wherever it
    // starts.
    const std::string longLine(PipeIO::BufSize + 10, 'z');
    engine.Write("first\n" + withNul + "\n\n" + longLine + "\nlast\n");
    const auto inBuffer = [this](std::string_view line) {
        return line.data() >= reader->Buf && line.data() < reader->Buf + PipeIO::BufSize;
    };
    std::string_view line;
    for (const std::string& expected : {std::string("first"), withNul, std::string()}) {
        ASSERT_TRUE(PipeIO::ReadPipeLineView(reader, spill, line));
        EXPECT_EQ(line, expected);
        // Holds for the empty line too: its view has no length but still points into the buffer.
        EXPECT_TRUE(inBuffer(line));
    }
    ASSERT_TRUE(PipeIO::ReadPipeLineView(reader, spill, line));
    EXPECT_EQ(line, longLine);
    // Equal addresses show that the view refers to `spill` itself and not to a copy, so it is good
    // only while `spill` is left unchanged.
    EXPECT_EQ(line.data(), spill.data());
    // A gathered line must not push later ones into `spill`. With a full first fill, 6 + 4 + 1 +
    // BufSize + 11 bytes come before "last", which puts it 22 bytes into the second fill.
    ASSERT_TRUE(PipeIO::ReadPipeLineView(reader, spill, line));
    EXPECT_EQ(line, "last");
    EXPECT_TRUE(inBuffer(line));
}

TEST_F(PipeIOTest, LongLinesArriveWholeAcrossRefills) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    std::string longLine;
    // Counting numbers instead of one repeated character make a lost, doubled or swapped piece
    // visible. At 3 * BufSize + 17 bytes or more, the line takes at least four fills.
    for (int i = 0; longLine.size() < 3 * PipeIO::BufSize + 17; ++i) {
        longLine += std::to_string(i) + ' ';
    }
    engine.Write(longLine + "\nnext\n");
    std::string line;
    ASSERT_TRUE(PipeIO::ReadPipeLine(reader, line));
    EXPECT_EQ(line, longLine);
    ASSERT_TRUE(PipeIO::ReadPipeLine(reader, line));
    EXPECT_EQ(line, "next");
}

TEST_F(PipeIOTest, LinesLongerThanAllBeforeKeepEveryPieceAcrossRefillEdges) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    using refill_edges::Kind;
    // The same edge cases run against all three readers: growing string, fixed array and view. The
    // last three callbacks expose the reader's fill count, position and need for a refill, so the
    // check can follow where the buffer stands.
    refill_edges::Check(PipeIO::BufSize,
                        {[this](const std::string& bytes) { engine.Write(bytes); },
                         [this](Kind kind, std::string& got) {
                             if (kind == Kind::Growing) return PipeIO::ReadPipeLine(reader, got);
                             if (kind == Kind::Fixed) {
                                 char room[4 * PipeIO::BufSize];
                                 const bool read = PipeIO::ReadPipeLine(reader, room, sizeof room);
                                 got = room;
                                 return read;
                             }
                             std::string_view line;
                             const bool read = PipeIO::ReadPipeLineView(reader, spill, line);
                             // The byte after the view is there too: the line feed or the
                             // terminator.
                             const char after = read ? line.data()[line.size()] : '\n';
                             // After a failed read `after` is simply a line feed, so the view is
                             // not touched and the failure shows only in the returned value.
                             EXPECT_TRUE(after == '\n' || after == '\0') << static_cast<int>(after);
                             got = line;
                             return read;
                         },
                         [this] { return static_cast<int32_t>(reader->ReadCnt); },
                         [this] { return static_cast<int32_t>(reader->BufPos); },
                         [this] { return reader->NeedRead == 1; }});
}

TEST_F(PipeIOTest, FixedArrayKeepsWhatFitsAndStaysInBounds) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    engine.Write("0123456789abcdef\nxy\n");
    char small[8];
    std::memset(small, '#', sizeof small);
    // A room of 5 takes four characters and the terminator. The rest of the line, "456789abcdef",
    // is dropped and not left for the next read, which therefore yields "xy".
    ASSERT_TRUE(PipeIO::ReadPipeLine(reader, small, 5));
    EXPECT_STREQ(small, "0123");
    EXPECT_EQ(small[5], '#'); // Nothing beyond the given room was touched.
    ASSERT_TRUE(PipeIO::ReadPipeLine(reader, small, 5));
    EXPECT_STREQ(small, "xy");
}

TEST_F(PipeIOTest, ReadPipeTakesSingleBytes) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    // No line feed is sent: single-byte reads do not wait for a whole line.
    engine.Write("ok");
    char byte = 0;
    ASSERT_TRUE(PipeIO::ReadPipe(reader, byte));
    EXPECT_EQ(byte, 'o');
    ASSERT_TRUE(PipeIO::ReadPipe(reader, byte));
    EXPECT_EQ(byte, 'k');
}

using PipeIODeathTest = PipeIOTest;

// EXPECT_EXIT runs its block in a child process, so the pipes opened there never reach this
// fixture. The engine's end stays open and silent, which makes this a true time-out and not an end
// of file. The pattern is matched against error output only, so the echoed path does not disturb
// it.
TEST_F(PipeIODeathTest, SilentPipeEndsTheProgramWithReadTimeout) {
    EXPECT_EXIT(
        {
            OpenStatePipe();
            std::string line;
            PipeIO::ReadPipeLine(reader, line);
        },
        testing::KilledBySignal(SIGABRT), "^PipeIO:read timeout\n");
}

// The bytes that did arrive are not handed out as a line; without the line feed the read still
// runs into the time-out.
TEST_F(PipeIODeathTest, SilenceInsideALineEndsTheProgramWithReadTimeout) {
    EXPECT_EXIT(
        {
            OpenStatePipe();
            engine.Write("half a li");
            std::string line;
            PipeIO::ReadPipeLine(reader, line);
        },
        testing::KilledBySignal(SIGABRT), "^PipeIO:read timeout\n");
}

// A line sent before the writer closed must still be delivered. If it is not, the child exits with
// 3, which does not match SIGABRT and fails the test. The second block covers a pipe closed before
// anything was sent, read by single byte.
TEST_F(PipeIODeathTest, ClosedWriterEndsTheProgramWithReadTimeoutInsteadOfSpinning) {
    EXPECT_EXIT(
        {
            OpenStatePipe();
            engine.Write("line\n");
            engine.Close();
            std::string line;
            if (!PipeIO::ReadPipeLine(reader, line) || line != "line") std::exit(3);
            PipeIO::ReadPipeLine(reader, line);
        },
        testing::KilledBySignal(SIGABRT), "^PipeIO:read timeout\n");
    EXPECT_EXIT(
        {
            OpenStatePipe();
            engine.Close();
            char byte;
            PipeIO::ReadPipe(reader, byte);
        },
        testing::KilledBySignal(SIGABRT), "^PipeIO:read timeout\n");
}

// The 0 in the pattern is the pipe's ReadMode, printed with no separator before the next message.
// OpenStatePipe comes first so that the write end finds a reader when it opens.
TEST_F(PipeIODeathTest, ReadingAWritePipeFails) {
    EXPECT_EXIT(
        {
            OpenStatePipe();
            int32_t result = 1;
            writer = PipeIO::OpenPipe("state", true, result);
            std::string line;
            PipeIO::ReadPipeLine(writer, line);
        },
        testing::KilledBySignal(SIGABRT), "^NOT ReadMode 0ReadPipeLine called on WriteMode pipe\n");
    EXPECT_EXIT(
        {
            OpenStatePipe();
            int32_t result = 1;
            writer = PipeIO::OpenPipe("state", true, result);
            char byte;
            PipeIO::ReadPipe(writer, byte);
        },
        testing::KilledBySignal(SIGABRT), "^NOT ReadMode 0ReadPipe called on WriteMode pipe\n");
}

TEST_F(PipeIODeathTest, OperationsOnANullPipeFail) {
    const PipeIO::Pipe none = PipeIO::InvalidPipe();
    const std::string report = dicebot_test::Report("PipeIO: no pipe");
    std::string line;
    char byte = 0;
    EXPECT_EXIT(PipeIO::ReadPipeLine(none, line), testing::KilledBySignal(SIGABRT), report);
    EXPECT_EXIT(PipeIO::ReadPipe(none, byte), testing::KilledBySignal(SIGABRT), report);
    EXPECT_EXIT(PipeIO::WriteStringPipe(none, "x"), testing::KilledBySignal(SIGABRT), report);
    EXPECT_EXIT(PipeIO::RevealPipeFH(none), testing::KilledBySignal(SIGABRT), report);
    // Runs in the test process itself, so an abort here would end the whole program.
    PipeIO::FlushPipe(none); // Draining and closing accept the null pipe.
}

TEST_F(PipeIOTest, BreakStopsALineReadAndEveryNonEmptyWrite) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    int32_t result = 1;
    writer = PipeIO::OpenPipe("state", true, result);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0);
    // Input is waiting before the break is set, so the failed read below is due to the break and
    // not to an empty pipe.
    engine.Write("waiting\n");
    platform::SetSignals(platform::BreakSignal);

    testing::internal::CaptureStderr();
    std::string line;
    EXPECT_FALSE(PipeIO::ReadPipeLine(reader, line));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ReadPipeLine: TstBreak true 0");

    // Lambdas without captures convert to plain function pointers, which gives the three
    // differently shaped writers one signature.
    struct Case {
        bool (*write)(PipeIO::Pipe);
        const char* report;
    };
    const Case cases[] = {
        {[](PipeIO::Pipe p) { return PipeIO::WriteStringPipe(p, "move"); },
         "WriteStringPipe: Write blocked or FAIL 0"},
        {[](PipeIO::Pipe p) { return PipeIO::WritePipe(p, 'x'); }, "WritePipe: iRes not 1 0ioerr "},
        {[](PipeIO::Pipe p) { return PipeIO::WriteBufferPipe(p, "abc", 3); },
         "WriteBufferPipe: Write blocked or FAIL 0IoErr "},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.write(writer));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; whatever follows the listed text is left unchecked.
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(c.report, 0), 0u) << c.report;
    }
    testing::internal::CaptureStderr();
    // The break is still set here: an empty string has nothing to write, so it succeeds without a
    // report.
    EXPECT_TRUE(PipeIO::WriteStringPipe(writer, ""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Writing to a FIFO that has lost its reader raises SIGPIPE, which by default ends the process;
// the test expects a false return and a report instead. The first write, read back whole, shows
// that the pipe worked until its reader closed.
TEST_F(PipeIOTest, WriteToAPipeWithoutReaderFailsWithAReport) {
    EngineEnd commandReader;
    commandReader.OpenForReading("PIPE:CMD");
    int32_t result = 1;
    testing::internal::CaptureStdout();
    writer = PipeIO::OpenPipe("cmd", true, result);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(PipeIO::WriteStringPipe(writer, "first\n"));
    EXPECT_EQ(commandReader.ReadWaiting(), "first\n");
    commandReader.Close();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PipeIO::WriteStringPipe(writer, "second\n"));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr().rfind("WriteStringPipe: Write blocked or FAIL", 0),
        0u);
}

TEST_F(PipeIOTest, FlushDiscardsWaitingInputAndCloseNullsThePipe) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    engine.Write("stale 1\nstale 2\n");
    // Makes sure the stale bytes have arrived before the flush; otherwise the flush could find
    // nothing to discard.
    ASSERT_EQ(platform::PipeService::WaitForChar(reader->FH, 100000) != 0, true);
    PipeIO::FlushPipe(reader);
    engine.Write("fresh\n");
    std::string line;
    ASSERT_TRUE(PipeIO::ReadPipeLine(reader, line));
    EXPECT_EQ(line, "fresh");

    PipeIO::ClosePipe(reader);
    EXPECT_EQ(reader, PipeIO::InvalidPipe());
    PipeIO::ClosePipe(reader); // A null pipe is accepted.
    EXPECT_EQ(reader, PipeIO::InvalidPipe());
}

// Serving passes ownership of the handle to the caller and nulls the pipe, so TearDown will not
// close it and the test must. The handle is revealed first because RevealPipeFH aborts on a null
// pipe.
TEST_F(PipeIOTest, ServePipeFHHandsOverAnOpenHandle) {
    testing::internal::CaptureStdout();
    OpenStatePipe();
    testing::internal::GetCapturedStdout();
    const int32_t revealed = PipeIO::RevealPipeFH(reader);
    const int32_t handle = PipeIO::ServePipeFH(reader);
    EXPECT_EQ(handle, revealed);
    EXPECT_EQ(reader, PipeIO::InvalidPipe());
    // Written after the handover, so the byte can arrive only if the handle was left open.
    engine.Write("z");
    char byte = 0;
    ASSERT_NE(platform::PipeService::WaitForChar(handle, 100000), 0);
    EXPECT_EQ(platform::PipeService::Read(handle, &byte, 1), 1);
    EXPECT_EQ(byte, 'z');
    EXPECT_TRUE(platform::PipeService::Close(handle));
}

} // namespace
