/*
 * Drives a pool of twenty timer slots through its handle functions, against the platform's real
 * timers, clocks and signals. In the usual path OpenATimer fills in a handle, StartATimer launches
 * a request and reports a signal bit number, WaitATimer blocks and returns the signals that ended
 * the wait as a mask, and CloseATimer frees the slot and resets the handle. The slots and the
 * signal set are shared state that outlives a single test, so the fixture resets both before and
 * after. The plain tests near the end cover the clocks and the day split, which need no open
 * timer.
 */
#include "support/AmigaTimer.h"

#include "platform/TaskSignals.h"
#include "platform/TimerService.h"
#include "support/Assertions.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>

using namespace AmigaTimer;
using namespace std::chrono_literals;

namespace {

// The variable exists only for its initialiser, which puts the environment entry in place before a
// test body here runs. The final 1 overwrites a value that is already set, and the comma
// expression discards setenv's result.
[[maybe_unused]] const bool answered = (setenv("VANTOR_ANSWERS", "Ok", 1), true);

// StartATimer reports a bit number while WaitATimer reports a mask; this bridges the two, so bit 3
// becomes 8. The 1 is widened to SignalSet first so that the shift happens in that type.
constexpr platform::SignalSet Bit(uint32_t bit) {
    return platform::SignalSet{1} << bit;
}

// Every test starts with all slots free and no signal set, and closes what it opened.
class TimerTest : public testing::Test {
  protected:
    void SetUp() override {
        Init();
        platform::ClearSignals(~platform::SignalSet{0});
    }
    // A failed ASSERT leaves the test body early, and several tests never close their timer, so
    // Term here is what ends requests still running for an hour.
    void TearDown() override {
        Term();
        platform::ClearSignals(~platform::SignalSet{0});
    }

    // A system time `offsetMs` from now (negative for the past).
    static void SysTimeIn(int64_t offsetMs, uint32_t& seconds, uint32_t& micros) {
        GetSysTime(seconds, micros);
        // Signed 64-bit arithmetic lets a negative offset borrow from the seconds: 100 s and 500
        // us with an offset of -1 ms gives 99999500 us, which splits into 99 s and 999500 us.
        int64_t total = int64_t{seconds} * 1000000 + micros + offsetMs * 1000;
        seconds = static_cast<uint32_t>(total / 1000000);
        micros = static_cast<uint32_t>(total % 1000000);
    }
    static uint64_t SysMicros() {
        uint32_t s, us;
        GetSysTime(s, us);
        // Widened before multiplying, since the product would overflow 32 bits beyond 4294
        // seconds.
        return uint64_t{s} * 1000000 + us;
    }
};

TEST_F(TimerTest, TwentyOpenAndTheTwentyFirstIsRefused) {
    std::set<uint32_t> bits;
    // Slots are handed out from the lowest upwards, so the handle equals the loop count.
    for (TimerHandle expected = 0; expected < 20; ++expected) {
        TimerHandle h = 1234;
        ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil)) << expected;
        EXPECT_EQ(h, expected);
        uint32_t bit = 99;
        // On this unit the time is an absolute deadline, and 0/0 is long past, so the request
        // completes without a real delay.
        ASSERT_TRUE(StartATimer(h, 0, 0, bit));
        bits.insert(bit);
    }
    EXPECT_EQ(bits.size(), 20u) << "each timer has a signal of its own";
    EXPECT_EQ(bits.count(platform::BreakSignalBit), 0u);
    TimerHandle extra = 1234;
    EXPECT_FALSE(OpenATimer(extra, platform::UnitWaitUntil));
    // A refused open still writes the handle: the 1234 must be replaced by NoTimer.
    EXPECT_EQ(extra, NoTimer);

    // Every one of them completes and is told apart by its own signal.
    for (TimerHandle h = 0; h < 20; ++h) {
        uint32_t received = 0;
        ASSERT_TRUE(WaitATimer(h, 0, received));
        EXPECT_NE(received, 0u);
    }
}

// With slot 0 freed and slot 1 still open, the next open must take 0 and not move on to 2. The
// slot may come back with a different unit than it had before.
TEST_F(TimerTest, AClosedHandleIsReusedFirst) {
    TimerHandle a = NoTimer, b = NoTimer, c = NoTimer;
    ASSERT_TRUE(OpenATimer(a, platform::UnitMicroHz));
    ASSERT_TRUE(OpenATimer(b, platform::UnitVBlank));
    EXPECT_EQ(b, 1u);
    EXPECT_TRUE(CloseATimer(a));
    EXPECT_EQ(a, NoTimer);
    ASSERT_TRUE(OpenATimer(c, platform::UnitWaitUntil));
    EXPECT_EQ(c, 0u);
}

