/*
 * Runs timer requests on timerfd descriptors and reports their completion through signal bits.
 * Opening a request creates its descriptor and registers it as an event source; sending arms it.
 * When it expires, the thread's Wait or DeliverEvents runs OnExpired, which queues the request at
 * its reply port and sets the port's signal. GetTimerReply or WaitTimerRequest then makes the
 * request idle again. Since an event source belongs to the thread that adds it, the thread that
 * opens a request must also do the waiting.
 */
#include "platform/TimerService.h"

#include "platform/TaskSignals.h"
#include "platform/TimeSpec.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <poll.h>
#include <sys/random.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Refers to requests without owning them. The list of users exists so that deleting the port can
// detach them.
struct TimerPort {
    int signalBit = -1;
    std::deque<TimerRequest*> replies;
    std::vector<TimerRequest*> users; // Requests that reply here.
};

struct TimerRequest {
    // InFlight lasts from sending until Reply, and Replied until the reply is collected or the
    // request is closed or sent again.
    enum class State { Idle, InFlight, Replied };

    TimerPort* replyPort = nullptr;
    bool open = false;
    uint32_t unit = 0;
    int fd = -1;
    int sourceId = 0;
    State state = State::Idle;
    int8_t error = 0;
};

namespace {

constexpr uint32_t NanosPerSecond = 1000000000;

TimerFault fault = TimerFault::None;

SignalSet PortMask(const TimerPort* port) {
    return SignalSet{1} << port->signalBit;
}

// Drops the request's reply, if any; the port's signal stays set only while replies
// wait there.
void RemoveReply(TimerRequest* request) {
    // Leaves the request's state alone; callers set it themselves. A request that is not queued is
    // simply not found.
    TimerPort* port = request->replyPort;
    if (port == nullptr) return;
    std::erase(port->replies, request);
    if (port->replies.empty()) ClearSignals(PortMask(port));
}

// The request is back: its reply goes to the port, whose signal is set.
void Reply(TimerRequest* request, int8_t error) {
    // The state changes even without a port, because WaitTimerRequest ends on the state and not on
    // the signal.
    request->error = error;
    request->state = TimerRequest::State::Replied;
    if (request->replyPort == nullptr) return;
    request->replyPort->replies.push_back(request);
    SetSignals(PortMask(request->replyPort));
}

void Disarm(TimerRequest* request) {
    const itimerspec off{};
    // A zero setting stops the timer, and the read takes any expiration already counted, so the
    // descriptor does not stay readable. The descriptor is non-blocking, so the read returns at
    // once when there is none.
    timerfd_settime(request->fd, 0, &off, nullptr);
    uint64_t expirations;
    [[maybe_unused]] ssize_t n = read(request->fd, &expirations, sizeof expirations);
}

// The request's descriptor became readable: its time has come.
void OnExpired(TimerRequest* request) {
    uint64_t expirations = 0;
    // A wake-up without an expiration fails the read and leaves the request in flight.
    if (read(request->fd, &expirations, sizeof expirations) != sizeof expirations) return;
    if (request->state == TimerRequest::State::InFlight) Reply(request, 0);
}

timespec FromNanos(uint64_t nanos) {
    return {static_cast<time_t>(nanos / NanosPerSecond), static_cast<long>(nanos % NanosPerSecond)};
}

// When the request of this unit with this time value is due, as a timerfd setting.
// A zero setting would disarm the descriptor, so the earliest setting is 1 ns.
void Arm(TimerRequest* request, TimeVal time) {
    itimerspec when{};
    int flags = 0;
    // The E-clock units take the two fields as the high and low halves of one 64-bit count:
    // Seconds 1 and Microseconds 0 mean 4294967296 ns, not one second.
    const uint64_t ticks = (uint64_t{time.Seconds} << 32) | time.Microseconds;
    switch (request->unit) {
    case UnitWaitUntil:
        flags = TFD_TIMER_ABSTIME;
        when.it_value =
            FromNanos(uint64_t{time.Seconds} * NanosPerSecond + uint64_t{time.Microseconds} * 1000);
        break;
    case UnitEClock: when.it_value = FromNanos(ticks); break;
    // The deadline is on the same monotonic clock that ReadEClock reads, so a reading plus an
    // offset can be used here.
    case UnitWaitEClock:
        flags = TFD_TIMER_ABSTIME;
        when.it_value = FromNanos(ticks);
        break;
    default:
        // The product needs 64 bits: 5 seconds are already 5000000000 ns, more than 32 bits hold.
        when.it_value =
            FromNanos(uint64_t{time.Seconds} * NanosPerSecond + uint64_t{time.Microseconds} * 1000);
        break;
    }
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    if (timerfd_settime(request->fd, flags, &when, nullptr) != 0) {
        // Only a setting out of the clock's range gets here; it cannot come due.
        Reply(request, TimerOpenFail);
    }
}

TimeVal GetSysTimeEntry() {
    return ReadSystemTime();
}
uint64_t ReadEClockEntry() {
    return ReadEClock();
}
uint32_t EClockFrequencyEntry() {
    return EClockFrequency();
}

constexpr TimerInterface theInterface{GetSysTimeEntry, ReadEClockEntry, EClockFrequencyEntry};

} // namespace

