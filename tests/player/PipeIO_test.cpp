/*
 * Drives the line, byte and write calls of PipeIO over real FIFOs, with the test playing the
 * engine at the other end. The fixture opens the read pipe in and then the write handle engine;
 * tests send bytes through Send and take them back through Line, View or the PipeIO calls
 * themselves. Much of it is about the buffer state between calls (Buf, ReadCnt, BufPos, NeedRead)
 * and about reads that end early, by time-out or by break. The break flag and the open bound
 * outlast a test, so they are put back.
 */
#include "player/PipeIO.h"

#include "platform/PipeService.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/DynStr0.h"
#include "support/DynStr3Policies.h"
#include "tests/support/PipeDirTest.h"
#include "tests/support/RefillEdges.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace Service = platform::PipeService;

namespace {

// A read pipe opened through PipeIO and the engine's write end of the same FIFO.
class PipeIOTest : public PipeDirTest {
  protected:
    // The base class goes first because it makes the directory the FIFO is created in. The reader
    // is opened before the engine's end: a write open with nobody reading gives up after a bound,
    // as OpenFailuresGiveCode14AndNoPipe shows.
    void SetUp() override {
        PipeDirTest::SetUp();
        Break::ClrBreak();
        uint8_t res = 99;
        in = PipeIO::OpenPipe("state/8192", false, res);
        ASSERT_EQ(res, PipeIO::OpenOk);
        ASSERT_NE(in, nullptr);
        engine = Service::Open("PIPE:STATE", Service::ModeNewFile);
        ASSERT_NE(engine, 0);
    }
    // Tests may leave in null or engine 0 after giving up an end themselves; ClosePipe accepts
    // null, and the handle is checked here. The break is cleared because several tests end with it
    // set, and the directory goes last, once both ends are closed.
    void TearDown() override {
        PipeIO::ClosePipe(in);
        if (engine != 0) Service::Close(engine);
        Break::ClrBreak();
        PipeDirTest::TearDown();
    }
    // The bytes are written before the same thread reads them, so they have to fit in the FIFO. A
    // failed ASSERT leaves Send, not the calling test.
    void Send(const std::string& bytes) {
        ASSERT_EQ(Service::Write(engine, bytes.data(), static_cast<int32_t>(bytes.size())),
                  static_cast<int32_t>(bytes.size()));
    }
    std::string Line() {
        DynStr line;
        EXPECT_TRUE(PipeIO::dReadPipeLine(in, line));
        return std::string(line.view());
    }
    // A line read as a view; the byte after it must be the line feed or the spilled text's
    // terminator, which the state reader's scans stop at.
    std::string View() {
        std::string_view line;
        EXPECT_TRUE(PipeIO::ReadPipeLineView(in, spill, line));
        const char after = line.data()[line.size()];
        EXPECT_TRUE(after == '\n' || after == '\0') << static_cast<int>(after);
        return std::string(line);
    }
    // Holds a line that ReadPipeLineView had to gather. It belongs to the fixture so that a view
    // into it outlives the call.
    DynStr spill;
    PipeIO::Pipe in = nullptr;
    // 0 means no open handle; a test that closes the engine's end sets it, so that TearDown does
    // not close twice.
    int32_t engine = 0;
};

// The option stays in Name but not in the file name: state/8192 gives PIPE:STATE/8192 and a FIFO
// called STATE. A new pipe has Timeout -1, which waits without limit.
TEST_F(PipeIOTest, PathIsPrefixedAndUpperCased) {
    EXPECT_STREQ(in->Name, "PIPE:STATE/8192");
    EXPECT_TRUE(in->ReadMode);
    EXPECT_TRUE(in->NeedRead);
    EXPECT_EQ(in->Timeout, -1);
    struct stat st {};
    EXPECT_EQ(lstat((dir + "/STATE").c_str(), &st), 0);
}

// A carriage return is kept as text, and two line feeds in a row give an empty line. NeedRead
// turns true again when the last buffered line is handed out.
TEST_F(PipeIOTest, LinesSplitOnLineFeedsOnly) {
    Send("a\r\nb\n\nlast\n");
    EXPECT_EQ(Line(), "a\r");
    // The remaining lines came in the same refill and are handed out from the buffer.
    EXPECT_FALSE(in->NeedRead);
    EXPECT_EQ(Line(), "b");
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(Line(), "last");
    EXPECT_TRUE(in->NeedRead);
}

TEST_F(PipeIOTest, LongLineArrivesWholeAcrossRefills) {
    std::string longLine;
    for (int i = 0; i < 3 * PipeIO::BufSize; ++i) longLine += static_cast<char>('a' + i % 26);
    // The line alone fills three buffers, so it has to be joined from several refills; reading
    // next afterwards shows that nothing behind it was lost.
    Send(longLine + "\nnext\n");
    EXPECT_EQ(Line(), longLine);
    EXPECT_EQ(Line(), "next");
}

TEST_F(PipeIOTest, LinesLongerThanAllBeforeKeepEveryPieceAcrossRefillEdges) {
    using refill_edges::Kind;
    // Check gets callbacks to send bytes, to read a line by kind and to look at ReadCnt, BufPos
    // and NeedRead. Line and View do their own success check, so their branches return true; the
    // fixed array returns what ReadPipeLine reports.
    refill_edges::Check(PipeIO::BufSize, {[this](const std::string& bytes) { Send(bytes); },
                                          [this](Kind kind, std::string& line) {
                                              if (kind == Kind::Growing) {
                                                  line = Line();
                                                  return true;
                                              }
                                              if (kind == Kind::View) {
                                                  line = View();
                                                  return true;
                                              }
                                              char room[4 * PipeIO::BufSize];
                                              const bool read = PipeIO::ReadPipeLine(in, room);
                                              line = room;
                                              return read;
                                          },
                                          [this] { return static_cast<int32_t>(in->ReadCnt); },
                                          [this] { return static_cast<int32_t>(in->BufPos); },
                                          [this] { return static_cast<bool>(in->NeedRead); }});
}

TEST_F(PipeIOTest, FixedArrayKeepsWhatFits) {
    Send("abcdefgh\nxy\n");
    // Room for four characters and the terminator. The rest of the line, efgh, is dropped with it,
    // so the next read starts at xy.
    char small[5];
    EXPECT_TRUE(PipeIO::ReadPipeLine(in, small));
    EXPECT_STREQ(small, "abcd");
    char room[8];
    EXPECT_TRUE(PipeIO::ReadPipeLine(in, room));
    EXPECT_STREQ(room, "xy");
}

// Lines in the buffer are handed out where they lie; a line with NUL bytes is gathered
// without them, as dReadPipeLine reads it.
TEST_F(PipeIOTest, ViewsLieInTheBufferUnlessALineNeedsGathering) {
    // The length is given because construction from the literal alone would stop at the first NUL.
    const std::string withNul("a\0b\0\0c\0", 7);
    Send("first\n" + withNul + "\n\nlast\n");
    const auto inBuffer = [this](std::string_view line) {
        return line.data() >= in->Buf && line.data() < in->Buf + PipeIO::BufSize;
    };
    std::string_view line;
    ASSERT_TRUE(PipeIO::ReadPipeLineView(in, spill, line));
    EXPECT_EQ(line, "first");
    EXPECT_TRUE(inBuffer(line));
    ASSERT_TRUE(PipeIO::ReadPipeLineView(in, spill, line));
    EXPECT_EQ(line, "abc");
    // Dropping the NULs moves the letters together, which is done in storage outside the buffer.
    EXPECT_EQ(line.data(), spill.text.get());
    ASSERT_TRUE(PipeIO::ReadPipeLineView(in, spill, line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(inBuffer(line));
    EXPECT_EQ(View(), "last");
    EXPECT_TRUE(in->NeedRead);
    // A break stops the read as dReadPipeLine's does.
    Send("discarded\n");
    Break::SetBreak();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PipeIO::ReadPipeLineView(in, spill, line));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ReadToLF(): TstBreak true"),
              std::string::npos);
}

// A state message cut short ends in the time-out, whether the refill that finds nothing
// comes at the start of a line or within one.
TEST_F(PipeIOTest, ViewsTimeOutAsLinesDo) {
    PipeIO::SetReadTimeout(in, 20);
    std::string_view line;
    EXPECT_THROW(PipeIO::ReadPipeLineView(in, spill, line), PipeIO::PipeIOTimeOut);
    EXPECT_TRUE(PipeIO::ChkReadTimedout(in));
    Send("whole\nhalf");
    EXPECT_EQ(View(), "whole");
    // Here the refill within the line finds nothing, and the started line, half, is not returned
    // as if it were whole.
    EXPECT_THROW(PipeIO::ReadPipeLineView(in, spill, line), PipeIO::PipeIOTimeOut);
}

TEST_F(PipeIOTest, TimeOutRaisesTheExceptionOnceFlagged) {
    PipeIO::SetReadTimeout(in, 20);
    DynStr line;
    bool recognised = false;
    int32_t number = 0;
    try {
        PipeIO::dReadPipeLine(in, line);
    } catch (const PipeIO::PipeIOTimeOut& e) {
        // Both queries answer for the exception being handled, so they are asked inside the
        // handler and kept; after it they give false and -1.
        recognised = PipeIO::IsPipeIOException();
        number = PipeIO::PipeIOException();
        EXPECT_STREQ(e.what(), "PipeIOTimeOut");
    }
    EXPECT_TRUE(recognised);
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(PipeIO::IsPipeIOException());
    EXPECT_EQ(PipeIO::PipeIOException(), -1);
    EXPECT_TRUE(PipeIO::ChkReadTimedout(in));
    // Asking clears the flag, so the second call gives false.
    EXPECT_FALSE(PipeIO::ChkReadTimedout(in));
    // The pipe stays usable.
    Send("late\n");
    EXPECT_EQ(Line(), "late");
}

TEST_F(PipeIOTest, NegativeTimeOutWaitsWithoutLimit) {
    PipeIO::SetReadTimeout(in, -5);
    EXPECT_EQ(in->Timeout, -1);
    PipeIO::SetReadTimeout(in, 0);
    EXPECT_EQ(in->Timeout, 0);
}

TEST_F(PipeIOTest, EngineGoneMidLineEndsInTheTimeOut) {
    PipeIO::SetReadTimeout(in, 50);
    Send("half a li");
    Service::Close(engine);
    engine = 0;
    DynStr line;
    EXPECT_THROW(PipeIO::dReadPipeLine(in, line), PipeIO::PipeIOTimeOut);
}

TEST_F(PipeIOTest, EndOfDataWithoutTimeOutWaitsInsteadOfSpinning) {
    Service::Close(engine);
    engine = 0;
    // Without a time-out only the break ends the read; every retry reports the end of data.
    testing::internal::CaptureStderr();
    // The read blocks this thread, so the break has to come from another one. It is joined before
    // the captured output is checked.
    std::thread breaker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Break::SetBreak();
    });
    DynStr line;
    const bool whole = PipeIO::dReadPipeLine(in, line);
    breaker.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(whole);
    EXPECT_NE(err.find("ReadToLF(): TstBreak true"), std::string::npos);
    size_t reports = 0;
    for (size_t at = err.find("ReadBuffered: ReadCnt 0"); at != std::string::npos;
         at = err.find("ReadBuffered: ReadCnt 0", at + 1))
        ++reports;
    EXPECT_GE(reports, 1u);
    EXPECT_LT(reports, 100u); // A spinning retry would report thousands of times.
}