TEST_F(TimerTest, InvalidOrClosedHandlesDoNothing) {
    TimerHandle none = NoTimer;
    EXPECT_FALSE(CloseATimer(none));
    EXPECT_EQ(none, NoTimer);
    // 20 is one past the last slot. Such a handle is refused and left as it was, whereas an index
    // in range is accepted and reset to NoTimer even if its slot is free.
    TimerHandle twenty = 20;
    EXPECT_FALSE(CloseATimer(twenty));
    EXPECT_EQ(twenty, 20u);

    TimerHandle closed = 3; // A slot never opened.
    EXPECT_TRUE(CloseATimer(closed)) << "a valid handle closes even when free";
    EXPECT_EQ(closed, NoTimer);

    uint32_t out = 77;
    platform::TimerRequest* request = nullptr;
    platform::TimerPort* port = nullptr;
    // One handle in range but free, one out of range, and NoTimer. The outputs are checked after
    // the loop because a refused call must not write to them.
    for (TimerHandle h : {TimerHandle{3}, TimerHandle{20}, NoTimer}) {
        EXPECT_FALSE(StartATimer(h, 0, 0, out));
        EXPECT_FALSE(WaitATimer(h, 0, out));
        EXPECT_FALSE(SleepATimer(h, 0, 0));
        EXPECT_FALSE(TestATimer(h));
        EXPECT_FALSE(AbortATimer(h));
        EXPECT_FALSE(GetEntropyATimer(h, out));
        EXPECT_FALSE(RevealATimer(h, request, port));
    }
    EXPECT_EQ(out, 77u);
    EXPECT_EQ(request, nullptr);
    EXPECT_EQ(port, nullptr);
}

TEST_F(TimerTest, OpenFailsCleanlyWhenThePlatformRefuses) {
    platform::SetTimerFault(platform::TimerFault::OpenService);
    TimerHandle h = 5;
    EXPECT_FALSE(OpenATimer(h, platform::UnitWaitUntil));
    EXPECT_EQ(h, NoTimer);
    // The fault has to be lifted first, so that the next refusal can come only from the unit
    // number.
    platform::SetTimerFault(platform::TimerFault::None);
    EXPECT_FALSE(OpenATimer(h, 9)) << "no such unit";
    EXPECT_EQ(h, NoTimer);
    // Nothing was left behind: all twenty slots are still free.
    for (TimerHandle expected = 0; expected < 20; ++expected) {
        ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
        EXPECT_EQ(h, expected);
    }
}

TEST_F(TimerTest, DeadlineInThePastReturnsAtOnce) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil));
    uint32_t s, us, bit = 0, received = 0;
    for (int64_t offsetMs : {-10000, -1}) {
        SysTimeIn(offsetMs, s, us);
        ASSERT_TRUE(StartATimer(h, s, us, bit));
        ASSERT_TRUE(WaitATimer(h, 0, received));
        EXPECT_EQ(received, Bit(bit));
        // WaitATimer consumes both, which is what lets the next round start the same handle
        // afresh.
        EXPECT_FALSE(TestATimer(h)) << "the wait took the reply and its signal";
    }
    // The very start of the clock is a deadline too (a zero setting must not disarm).
    ASSERT_TRUE(StartATimer(h, 0, 0, bit));
    ASSERT_TRUE(WaitATimer(h, 0, received));
    EXPECT_EQ(received, Bit(bit));
}

TEST_F(TimerTest, AbsoluteDeadlineIsNeverMetEarly) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil));
    uint32_t s, us, bit = 0, received = 0;
    for (int round = 0; round < 5; ++round) {
        SysTimeIn(15, s, us);
        ASSERT_TRUE(StartATimer(h, s, us, bit));
        ASSERT_TRUE(WaitATimer(h, 0, received));
        EXPECT_EQ(received, Bit(bit));
        // The deadline came from GetSysTime, so it is compared with that same clock. Only the
        // lower bound is checked, because scheduling may delay the wake-up by any amount.
        EXPECT_GE(SysMicros(), uint64_t{s} * 1000000 + us);
    }
}

