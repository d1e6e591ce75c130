#pragma once
// The replay viewer's main module: reads the arguments, owns the snapshot on screen and
// the replay clock, and drives the trace reader (through the snapshot index), the field
// renderer, the timer and the debug pause. With a display it also takes the keys, clicks
// and dropped files of the game window (ViewerKeys); without a key pressed the replay is
// paced exactly as it always was.

#include <cstdint>

namespace Vantorscope {

// The version text, kept in the program's data for the version command.
extern const char VersionText[];
inline constexpr char Template[] = "-InFile/A,-Pause/S,-Start/K,-Speed/K";

// Start: the pacing timer is opened ("OpenATimer FAIL"), the times are 0, the pause
// flags false, the input file name created. End: the timer and the trace file are closed.
void Init();
void Term();

// The main body: arguments, first frame, the paced frame loop (with the keys when there
// are any), the result, the final pause. Returns the exit status of a normal end.
int Run();

// An absolute deadline: the start time plus a snapshot time in milliseconds. False when
// the time is not a number, negative, or too large for the arithmetic (2^32 microseconds
// or more).
struct SysTime {
    uint32_t seconds;
    uint32_t micros;
};
bool Deadline(SysTime start, float timeMs, SysTime& deadline);

// End minus start, borrowing a second when the microseconds go below zero.
SysTime Elapsed(SysTime start, SysTime end);

} // namespace Vantorscope