TEST_F(PipeIOTest, BreakStopsReadsAndWrites) {
    Send("discarded\n");
    Break::SetBreak();
    testing::internal::CaptureStderr();
    DynStr line;
    EXPECT_FALSE(PipeIO::dReadPipeLine(in, line));
    char byte = 0;
    EXPECT_FALSE(PipeIO::ReadPipe(in, byte));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ReadToLF(): TstBreak true"), std::string::npos);
    EXPECT_NE(err.find("ReadPipe: TstBreak true"), std::string::npos);
    // A stopped read leaves the buffer marked empty, so bytes from before the break are not handed
    // out from it later.
    EXPECT_TRUE(in->NeedRead);
    EXPECT_EQ(in->ReadCnt, 0);
}

TEST_F(PipeIOTest, SingleBytesBypassTheBuffer) {
    Send("xy\n");
    char byte = 0;
    EXPECT_TRUE(PipeIO::ReadPipe(in, byte));
    EXPECT_EQ(byte, 'x');
    EXPECT_EQ(Line(), "y");
}

TEST_F(PipeIOTest, ByteReadAtTheEndWaitsForTheTimeOut) {
    PipeIO::SetReadTimeout(in, 30);
    Send("z");
    Service::Close(engine);
    engine = 0;
    char byte = 0;
    EXPECT_TRUE(PipeIO::ReadPipe(in, byte));
    // After z the pipe is at its end of data, which is waited out like silence instead of
    // returning false.
    EXPECT_THROW(PipeIO::ReadPipe(in, byte), PipeIO::PipeIOTimeOut);
}