TEST_F(TimerTest, RelativeUnitsWaitAtLeastTheirTime) {
    for (uint8_t unit : {platform::UnitMicroHz, platform::UnitVBlank}) {
        TimerHandle h = NoTimer;
        ASSERT_TRUE(OpenATimer(h, unit));
        // These units measure a span, so a monotonic clock is used, which a change of the system
        // time cannot disturb.
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(SleepATimer(h, 0, 20000));
        EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms) << int{unit};
        EXPECT_FALSE(TestATimer(h)) << "a synchronous request leaves no signal behind";

        // Microseconds beyond a second carry into the seconds.
        const uint32_t micros = unit == platform::UnitMicroHz ? 1010000 : 10000;
        // For UnitMicroHz the request is 0 s and 1010000 us, which must last 1.01 s; the other
        // unit gets a plain 10 ms.
        uint32_t bit = 0, received = 0;
        start = std::chrono::steady_clock::now();
        ASSERT_TRUE(StartATimer(h, 0, micros, bit));
        ASSERT_TRUE(WaitATimer(h, 0, received));
        EXPECT_EQ(received, Bit(bit));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(micros))
            << int{unit};
        EXPECT_TRUE(SleepATimer(h, 0, 0));
        CloseATimer(h);
    }
}

TEST_F(TimerTest, EClockUnitsCountTicks) {
    uint32_t frequency = 0;
    GetEClockFreq(frequency);
    ASSERT_GT(frequency, 0u);

    TimerHandle relative = NoTimer, absolute = NoTimer;
    ASSERT_TRUE(OpenATimer(relative, platform::UnitEClock));
    ASSERT_TRUE(OpenATimer(absolute, platform::UnitWaitEClock));
    EClockVal before{}, after{};
    GetEClock(before);
    // For this unit the second number is a tick count, not microseconds. At 1000000 ticks per
    // second, a fiftieth would be 20000 ticks.
    EXPECT_TRUE(SleepATimer(relative, 0, frequency / 50)); // 20 ms worth of ticks.
    GetEClock(after);
    const auto count = [](EClockVal v) { return (uint64_t{v.hi} << 32) | v.lo; };
    EXPECT_GE(count(after) - count(before), frequency / 50);

    const uint64_t target = count(after) + frequency / 50;
    uint32_t bit = 0, received = 0;
    // An absolute E-clock deadline travels as the high and low 32-bit halves of the tick count, in
    // the places where other units take seconds and microseconds.
    ASSERT_TRUE(StartATimer(absolute, static_cast<uint32_t>(target >> 32),
                            static_cast<uint32_t>(target), bit));
    ASSERT_TRUE(WaitATimer(absolute, 0, received));
    EXPECT_EQ(received, Bit(bit));
    GetEClock(after);
    EXPECT_GE(count(after), target);
}

TEST_F(TimerTest, ExtraSignalAloneWakesTheWaitAndLeavesTheRequestInFlight) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil));
    const int extraBit = platform::AllocSignal();
    ASSERT_GE(extraBit, 0);
    const platform::SignalSet extra = Bit(static_cast<uint32_t>(extraBit));

    uint32_t s, us, bit = 0, received = 0;
    // A minute ahead, so that the timer cannot be what ends either of the waits below.
    SysTimeIn(60000, s, us);
    ASSERT_TRUE(StartATimer(h, s, us, bit));
    // The signal is raised from a second thread because this one is blocked in WaitATimer. The
    // delay gives the wait time to begin.
    std::thread setter([extra] {
        std::this_thread::sleep_for(20ms);
        platform::SetSignals(extra);
    });
    EXPECT_TRUE(WaitATimer(h, extra, received));
    setter.join();
    EXPECT_EQ(received, extra);
    // The timer's own signal is consumed by a wait, but an extra one stays set until the caller
    // clears it.
    EXPECT_EQ(platform::PeekSignals() & extra, extra) << "the extra signal is the caller's";
    EXPECT_FALSE(TestATimer(h));
    platform::TimerRequest* request = nullptr;
    platform::TimerPort* port = nullptr;
    // Reveals the request and port behind the handle, so the test can ask the platform directly
    // whether the request is still running.
    ASSERT_TRUE(RevealATimer(h, request, port));
    EXPECT_TRUE(platform::TimerRequestInFlight(request));
    EXPECT_EQ(platform::TimerPortSignalBit(port), static_cast<int>(bit));

    // The break can be waited for with the timer, and stays set for TstBreak.
    platform::ClearSignals(extra);
    // Must come before the raise: without a handler, SIGINT would end the test process.
    platform::InstallBreakHandler();
    std::thread interrupter([] {
        std::this_thread::sleep_for(20ms);
        std::raise(SIGINT);
    });
    EXPECT_TRUE(WaitATimer(h, platform::BreakSignal, received));
    interrupter.join();
    EXPECT_EQ(received, platform::BreakSignal);
    EXPECT_NE(platform::PeekSignals() & platform::BreakSignal, 0u);
    EXPECT_TRUE(platform::TimerRequestInFlight(request));

    // Both waits left the request running, so it is ended here. An abort must also leave no signal
    // behind, or a later TestATimer would report a completion that never happened.
    EXPECT_TRUE(AbortATimer(h));
    EXPECT_FALSE(platform::TimerRequestBusy(request));
    EXPECT_FALSE(TestATimer(h));
    platform::FreeSignal(extraBit);
}

