#pragma once
// The replay viewer's main module: reads the arguments, owns the snapshot on screen and
// the replay clock, and drives the trace reader (through the snapshot index), the field
// renderer, the timer and the debug pause. With -Debug FILE it draws a player's drawing
// records over the field (DrawingLayers). With a display it also takes the keys, clicks
// and dropped files of the game window (ViewerKeys); without a key pressed the replay is
// paced exactly as it always was.

#include "viewer/ReplayTime.h"

namespace Vantorscope {

// The version text, kept in the program's data for the version command.
extern const char VersionText[];
inline constexpr char Template[] = "-InFile/A,-Pause/S,-Start/K,-Speed/K,-Debug/K";

// Start: the pacing timer is opened ("OpenATimer FAIL"), the times are 0, the pause
// flags false, the input file name created. End: the timer and the trace file are closed.
void Init();
void Term();

// The main body: arguments, first frame, the paced frame loop (with the keys when there
// are any), the result, the final pause. Returns the exit status of a normal end.
int Run();

// The deadline of a snapshot and the elapsed time of the result (ReplayTime).
using ReplayTime::Deadline;
using ReplayTime::Elapsed;
using ReplayTime::SysTime;

} // namespace Vantorscope