TEST_F(PipeIOTest, CloseDrainsWaitingInputAndNullsTheVariable) {
    Send("left over\n");
    PipeIO::Pipe again = PipeIO::InvalidPipe();
    PipeIO::ClosePipe(again); // A null pipe is accepted.
    EXPECT_EQ(again, nullptr);
    PipeIO::ClosePipe(in);
    EXPECT_EQ(in, nullptr);
    // The FIFO was drained: a new reader finds nothing.
    const int32_t reader = Service::Open("PIPE:STATE", Service::ModeOldFile);
    // The engine still holds the write end, which keeps unread bytes in the FIFO; left over would
    // show up here if ClosePipe had not drained it.
    EXPECT_EQ(Service::WaitForChar(reader, 0), 0);
    Service::Close(reader);
}

TEST_F(PipeIOTest, ServeHandsTheHandleOver) {
    // RevealPipeFH just looks at the handle. ServePipeFH gives it away and nulls the variable, so
    // the caller has to close it.
    const int32_t fh = PipeIO::RevealPipeFH(in);
    EXPECT_EQ(PipeIO::ServePipeFH(in), fh);
    EXPECT_EQ(in, nullptr);
    Send("still open\n");
    EXPECT_NE(Service::WaitForChar(fh, 100000), 0);
    EXPECT_TRUE(Service::Close(fh));
}

