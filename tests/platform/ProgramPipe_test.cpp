/*
 * Runs small shell commands as helper programs and checks what they receive and how they end.
 * Start returns a helper, or null with a message in error; Write feeds its input, and Finish
 * returns its exit status. Stop is the way out for a helper that would not end by itself.
 */
#include "platform/ProgramPipe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::FindProgram;
using platform::ProgramPipe;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramPipe, FindsProgramsInThePath) {
    EXPECT_EQ(FindProgram("sh").empty(), false);
    EXPECT_EQ(FindProgram("/bin/sh"), "/bin/sh");
    EXPECT_EQ(FindProgram("no-such-program-anywhere"), "");
    EXPECT_EQ(FindProgram("/no/such/program"), "");
    EXPECT_EQ(FindProgram(""), "");
}

TEST(ProgramPipe, TheHelperGetsEveryByteAndItsStatusComesBack) {
    const TempDir dir("vantor-programpipe");
    const std::string out = dir.File("out");
    std::string error;
    // The shell reaches "exit 3" only after cat has seen the end of its input, so the status also
    // shows that Finish closed the pipe.
    auto helper = ProgramPipe::Start({"/bin/sh", "-c", "cat >'" + out + "'; exit 3"}, error);
    ASSERT_NE(helper, nullptr) << error;
    // More than a pipe's buffer, so that writes wait for the helper.
    std::string data;
    // These lines come to 208890 bytes.
    for (int i = 0; i < 20000; ++i) data += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(helper->Write(data.data(), data.size(), error)) << error;
    EXPECT_EQ(helper->Finish(), 3);
    EXPECT_EQ(ReadAll(out), data);
}

TEST(ProgramPipe, AHelperThatEndsEarlyFailsTheWriteNotTheProgram) {
    std::string error;
    auto helper = ProgramPipe::Start({"/bin/sh", "-c", "exit 0"}, error);
    ASSERT_NE(helper, nullptr) << error;
    // One block of 1 MiB exceeds a usual pipe buffer, so it cannot simply be parked there once the
    // helper is gone.
    const std::string block(1 << 20, 'x');
    bool written = true;
    for (int i = 0; i < 8 && written; ++i)
        written = helper->Write(block.data(), block.size(), error);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("ended before it took all its input"), std::string::npos) << error;
    EXPECT_EQ(helper->Finish(), 0);
}

TEST(ProgramPipe, StopEndsAHelperThatWaitsForever) {
    std::string error;
    // With exec, sleep replaces the shell, so the signal reaches sleep itself and leaves no child
    // behind.
    auto helper = ProgramPipe::Start({"/bin/sh", "-c", "exec sleep 60"}, error);
    ASSERT_NE(helper, nullptr) << error;
    helper->Stop(); // Bounded: SIGTERM ends sleep at once.
    EXPECT_EQ(ProgramPipe::Start({"/no/such/program"}, error), nullptr);
    EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
}

} // namespace
