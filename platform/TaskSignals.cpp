#include "platform/TaskSignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::atomic<SignalSet> signals{0};
std::atomic<SignalSet> allocated{0xFFFFu}; // Bits 0..15 belong to the system.

// Wakes a blocked Wait; created on first use and kept for the program's life.
int WakeFd() {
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

void OnInterrupt(int) {
    const int saved = errno;
    SetSignals(BreakSignal);
    errno = saved;
}

struct Source {
    int id;
    int fd;
    std::function<void()> onReadable;
};

std::mutex sourcesLock;
std::vector<Source> sources;
int nextSourceId = 1;
std::function<void()> waitHook;
int waitHookPeriodMs = -1;

} // namespace

void InstallBreakHandler() {
    WakeFd(); // Created here so that the handler never has to.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

int AllocSignal() {
    SignalSet current = allocated.load();
    for (int bit = 16; bit < 32; ++bit) {
        const SignalSet mask = SignalSet{1} << bit;
        while (!(current & mask)) {
            if (allocated.compare_exchange_weak(current, current | mask)) {
                ClearSignals(mask);
                return bit;
            }
        }
    }
    return -1;
}

void FreeSignal(int bit) {
    if (bit < 16 || bit > 31) return;
    allocated.fetch_and(~(SignalSet{1} << bit));
}

SignalSet SetSignals(SignalSet bits) {
    const SignalSet old = signals.fetch_or(bits);
    Wake();
    return old;
}

SignalSet ClearSignals(SignalSet bits) { return signals.fetch_and(~bits); }

SignalSet PeekSignals() { return signals.load(); }

int AddEventSource(int fd, std::function<void()> onReadable) {
    std::lock_guard guard(sourcesLock);
    sources.push_back({nextSourceId, fd, std::move(onReadable)});
    Wake();
    return nextSourceId++;
}

void RemoveEventSource(int id) {
    std::lock_guard guard(sourcesLock);
    std::erase_if(sources, [id](const Source& s) { return s.id == id; });
}

void SetWaitHook(std::function<void()> hook, int periodMs) {
    waitHook = std::move(hook);
    waitHookPeriodMs = waitHook ? periodMs : -1;
}

SignalSet Wait(SignalSet wanted, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (waitHook) waitHook();
        if (const SignalSet got = signals.load() & wanted) return got;

        std::vector<pollfd> fds{{WakeFd(), POLLIN, 0}};
        std::vector<Source> polled;
        {
            std::lock_guard guard(sourcesLock);
            polled = sources;
        }
        for (const Source& s : polled) fds.push_back({s.fd, POLLIN, 0});

        int sliceMs = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return 0;
            sliceMs = static_cast<int>(left.count());
        }
        if (waitHook && waitHookPeriodMs >= 0 && (sliceMs < 0 || sliceMs > waitHookPeriodMs))
            sliceMs = waitHookPeriodMs;

        const int ready = poll(fds.data(), fds.size(), sliceMs);
        if (ready < 0 && errno != EINTR) return signals.load() & wanted;
        if (ready <= 0) continue;
        if (fds[0].revents & POLLIN) DrainWake();
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) polled[i - 1].onReadable();
        }
    }
}

} // namespace platform