TEST_F(PipeIOTest, ReadingAWritePipeFailsItsAssertion) {
    const int32_t reader = Service::Open("PIPE:CMD", Service::ModeOldFile);
    uint8_t res = 99;
    PipeIO::Pipe out = PipeIO::OpenPipe("cmd", true, res);
    ASSERT_EQ(res, PipeIO::OpenOk);
    EXPECT_FALSE(out->ReadMode);
    DynStr line;
    char byte = 0;
    testing::internal::CaptureStderr();
    EXPECT_THROW(PipeIO::dReadPipeLine(out, line), Assertions::AssertException);
    EXPECT_THROW(PipeIO::ReadPipe(out, byte), Assertions::AssertException);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("xReadPipeLine() called on WriteMode pipe"), std::string::npos);
    EXPECT_NE(err.find("ReadPipe called on WriteMode pipe"), std::string::npos);
    PipeIO::ClosePipe(out);
    Service::Close(reader);
}

TEST_F(PipeIOTest, WritesAreWholeOrReported) {
    const int32_t reader = Service::Open("PIPE:CMD", Service::ModeOldFile);
    uint8_t res = 99;
    PipeIO::Pipe out = PipeIO::OpenPipe("Cmd", true, res);
    ASSERT_EQ(res, PipeIO::OpenOk);
    EXPECT_TRUE(PipeIO::WriteStringPipe(out, "0.00 "));
    EXPECT_TRUE(PipeIO::WritePipe(out, '\n'));
    const char block[] = {'a', 'b', 'c', 'd'};
    EXPECT_TRUE(PipeIO::WriteBufferPipe(out, block, 3));
    char buffer[16] = {};
    // 5 + 1 + 3 bytes, d being outside the count given for block. The zeroed buffer ends the
    // string.
    EXPECT_EQ(Service::Read(reader, buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "0.00 \nabc");

    // With the break set, nothing is written: a non-empty write fails, an empty one holds.
    Break::SetBreak();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PipeIO::WriteStringPipe(out, "x"));
    EXPECT_TRUE(PipeIO::WriteStringPipe(out, ""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("WriteStringPipe: Write blocked or FAIL"),
              std::string::npos);
    // Without this the failures below would come from the break, not from the closed reader.
    Break::ClrBreak();

    // A reader that is gone makes writes fail instead of ending the program.
    Service::Close(reader);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PipeIO::WritePipe(out, 'x'));
    EXPECT_FALSE(PipeIO::WriteStringPipe(out, "xyz"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WritePipe: iRes not 1"), std::string::npos);
    PipeIO::ClosePipe(out);
}

TEST_F(PipeIOTest, OpenFailuresGiveCode14AndNoPipe) {
    uint8_t res = 0;
    EXPECT_EQ(PipeIO::OpenPipe("", false, res), nullptr); // PIPE: with no name
    EXPECT_EQ(res, PipeIO::OpenFailed);
    res = 0;
    EXPECT_EQ(PipeIO::OpenPipe("/8192", false, res), nullptr);
    EXPECT_EQ(res, PipeIO::OpenFailed);
    // 81 characters with the prefix fit Name; 82 would not.
    res = 99;
    PipeIO::Pipe fits = PipeIO::OpenPipe(std::string(76, 'n'), false, res);
    EXPECT_EQ(res, PipeIO::OpenOk);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(std::string(fits->Name), "PIPE:" + std::string(76, 'N'));
    PipeIO::ClosePipe(fits);
    res = 0;
    EXPECT_EQ(PipeIO::OpenPipe(std::string(77, 'n'), false, res), nullptr);
    EXPECT_EQ(res, PipeIO::OpenFailed);
    // Nobody reads the command pipe: the write open gives up after the bound.
    Service::SetOpenBound(30);
    res = 0;
    EXPECT_EQ(PipeIO::OpenPipe("nobody", true, res), nullptr);
    EXPECT_EQ(res, PipeIO::OpenFailed);
    // The bound is shared by the whole program, so the short one must not stay for later tests.
    Service::SetOpenBound(3000);
}

} // namespace
