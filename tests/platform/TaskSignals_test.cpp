/*
 * Tests a set of signal bits that a thread can set, clear and wait for, together with what can end
 * or accompany a wait: POSIX signals, event sources and a periodic hook. The set is shared between
 * threads, so a bit set on one wakes a wait on another, while event sources and the hook run only
 * on the thread that registered them. Bits outlive a test, which is why tests clear the set around
 * their checks. A source handler drains its descriptor and sets a bit, and that bit ends the wait.
 */
#include "platform/TaskSignals.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// An eventfd that tests make readable; a source handler reads it and sets a signal.
struct Event {
    Event() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Event() { close(fd); }
    void Fire() const {
        const uint64_t one = 1;
        EXPECT_EQ(write(fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    }
    // Reading resets the eventfd counter to zero, so the descriptor stops being readable; without
    // this the next poll would find it ready again. The result is ignored because a non-blocking
    // read of a zero counter just fails.
    void Consume() const {
        uint64_t n;
        [[maybe_unused]] ssize_t r = read(fd, &n, sizeof n);
    }
    int fd;
};

TEST(TaskSignals, AllocHandsOutHighBitsFirstAndNeverTheBreak) {
    std::vector<int> bits;
    for (int bit = AllocSignal(); bit >= 0; bit = AllocSignal()) bits.push_back(bit);
    ASSERT_EQ(bits.size(), 31u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bits[i], 16 + i);
    EXPECT_EQ(std::set<int>(bits.begin(), bits.end()).count(BreakSignalBit), 0u);
    EXPECT_EQ(std::set<int>(bits.begin(), bits.end()).size(), 31u);

    FreeSignal(BreakSignalBit); // Never handed out: nothing to give back.
    EXPECT_EQ(AllocSignal(), -1);
    // Bit 5 is set before it goes back. As the only free bit it must be handed out next, which
    // shows that its old state is gone.
    SetSignals(SignalSet{1} << 5);
    FreeSignal(5);
    EXPECT_EQ(AllocSignal(), 5);
    EXPECT_EQ(PeekSignals() & (SignalSet{1} << 5), 0u) << "a new bit starts cleared";
    for (int bit : bits) FreeSignal(bit);
    EXPECT_EQ(AllocSignal(), 16);
    FreeSignal(16);
}

TEST(TaskSignals, SetClearAndPeekReturnTheOldSet) {
    ClearSignals(~SignalSet{0});
    EXPECT_EQ(SetSignals(0x30000), 0u);
    EXPECT_EQ(SetSignals(0x10001), 0x30000u);
    EXPECT_EQ(PeekSignals(), 0x30001u);
    EXPECT_EQ(ClearSignals(0x20000), 0x30001u);
    EXPECT_EQ(PeekSignals(), 0x10001u);
    ClearSignals(~SignalSet{0});
}

TEST(TaskSignals, WaitReturnsTheWantedSetSignalsWithoutClearingThem) {
    ClearSignals(~SignalSet{0});
    SetSignals(0x50000);
    // Bits 16 and 18 are set and bits 16 and 19 are wanted, so only bit 16 (0x10000) comes back.
    EXPECT_EQ(Wait(0x10000 | 0x80000), 0x10000u);
    EXPECT_EQ(PeekSignals(), 0x50000u);
    ClearSignals(~SignalSet{0});
}

TEST(TaskSignals, WaitTimesOutWithNothingAndNotEarly) {
    ClearSignals(~SignalSet{0});
    const auto start = Clock::now();
    EXPECT_EQ(Wait(0x10000, 30), 0u);
    EXPECT_GE(Clock::now() - start, 30ms);
    EXPECT_EQ(Wait(0x10000, 0), 0u);
}

TEST(TaskSignals, AnotherThreadWakesAWaitWithoutLimit) {
    ClearSignals(~SignalSet{0});
    std::thread setter([] {
        std::this_thread::sleep_for(20ms);
        SetSignals(0x40000);
    });
    EXPECT_EQ(Wait(0x40000 | 0x20000), 0x40000u);
    setter.join();
    ClearSignals(~SignalSet{0});
}

TEST(TaskSignals, BreakFromSigintWakesAWait) {
    ClearSignals(~SignalSet{0});
    InstallBreakHandler();
    std::thread interrupter([] {
        std::this_thread::sleep_for(20ms);
        // raise runs the handler on this thread, so the waiting thread gets no interrupted system
        // call and the handler itself has to wake it.
        std::raise(SIGINT);
    });
    EXPECT_EQ(Wait(BreakSignal | 0x10000), BreakSignal);
    interrupter.join();
    ClearSignals(BreakSignal);
}

// SIGTERM and SIGHUP, once installed, set the break as SIGINT does, and the program can
// tell which one it was for its exit status.
TEST(TaskSignals, StopSignalsSetTheBreakAndNameThemselves) {
    InstallBreakHandler();
    InstallStopHandlers();
    struct Case {
        int signal;
        // 128 plus the signal number, the shell convention: SIGTERM is 15, so 143.
        int status;
        const char* name;
    };
    for (const Case c : {Case{SIGTERM, 143, "SIGTERM"}, Case{SIGHUP, 129, "SIGHUP"},
                         Case{SIGINT, 130, "SIGINT"}}) {
        ClearSignals(~SignalSet{0});
        std::raise(c.signal);
        EXPECT_EQ(PeekSignals() & BreakSignal, BreakSignal) << c.name;
        EXPECT_EQ(BreakSignalNumber(), c.signal);
        EXPECT_EQ(BreakExitStatus(), c.status);
        EXPECT_STREQ(BreakSignalName(), c.name);
    }
    ClearSignals(BreakSignal);
}

TEST(TaskSignals, SourceHandlersRunOnTheOwningThreadOnly) {
    ClearSignals(~SignalSet{0});
    Event event;
    std::atomic<std::thread::id> ranOn{};
    std::atomic<int> runs{0};
    const int id = AddEventSource(event.fd, [&] {
        event.Consume();
        ranOn = std::this_thread::get_id();
        ++runs;
        SetSignals(0x100000);
    });
    // The event stays pending through the other thread's wait, so the later wait on this thread
    // finds it ready.
    event.Fire();

    // Another thread's wait does not poll this thread's source.
    std::thread other([] { EXPECT_EQ(Wait(0x100000, 30), 0u); });
    other.join();
    EXPECT_EQ(runs.load(), 0);

    EXPECT_EQ(Wait(0x100000), 0x100000u);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());

    // A removed source is no longer polled.
    ClearSignals(0x100000);
    RemoveEventSource(id);
    // With the descriptor readable again, a source still registered would run its handler within
    // the 20 ms and raise the count to 2.
    event.Fire();
    EXPECT_EQ(Wait(0x100000, 20), 0u);
    EXPECT_EQ(runs.load(), 1);
}

TEST(TaskSignals, DeliverEventsRunsReadyHandlersWithoutBlocking) {
    ClearSignals(~SignalSet{0});
    Event ready, idle;
    int readyRuns = 0, idleRuns = 0;
    const int a = AddEventSource(ready.fd, [&] {
        ready.Consume();
        ++readyRuns;
        SetSignals(0x200000);
    });
    const int b = AddEventSource(idle.fd, [&] { ++idleRuns; });
    DeliverEvents();
    EXPECT_EQ(readyRuns + idleRuns, 0);
    ready.Fire();
    DeliverEvents();
    EXPECT_EQ(readyRuns, 1);
    EXPECT_EQ(idleRuns, 0);
    EXPECT_EQ(PeekSignals() & 0x200000, 0x200000u);
    // The handlers capture locals by reference and the events close their descriptors when the
    // test ends, so both sources must go first.
    RemoveEventSource(a);
    RemoveEventSource(b);
    ClearSignals(~SignalSet{0});
}

TEST(TaskSignals, WaitHookRunsWhileBlockedOnItsOwnThreadOnly) {
    ClearSignals(~SignalSet{0});
    std::atomic<int> runs{0};
    std::atomic<bool> wrongThread{false};
    const std::thread::id self = std::this_thread::get_id();
    SetWaitHook(
        [&] {
            ++runs;
            if (std::this_thread::get_id() != self) wrongThread = true;
        },
        5);
    // 40 ms covers eight periods of the hook, enough for a run caused by the wrong thread to show.
    std::thread other([] { Wait(0x10000, 40); });
    other.join();
    EXPECT_EQ(runs.load(), 0);

    EXPECT_EQ(Wait(0x10000, 200), 0u);
    // Generous: at least a handful of the forty periods.
    EXPECT_GE(runs.load(), 4);
    EXPECT_FALSE(wrongThread.load());

    // An empty function removes the hook, which must not outlive the locals it captures.
    SetWaitHook({}, 5);
    runs = 0;
    Wait(0x10000, 20);
    EXPECT_EQ(runs.load(), 0);
}

} // namespace
