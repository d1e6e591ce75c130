/*
 * Keeps one atomic word of signal bits that threads and the interrupt handlers set, and lets a
 * thread block until a bit it wants appears. Setting bits also writes to an eventfd, which Wait
 * polls together with the descriptors the calling thread registered, so one blocking call serves
 * signals, descriptors and a periodic hook. Sources and the hook belong to the thread that
 * registered them and run only in that thread, from Wait or DeliverEvents. The install functions
 * must run before a break can arrive as a bit.
 */
#include "platform/TaskSignals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

std::atomic<SignalSet> TaskSignalsDetail::signals{0};

namespace {

using TaskSignalsDetail::signals;
std::atomic<SignalSet> allocated{BreakSignal}; // The break is never handed out.

// Wakes a blocked Wait; created on first use and kept for the program's life.
int WakeFd() {
    // Non-blocking, so that DrainWake's loop ends once the counter is zero and a write from the
    // signal handler cannot hang.
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

void Wake() {
    const uint64_t one = 1;
    const int fd = WakeFd();
    if (fd >= 0) {
        // A full counter already means "awake"; nothing else can go wrong here.
        [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
    }
}

void DrainWake() {
    uint64_t count;
    while (read(WakeFd(), &count, sizeof count) > 0) {
    }
}

// The signal that set the break last; written only by the handler.
std::atomic<int> breakSignalNumber{0};

// Runs in signal context, so it uses only atomics and a write. The number is stored before the bit
// is set, so that whoever sees the break finds its number. The write may change errno, which the
// interrupted code may be about to read.
void OnInterrupt(int number) {
    const int saved = errno;
    breakSignalNumber.store(number);
    SetSignals(BreakSignal);
    errno = saved;
}

struct Source {
    int id;
    int fd;
    std::thread::id owner;
    // Shared, so that the copies OwnSources makes keep a handler alive even when it removes its
    // own source while running.
    std::shared_ptr<const std::function<void()>> onReadable;
};

struct Hook {
    std::function<void()> run;
    int periodMs = -1;
    std::thread::id owner;
};

// Guards the source table and the hook; handlers and the hook run outside it.
std::mutex tableLock;
std::vector<Source> sources;
int nextSourceId = 1;
Hook waitHook;

// The calling thread's sources as they are now.
std::vector<Source> OwnSources() {
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard guard(tableLock);
    std::vector<Source> own;
    for (const Source& s : sources) {
        if (s.owner == self) own.push_back(s);
    }
    return own;
}

bool StillRegistered(int id) {
    std::lock_guard guard(tableLock);
    return std::any_of(sources.begin(), sources.end(),
                       [id](const Source& s) { return s.id == id; });
}

// Runs the handlers of the sources whose descriptors poll reported; a handler may
// remove other sources, whose handlers then no longer run.
void Dispatch(const std::vector<pollfd>& fds, size_t first, const std::vector<Source>& polled) {
    for (size_t i = first; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const Source& s = polled[i - first];
        // Looked up again for each source, because an earlier handler in this round may have
        // removed it. The lock is free again before the call, so a handler can add or remove
        // sources without deadlock.
        if (StillRegistered(s.id)) (*s.onReadable)();
    }
}

// The hook when the calling thread set it, else an empty function.
Hook OwnHook() {
    std::lock_guard guard(tableLock);
    if (!waitHook.run || waitHook.owner != std::this_thread::get_id()) return {};
    return waitHook;
}

} // namespace

void InstallBreakHandler() {
    WakeFd(); // Created here so that the handler never has to.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void InstallStopHandlers() {
    WakeFd();
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

int BreakSignalNumber() {
    return breakSignalNumber.load();
}

int BreakExitStatus() {
    const int number = breakSignalNumber.load();
    // For example, SIGTERM (15) gives 143; with no signal recorded, SIGINT (2) stands in and gives
    // 130.
    return 128 + (number != 0 ? number : SIGINT);
}

const char* BreakSignalName() {
    switch (breakSignalNumber.load()) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a break";
    }
}

int AllocSignal() {
    static constexpr int order[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15};
    SignalSet current = allocated.load();
    for (int bit : order) {
        const SignalSet mask = SignalSet{1} << bit;
        while (!(current & mask)) {
            // A failed exchange reloads `current`: the loop retries the same bit if it is still
            // free, or moves to the next if another thread took it. With 16 and 17 taken, the
            // result is 18.
            if (allocated.compare_exchange_weak(current, current | mask)) {
                // A bit left set by its previous user would otherwise end the new owner's first
                // Wait at once; FreeSignal does not clear it.
                ClearSignals(mask);
                return bit;
            }
        }
    }
    return -1;
}

void FreeSignal(int bit) {
    if (bit < 0 || bit > 31 || bit == BreakSignalBit) return;
    allocated.fetch_and(~(SignalSet{1} << bit));
}

SignalSet SetSignals(SignalSet bits) {
    // The bits go in before the wake-up, so that a thread it wakes finds them.
    const SignalSet old = signals.fetch_or(bits);
    Wake();
    return old;
}

SignalSet ClearSignals(SignalSet bits) {
    return signals.fetch_and(~bits);
}

int AddEventSource(int fd, std::function<void()> onReadable) {
    std::lock_guard guard(tableLock);
    sources.push_back({nextSourceId, fd, std::this_thread::get_id(),
                       std::make_shared<const std::function<void()>>(std::move(onReadable))});
    return nextSourceId++;
}

void RemoveEventSource(int id) {
    std::lock_guard guard(tableLock);
    std::erase_if(sources, [id](const Source& s) { return s.id == id; });
}

void DeliverEvents() {
    const std::vector<Source> polled = OwnSources();
    if (polled.empty()) return;
    std::vector<pollfd> fds;
    fds.reserve(polled.size());
    for (const Source& s : polled) fds.push_back({s.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 0) > 0) Dispatch(fds, 0, polled);
}

void SetWaitHook(std::function<void()> hook, int periodMs) {
    std::lock_guard guard(tableLock);
    waitHook.run = std::move(hook);
    waitHook.periodMs = waitHook.run ? periodMs : -1;
    waitHook.owner = std::this_thread::get_id();
}

// Returns the wanted bits that are set and leaves them set; the caller clears them. A negative
// time-out waits without limit, and 0 means the time ran out or polling failed.
SignalSet Wait(SignalSet wanted, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const Hook hook = OwnHook();
        if (hook.run) hook.run();
        if (const SignalSet got = signals.load() & wanted) return got;

        const std::vector<Source> polled = OwnSources();
        std::vector<pollfd> fds{{WakeFd(), POLLIN, 0}};
        for (const Source& s : polled) fds.push_back({s.fd, POLLIN, 0});

        // The slice to block: what is left of the time-out, at most the hook's period.
        std::chrono::nanoseconds slice = std::chrono::nanoseconds::max();
        if (timeoutMs >= 0) {
            slice = deadline - Clock::now();
            // With a time-out of 0 this returns before polling: the hook has run once, but no
            // source handler.
            if (slice.count() <= 0) return 0;
        }
        if (hook.run && hook.periodMs >= 0) {
            // With 250 ms left and a period of 100 ms this blocks for 100 ms, then the loop runs
            // the hook again. A negative period sets no limit.
            slice =
                std::min<std::chrono::nanoseconds>(slice, std::chrono::milliseconds(hook.periodMs));
        }
        timespec limit{};
        const bool bounded = slice != std::chrono::nanoseconds::max();
        if (bounded) {
            limit.tv_sec = static_cast<time_t>(slice.count() / 1000000000);
            limit.tv_nsec = static_cast<long>(slice.count() % 1000000000);
        }

        const int ready = ppoll(fds.data(), fds.size(), bounded ? &limit : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) return signals.load() & wanted;
        // An interrupted call or an elapsed slice goes back to the top, where the bits and the
        // deadline are checked again.
        if (ready <= 0) continue;
        // Drained before the bits are read again, so that a bit set after the drain leaves the
        // descriptor readable and the next ppoll returns at once.
        if (fds[0].revents & POLLIN) DrainWake();
        // Slot 0 is the wake descriptor, so the sources start at 1.
        Dispatch(fds, 1, polled);
    }
}

} // namespace platform