// Returns null when no signal bit is free.
TimerPort* CreateTimerPort() {
    const int bit = AllocSignal();
    if (bit < 0) return nullptr;
    TimerPort* port = new TimerPort;
    port->signalBit = bit;
    return port;
}

void DeleteTimerPort(TimerPort* port) {
    if (port == nullptr) return;
    // The requests outlive the port. One still in flight can finish, but its reply is then seen
    // only in its state.
    for (TimerRequest* user : port->users) user->replyPort = nullptr;
    ClearSignals(PortMask(port));
    // The signal is cleared first, while the bit still belongs to this port; once freed it may be
    // handed to another user.
    FreeSignal(port->signalBit);
    delete port;
}

int TimerPortSignalBit(const TimerPort* port) {
    return port != nullptr ? port->signalBit : -1;
}

// Replies come out in the order they arrived. The port's signal is left as it is, so one signal
// may stand for several replies: call this until it returns null.
TimerRequest* GetTimerReply(TimerPort* port) {
    if (port == nullptr || port->replies.empty()) return nullptr;
    TimerRequest* request = port->replies.front();
    port->replies.pop_front();
    request->state = TimerRequest::State::Idle;
    return request;
}

TimerRequest* CreateTimerRequest(TimerPort* replyPort) {
    TimerRequest* request = new TimerRequest;
    request->replyPort = replyPort;
    if (replyPort != nullptr) replyPort->users.push_back(request);
    return request;
}

void DeleteTimerRequest(TimerRequest* request) {
    if (request == nullptr) return;
    // Closing comes first because it still needs the port to withdraw a queued reply. The port
    // must then forget the request, or DeleteTimerPort would write to freed memory.
    CloseTimerService(request);
    if (request->replyPort != nullptr) std::erase(request->replyPort->users, request);
    delete request;
}

