#pragma once
// A small number of timers with integer handles over the platform's timer service, and
// the system clock. A timer is one reusable request with its own reply port and task
// signal; a paced loop opens one, then per step starts it with a deadline, does its
// work and waits for it, and closes it at the end. A timer has at most one request in
// flight. All operations belong to the thread that opened the timer.

#include "platform/TimerService.h"

#include <cstdint>

namespace AmigaTimer {

// 0 to 19, the index of a slot; NoTimer (all bits set) means no timer. Operations given
// a handle above 19 do nothing and return false, as do those that need an open timer
// when the slot is not open.
using TimerHandle = uint32_t;
constexpr TimerHandle NoTimer = 0xFFFFFFFFu;
constexpr uint32_t NumTimers = 20;

// A 64-bit E-clock count, high half first.
struct EClockVal {
    uint32_t hi;
    uint32_t lo;
};

// Start: every slot free, the cached E-clock frequency 0. End: every timer closed.
void Init();
void Term();

// Takes the lowest free slot and opens the service on `unit` for it (see TimerService.h
// for the units; 3 completes at an absolute system time as GetSysTime reads it). False
// with NoTimer when all slots are taken or the platform refuses.
bool OpenATimer(TimerHandle& handle, uint8_t unit);
// Closes the timer (a request in flight is aborted) and sets the handle to NoTimer.
// True, except for a handle above 19.
bool CloseATimer(TimerHandle& handle);
// Sends an add-time request and gives the number of the signal bit it will set.
bool StartATimer(TimerHandle handle, uint32_t seconds, uint32_t micros, uint32_t& signalBit);
// Waits until the timer's signal or one of `extraSignals` is set and gives the set
// received. When the timer's signal is among them its reply is taken off the port and
// the signal cleared; the extra signals are left set for their owners (so a break stays
// visible to TstBreak). A timer with no request in flight only waits for the extra
// signals, and returns at once with an empty set when there are none.
bool WaitATimer(TimerHandle handle, uint32_t extraSignals, uint32_t& received);
// Performs an add-time request synchronously; true when the platform reports no error.
bool SleepATimer(TimerHandle handle, uint32_t seconds, uint32_t micros);
// True when the timer's request has completed and has not been waited for.
bool TestATimer(TimerHandle handle);
// Aborts the request, waits for it to come back and clears the timer's signal.
bool AbortATimer(TimerHandle handle);

void GetSysTime(uint32_t& seconds, uint32_t& micros);
// The system time as days, hours, minutes and seconds.
void GetSysTOD(uint32_t& days, uint32_t& hours, uint32_t& minutes, uint32_t& seconds);
// The split GetSysTOD applies to a number of seconds.
void SecondsToTOD(uint32_t time, uint32_t& days, uint32_t& hours, uint32_t& minutes,
                  uint32_t& seconds);
void GetEClock(EClockVal& count);
// Read from the platform on the first call, then cached.
void GetEClockFreq(uint32_t& frequency);
// Four bytes from the kernel's random source.
bool GetEntropyATimer(TimerHandle handle, uint32_t& value);
// The slot's request and reply port, for callers that wait on them with other events.
bool RevealATimer(TimerHandle handle, platform::TimerRequest*& request, platform::TimerPort*& port);

} // namespace AmigaTimer
