/*
 * Checks how timerInterfaces obtains and releases the platform's timer functions, and that Init
 * halts the program when it cannot have them. A halt arrives as a platform::ProgramExit exception,
 * which the helpers turn into a status to compare. Failures are first injected with SetTimerFault,
 * then provoked for real in a child process.
 */
#include "support/timerInterfaces.h"

#include "platform/Process.h"
#include "platform/TimerService.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs during static initialisation, so the variable is set before any test starts.
[[maybe_unused]] const bool answered = (setenv("VANTOR_ANSWERS", "Ok", 1), true);

TEST(timerInterfaces, StartGivesTheServiceFunctionsAndEndReleasesThem) {
    EXPECT_EQ(timerInterfaces::ITimer(), nullptr);
    timerInterfaces::Init();
    const platform::TimerInterface* timer = timerInterfaces::ITimer();
    ASSERT_NE(timer, nullptr);
    const platform::TimeVal now = timer->GetSysTime();
    // The two clocks are read one after the other, so a second may turn over between them.
    EXPECT_LE(std::labs(static_cast<long>(now.Seconds) - static_cast<long>(std::time(nullptr))), 1);
    EXPECT_GT(timer->ReadEClockFrequency(), 0u);
    timerInterfaces::Term();
    EXPECT_EQ(timerInterfaces::ITimer(), nullptr);
    timerInterfaces::Term(); // A second end does nothing.
}

// Runs the start-up and returns the halt status (-1 when it did not halt) and what the
// requester wrote.
int StartAndCatchHalt(std::string& said) {
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        timerInterfaces::Init();
    } catch (const platform::ProgramExit& e) {
        status = e.status;
    }
    said = testing::internal::GetCapturedStderr();
    // Term follows a failed start as well, so each call leaves ITimer() null for the next.
    timerInterfaces::Term();
    return status;
}

TEST(timerInterfaces, HaltsWhenTheServiceOrItsInterfaceCannotBeHad) {
    std::string said;
    platform::SetTimerFault(platform::TimerFault::OpenService);
    EXPECT_EQ(StartAndCatchHalt(said), 1);
    EXPECT_NE(said.find("[timerInterfaces] Unable to open Device. Will HALT [Ok]"),
              std::string::npos)
        << said;

    platform::SetTimerFault(platform::TimerFault::Interface);
    EXPECT_EQ(StartAndCatchHalt(said), 1);
    EXPECT_NE(said.find("[timerInterfaces] Unable to open Interface. Will HALT [Ok]"),
              std::string::npos)
        << said;
    EXPECT_EQ(timerInterfaces::ITimer(), nullptr);
    // Leaves no fault set for tests that run later in this process.
    platform::SetTimerFault(platform::TimerFault::None);
}

// A real refusal: the process may open no more descriptors.
void StartWithoutDescriptors() {
    rlimit none{};
    // A limit of 3 allows just descriptors 0 to 2. The hard limit drops too, so this belongs in a
    // child process.
    none.rlim_cur = none.rlim_max = 3;
    setrlimit(RLIMIT_NOFILE, &none);
    try {
        timerInterfaces::Init();
    } catch (const platform::ProgramExit& e) {
        _exit(e.status);
    }
    // Status 0 means that Init returned, which fails the caller's check for 1.
    _exit(0);
}

TEST(timerInterfacesDeathTest, HaltsWhenNoDescriptorIsLeft) {
    EXPECT_EXIT(StartWithoutDescriptors(), testing::ExitedWithCode(1),
                "Unable to open Device. Will HALT");
}

} // namespace