int8_t OpenTimerService(uint32_t unit, TimerRequest* request) {
    if (request == nullptr || request->open || unit > UnitWaitEClock) return TimerOpenFail;
    if (fault == TimerFault::OpenService) return TimerOpenFail;
    // Only UnitWaitUntil compares with the wall clock and so follows changes to it; the other
    // units are unaffected when the clock is set.
    const int fd = timerfd_create(unit == UnitWaitUntil ? CLOCK_REALTIME : CLOCK_MONOTONIC,
                                  TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return TimerOpenFail;
    request->fd = fd;
    request->unit = unit;
    request->open = true;
    request->state = TimerRequest::State::Idle;
    request->error = 0;
    // The handler holds the bare pointer, so the request must stay alive until CloseTimerService
    // removes the source.
    request->sourceId = AddEventSource(fd, [request] { OnExpired(request); });
    return 0;
}

void CloseTimerService(TimerRequest* request) {
    if (request == nullptr || !request->open) return;
    if (request->state == TimerRequest::State::InFlight) Disarm(request);
    RemoveReply(request);
    // The source goes before the descriptor is closed; otherwise a later Wait could poll a number
    // the system has given to another file.
    RemoveEventSource(request->sourceId);
    close(request->fd);
    request->fd = -1;
    request->sourceId = 0;
    request->open = false;
    request->state = TimerRequest::State::Idle;
}

void SendTimerRequest(TimerRequest* request, TimeVal time) {
    if (request == nullptr) return;
    if (!request->open) {
        Reply(request, TimerNotOpen);
        return;
    }
    // Sending again withdraws an uncollected reply, and arming replaces a running time, so the
    // request is not queued twice.
    RemoveReply(request);
    // Set before arming, because Arm may reply with an error at once and that state must not be
    // overwritten.
    request->state = TimerRequest::State::InFlight;
    request->error = 0;
    Arm(request, time);
}

int8_t DoTimerRequest(TimerRequest* request, TimeVal time) {
    if (request == nullptr) return TimerNotOpen;
    SendTimerRequest(request, time);
    return WaitTimerRequest(request);
}

// An aborted request still replies, with TimerAborted, so it has to be collected like any other.
void AbortTimerRequest(TimerRequest* request) {
    if (request == nullptr || request->state != TimerRequest::State::InFlight) return;
    Disarm(request);
    Reply(request, TimerAborted);
}

int8_t WaitTimerRequest(TimerRequest* request) {
    if (request == nullptr) return TimerNotOpen;
    TimerPort* port = request->replyPort;
    // Other requests may share the port and wake this wait, so the loop tests this request's state
    // instead of trusting the signal.
    while (request->state == TimerRequest::State::InFlight) {
        if (port == nullptr) {
            // Nobody gets a signal for this request: wait on its descriptor alone.
            pollfd fd{request->fd, POLLIN, 0};
            // An interrupted poll goes on to OnExpired, whose read finds nothing, and the loop
            // polls again.
            if (poll(&fd, 1, -1) < 0 && errno != EINTR) break;
            OnExpired(request);
            continue;
        }
        // A signal left over from other replies would end the wait at once; it is set
        // again below while replies wait on the port.
        ClearSignals(PortMask(port));
        Wait(PortMask(port));
    }
    // Takes the reply off the queue, so GetTimerReply does not hand out the same completion again.
    RemoveReply(request);
    if (request->state == TimerRequest::State::Replied) request->state = TimerRequest::State::Idle;
    if (port != nullptr && !port->replies.empty()) SetSignals(PortMask(port));
    return request->error;
}

bool TimerRequestInFlight(const TimerRequest* request) {
    return request != nullptr && request->state == TimerRequest::State::InFlight;
}

// Unlike TimerRequestInFlight, this also counts a request whose reply has not been collected.
bool TimerRequestBusy(const TimerRequest* request) {
    return request != nullptr && request->state != TimerRequest::State::Idle;
}

int8_t ReadEntropy(TimerRequest* request, void* buffer, uint32_t length, uint32_t& actual) {
    actual = 0;
    if (request == nullptr || !request->open) return TimerNotOpen;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (actual < length) {
        // The system may deliver fewer bytes than asked: after 256 of 1000, the next call asks for
        // 744 at offset 256. On failure actual tells how many bytes were filled.
        const ssize_t got = getrandom(bytes + actual, length - actual, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return TimerNoEntropy;
        }
        actual += static_cast<uint32_t>(got);
    }
    return 0;
}

TimeVal ReadSystemTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t micros = MicrosFromTimespec(now);
    return {static_cast<uint32_t>(micros / 1000000), static_cast<uint32_t>(micros % 1000000)};
}

uint64_t ReadEClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * NanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

uint32_t EClockFrequency() {
    return NanosPerSecond;
}

// The table is static, so there is nothing to release and the pointer stays valid after the
// request is closed.
const TimerInterface* ObtainTimerInterface(const TimerRequest* request) {
    if (request == nullptr || !request->open || fault == TimerFault::Interface) return nullptr;
    return &theInterface;
}

void ReleaseTimerInterface(const TimerInterface*) {}

void SetTimerFault(TimerFault f) {
    fault = f;
}

} // namespace platform
