#pragma once
// Our stand-in for the platform's timer service. A timer request is opened on a unit and
// then sent asynchronously (it comes back on its reply port when its time has come,
// which sets the port's task signal) or performed synchronously. Built on timerfd
// descriptors that the task-signal wait polls as event sources, so a waiting program
// blocks in the kernel and wakes when a deadline passes.
//
// Units: 0 and 1 wait a relative time in seconds and microseconds; 3 completes when the
// system time (ReadSystemTime, CLOCK_REALTIME) reaches the given seconds and
// microseconds. The E-clock units take E-clock ticks instead, the seconds field holding
// the high 32 bits and the microseconds field the low 32 bits of the count: 2 waits that
// many ticks, 4 completes when the E-clock (ReadEClock, CLOCK_MONOTONIC in nanoseconds)
// reaches the count.
//
// Requests, ports and their replies belong to the thread that opens and waits for them.

#include <cstdint>

namespace platform {

struct TimeVal {
    uint32_t Seconds;
    uint32_t Microseconds;
};

constexpr uint32_t UnitMicroHz = 0;
constexpr uint32_t UnitVBlank = 1;
constexpr uint32_t UnitEClock = 2;
constexpr uint32_t UnitWaitUntil = 3;
constexpr uint32_t UnitWaitEClock = 4;

// Error codes of a request: 0 for none.
constexpr int8_t TimerOpenFail = -1;
constexpr int8_t TimerAborted = -2;
constexpr int8_t TimerNotOpen = -3;
constexpr int8_t TimerNoEntropy = -4;

struct TimerPort;
struct TimerRequest;

// A reply port with a signal bit of its own (AllocSignal); null when no bit is free.
TimerPort* CreateTimerPort();
// Frees the port and its signal bit. Requests still replying to it get no signal.
void DeleteTimerPort(TimerPort* port);
int TimerPortSignalBit(const TimerPort* port);
// Takes the oldest reply off the port; null when none is there.
TimerRequest* GetTimerReply(TimerPort* port);

// A request that replies to `replyPort` (which may be null for a request only used to
// open the service).
TimerRequest* CreateTimerRequest(TimerPort* replyPort);
// Closes the service on the request if still open, then frees it.
void DeleteTimerRequest(TimerRequest* request);

// Opens the service on `unit` (0 to 4) for the request; 0 or TimerOpenFail.
int8_t OpenTimerService(uint32_t unit, TimerRequest* request);
// Aborts a request still in flight, drops its reply and closes the service on it.
void CloseTimerService(TimerRequest* request);

// Sends an add-time request. A request that is still in flight or whose reply has not
// been taken is started again from scratch.
void SendTimerRequest(TimerRequest* request, TimeVal time);
// Performs an add-time request and waits for it; returns its error code.
int8_t DoTimerRequest(TimerRequest* request, TimeVal time);
// Ends a request in flight at once with the error TimerAborted; its reply is sent.
void AbortTimerRequest(TimerRequest* request);
// Waits until the request is back, takes its reply off the port (the port's signal is
// cleared when no other reply waits there) and returns its error code.
int8_t WaitTimerRequest(TimerRequest* request);
// True while the request is in flight (sent and not yet back).
bool TimerRequestInFlight(const TimerRequest* request);
// True while the request is in flight or its reply waits on the port.
bool TimerRequestBusy(const TimerRequest* request);

// Fills `buffer` with `length` bytes from the kernel's random source; returns the error
// code and the number of bytes delivered.
int8_t ReadEntropy(TimerRequest* request, void* buffer, uint32_t length, uint32_t& actual);

// The system time: CLOCK_REALTIME in seconds and microseconds.
TimeVal ReadSystemTime();
// The free-running E-clock counter and its frequency in ticks per second.
uint64_t ReadEClock();
uint32_t EClockFrequency();

// The service's functions, handed out to a request that has the service open.
struct TimerInterface {
    TimeVal (*GetSysTime)();
    uint64_t (*ReadEClock)();
    uint32_t (*ReadEClockFrequency)();
};
// Null when the request does not have the service open.
const TimerInterface* ObtainTimerInterface(const TimerRequest* request);
void ReleaseTimerInterface(const TimerInterface* interface);

// Makes the next service operations fail as if the platform refused them, so that the
// failure paths of the callers can be exercised. Reset with TimerFault::None.
enum class TimerFault { None, OpenService, Interface };
void SetTimerFault(TimerFault fault);

} // namespace platform