// With no request running and no extra signal to wait for, nothing could ever wake the caller. The
// wait has to return at once, succeed, and overwrite the 99 with an empty mask.
TEST_F(TimerTest, WaitWithNothingInFlightDoesNotHang) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil));
    uint32_t received = 99;
    EXPECT_TRUE(WaitATimer(h, 0, received));
    EXPECT_EQ(received, 0u);
}

TEST_F(TimerTest, TestSeesACompletedRequestUntilItIsWaitedFor) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil));
    uint32_t s, us, bit = 0, received = 0;
    SysTimeIn(-1000, s, us);
    ASSERT_TRUE(StartATimer(h, s, us, bit));
    // The kernel completes an expired deadline promptly but not within the call.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    // Polls until the reply arrives; the ten-second limit turns a lost completion into a failed
    // check instead of an endless loop.
    while (!TestATimer(h) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(TestATimer(h));
    EXPECT_TRUE(TestATimer(h)) << "testing does not consume the signal";
    ASSERT_TRUE(WaitATimer(h, 0, received));
    EXPECT_EQ(received, Bit(bit));
    EXPECT_FALSE(TestATimer(h));
}

TEST_F(TimerTest, AbortAndCloseWhileInFlight) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
    uint32_t bit = 0, received = 0;
    // An hour on a relative unit, so the request is certainly still running when it is aborted.
    ASSERT_TRUE(StartATimer(h, 3600, 0, bit));
    EXPECT_TRUE(AbortATimer(h));
    EXPECT_FALSE(TestATimer(h));
    EXPECT_TRUE(AbortATimer(h)) << "aborting an idle timer is harmless";

    // The timer is usable again after the abort.
    ASSERT_TRUE(StartATimer(h, 0, 1000, bit));
    ASSERT_TRUE(WaitATimer(h, 0, received));
    EXPECT_EQ(received, Bit(bit));

    ASSERT_TRUE(StartATimer(h, 3600, 0, bit));
    EXPECT_TRUE(CloseATimer(h));
    EXPECT_EQ(h, NoTimer);
    // Closing a running timer must not leave its bit set, since the signal set lives on after the
    // slot is freed.
    EXPECT_EQ(platform::PeekSignals() & Bit(bit), 0u);
    ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
    EXPECT_EQ(h, 0u);
}

// Starts the same handle twice with no wait in between. If the first deadline, an hour away, were
// still in force, the wait would block for that long; it returns because the second start, 1 ms in
// the past, took its place.
TEST_F(TimerTest, RestartingAStartedTimerReplacesItsDeadline) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitWaitUntil));
    uint32_t s, us, bit = 0, received = 0;
    SysTimeIn(int64_t{3600} * 1000, s, us);
    ASSERT_TRUE(StartATimer(h, s, us, bit));
    SysTimeIn(-1, s, us);
    ASSERT_TRUE(StartATimer(h, s, us, bit));
    ASSERT_TRUE(WaitATimer(h, 0, received));
    EXPECT_EQ(received, Bit(bit));
}

TEST_F(TimerTest, AForeignReplyOnThePortIsABug) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
    platform::TimerRequest* own = nullptr;
    platform::TimerPort* port = nullptr;
    ASSERT_TRUE(RevealATimer(h, own, port));
    // A second request on the timer's own port replies there too, and so raises the same signal.
    // It is due at once while the timer's own runs for an hour, so the foreign reply is the one
    // WaitATimer finds.
    platform::TimerRequest* foreign = platform::CreateTimerRequest(port);
    ASSERT_EQ(platform::OpenTimerService(platform::UnitVBlank, foreign), 0);
    platform::SendTimerRequest(foreign, {0, 0});
    uint32_t bit = 0, received = 0;
    ASSERT_TRUE(StartATimer(h, 3600, 0, bit));

    // Capturing has to begin before the throwing call, as the message is written to stderr on the
    // way out.
    testing::internal::CaptureStderr();
    EXPECT_THROW(WaitATimer(h, 0, received), Assertions::AssertException);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("BUG IN WaitATimer"), std::string::npos);
    // Created by the test, so deleted by the test, before TearDown closes the timer whose port it
    // uses.
    platform::DeleteTimerRequest(foreign);
}

