#pragma once
// The program's task signals: 32 bits that can be set from anywhere (including a signal
// handler) and waited for together in one blocking call. Bit 12 is the break (Ctrl-C).
// Other services (timers, windows) turn their events into signals through event sources.

#include <atomic>
#include <cstdint>
#include <functional>

namespace platform {

using SignalSet = uint32_t;

constexpr int BreakSignalBit = 12;
constexpr SignalSet BreakSignal = SignalSet{1} << BreakSignalBit;

// Makes SIGINT set the break signal instead of ending the program. Idempotent.
void InstallBreakHandler();

// Makes SIGTERM and SIGHUP set the break signal as SIGINT does, for a program that cleans
// up at a break (a batch tool removing its partial output when `timeout` or a closing
// terminal stops it). Idempotent.
void InstallStopHandlers();

// The signal that set the break last (SIGINT, SIGTERM or SIGHUP), or 0 when none did;
// a break set by the program itself leaves it as it was.
int BreakSignalNumber();
// The shell's exit status for a program ended by that signal: 128 + its number (130 for
// Ctrl-C, 143 for SIGTERM, 129 for SIGHUP); 130 when no signal set the break.
int BreakExitStatus();
// The signal's name ("SIGTERM"), "a break" when no signal set the break.
const char* BreakSignalName();

// Hands out a free signal bit, or -1 when all are taken. Bits 16 to 31 go first, then
// the low bits; the break bit is never handed out. A bit is cleared when it is handed out.
int AllocSignal();
// Gives a bit back; the break bit and bits that were not handed out are left alone.
void FreeSignal(int bit);

// Set and clear return the set as it was before. Setting wakes a waiting Wait.
// SetSignals is async-signal-safe.
SignalSet SetSignals(SignalSet bits);
SignalSet ClearSignals(SignalSet bits);

namespace TaskSignalsDetail {
// The set itself. Only the functions of this module change it.
extern std::atomic<SignalSet> signals;
} // namespace TaskSignalsDetail

// One load, inline: the players' line readers look at the break before every line.
inline SignalSet PeekSignals() {
    return TaskSignalsDetail::signals.load();
}

// An event source: a descriptor that Wait polls for input, with a handler that runs when
// the descriptor is readable (it typically reads the descriptor and sets a signal).
// A source belongs to the thread that adds it: only that thread's Wait and
// DeliverEvents poll it, so its handler always runs on that thread. Returns an id for
// RemoveEventSource; a removed source's handler does not run again.
int AddEventSource(int fd, std::function<void()> onReadable);
void RemoveEventSource(int id);

// Runs, without blocking, the handlers of the calling thread's sources that are
// readable now, so that events that have already happened show up as signals.
void DeliverEvents();

// A hook that Wait runs before blocking and at least every `periodMs` while it blocks,
// so that a display layer can handle its window events during long waits. One hook at
// a time; it runs only in waits of the thread that set it. An empty function removes it.
void SetWaitHook(std::function<void()> hook, int periodMs);

// Blocks in the kernel until at least one signal of `wanted` is set; returns the
// wanted signals that are set, without clearing them. timeoutMs < 0 waits without
// limit; on time-out the result is 0.
SignalSet Wait(SignalSet wanted, int timeoutMs = -1);

} // namespace platform
