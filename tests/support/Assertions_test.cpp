/*
 * Checks what a failed assertion does on the main thread, where it writes a line, shows a
 * requester and throws, and on another thread, which parks instead. Warnings show the requester
 * and return. SetUp gives the process a program name and resets the scripted answers before it
 * calls Assertions::Init.
 */
#include "support/Assertions.h"

#include "platform/Process.h"
#include "platform/Requester.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

class AssertionsTest : public testing::Test {
  protected:
    void SetUp() override {
        // Static, because the process keeps pointers into the vector after SetUp returns.
        static char name[] = "./bin/Idlebot";
        static char* argv[] = {name, nullptr};
        platform::SetArguments(1, argv);
        setenv("VANTOR_ANSWERS", "", 1);
        platform::ResetScriptedAnswers();
        Assertions::Init();
    }
};

TEST_F(AssertionsTest, MainThreadShowsTheRequesterAndThrows) {
    testing::internal::CaptureStderr();
    EXPECT_THROW(Assertions::Assert(false, "OpenATimer FAIL"), Assertions::AssertException);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Assertion Idlebot: OpenATimer FAIL\n[Assertion Idlebot] OpenATimer FAIL [Ok] -> Ok\n");
}

// A choice without an answer for every input: it compiles warning-free only because
// Fail does not come back.
int PenOf(int colour) {
    if (colour == 0) return 1;
    Assertions::Fail("no pen for the colour");
}

TEST_F(AssertionsTest, FailShowsTheAssertionRequesterAndThrows) {
    EXPECT_EQ(PenOf(0), 1);
    testing::internal::CaptureStderr();
    EXPECT_THROW(PenOf(3), Assertions::AssertException);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Assertion Idlebot: no pen for the colour\n"
              "[Assertion Idlebot] no pen for the colour [Ok] -> Ok\n");
}

TEST_F(AssertionsTest, WarningsCarryOn) {
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(Assertions::AssertWarn(false, "odd"));
    EXPECT_NO_THROW(Assertions::AssertWarn(true, "fine"));
    // Joining works here because a warning returns. The star in the title marks a thread other
    // than the main one.
    std::thread([] { Assertions::AssertWarn(false, "odder"); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Assert FAILED] odd [Ok] -> Ok\n[*Assert FAILED] odder [Ok] -> Ok\n");
}

TEST_F(AssertionsTest, OtherThreadsParkInsteadOfThrowing) {
    // The thread is detached because a parked one does not come back and join would hang. Waiting
    // for ParkedCount to reach 1 keeps the capture open until the thread has written its lines.
    testing::internal::CaptureStderr();
    // A throw on this thread would end the whole test program through std::terminate.
    std::thread([] { Assertions::Assert(false, "worker broke"); }).detach();
    while (Assertions::ParkedCount() < 1) std::this_thread::yield();
    EXPECT_TRUE(Assertions::IsMainTask());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*Assertion Idlebot: worker broke\n[*Assert FAILED] worker broke [Ok] -> Ok\n");
}

} // namespace