TEST_F(TimerTest, TermClosesEveryTimer) {
    TimerHandle h = NoTimer;
    uint32_t bit = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
        ASSERT_TRUE(StartATimer(h, 3600, 0, bit));
    }
    // TearDown calls Term again, so it must also cope with having nothing left to close.
    Term();
    for (TimerHandle closed = 0; closed < 3; ++closed) EXPECT_FALSE(TestATimer(closed));
    for (TimerHandle expected = 0; expected < 20; ++expected) {
        ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
        EXPECT_EQ(h, expected);
    }
}

TEST(AmigaTimer, TimeOfDaySplitsSeconds) {
    struct Case {
        uint32_t time, days, hours, minutes, seconds;
    };
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. The largest 32-bit value leaves 23295 s
    // after 49710 days, which is 6 h, 28 min and 15 s.
    const Case cases[] = {
        {90061, 1, 1, 1, 1},
        {0, 0, 0, 0, 0},
        {86399, 0, 23, 59, 59},
        {86400, 1, 0, 0, 0},
        {0xFFFFFFFFu, 49710, 6, 28, 15},
    };
    for (const Case& c : cases) {
        uint32_t d = 99, h = 99, m = 99, s = 99;
        SecondsToTOD(c.time, d, h, m, s);
        EXPECT_EQ(d, c.days) << c.time;
        EXPECT_EQ(h, c.hours) << c.time;
        EXPECT_EQ(m, c.minutes) << c.time;
        EXPECT_EQ(s, c.seconds) << c.time;
    }
}

TEST(AmigaTimer, SystemTimeIsTheWallClock) {
    uint32_t s = 0, us = 0;
    GetSysTime(s, us);
    const time_t now = std::time(nullptr);
    // Checked in both directions, as the two clock reads may fall on either side of a second. The
    // casts to signed 64 bits keep a negative difference from wrapping.
    EXPECT_LE(static_cast<int64_t>(s) - static_cast<int64_t>(now), 1);
    EXPECT_LE(static_cast<int64_t>(now) - static_cast<int64_t>(s), 1);
    EXPECT_LT(us, 1000000u);

    uint32_t d, h, m, sec;
    GetSysTOD(d, h, m, sec);
    EXPECT_LT(h, 24u);
    EXPECT_LT(m, 60u);
    EXPECT_LT(sec, 60u);
    const auto days = now / 86400; // whole days
    // The day may change between the two reads, hence the tolerance of one.
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>(days), 1.0);
}

TEST(AmigaTimer, EClockRunsForwardsAndItsFrequencyIsCached) {
    // This test does not use the fixture, so it has to call Init itself.
    Init();
    uint32_t first = 0, second = 0;
    GetEClockFreq(first);
    GetEClockFreq(second);
    EXPECT_GT(first, 0u);
    EXPECT_EQ(first, second);
    EClockVal a{}, b{};
    GetEClock(a);
    std::this_thread::sleep_for(2ms);
    GetEClock(b);
    const uint64_t ca = (uint64_t{a.hi} << 32) | a.lo;
    const uint64_t cb = (uint64_t{b.hi} << 32) | b.lo;
    // A five-hundredth of the ticks per second is 2 ms, the length of the sleep; a longer sleep
    // only raises the count.
    EXPECT_GE(cb - ca, uint64_t{first} / 500) << "at least 2 ms of ticks";
}

TEST_F(TimerTest, EntropyComesFromTheKernel) {
    TimerHandle h = NoTimer;
    ASSERT_TRUE(OpenATimer(h, platform::UnitVBlank));
    std::set<uint32_t> values;
    for (int i = 0; i < 8; ++i) {
        uint32_t v = 0;
        ASSERT_TRUE(GetEntropyATimer(h, v));
        values.insert(v);
    }
    // Two random values may happen to agree, so only a run of eight identical ones counts as
    // failure.
    EXPECT_GT(values.size(), 1u);
}

} // namespace
