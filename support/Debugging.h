#pragma once
// The debug switch, the debug windows and the debug pause. While the switch is on,
// Debug writes lines (a message and a number right-aligned in 10 characters; "*" first
// for lines from other threads) into the debug window, 56 lines before it is cleared and
// starts again at the top, and DebugPause stops with the requester "Cont|Halt|Off".

#include <cstdint>
#include <string_view>

namespace Debugging {

void Init();
void Term();

// Switches debugging on; the level is kept but not used further.
void DebugOn(int32_t level);
// Switches debugging off and closes the open debug windows.
void DebugOff();
bool IsDebugOn();

// While the switch is on: one line in the debug window.
void Debug(std::string_view message, int64_t n);

// Debug, then, while the switch is on, the requester "<n>   <program> DebugPause" with the
// message (control characters shown as "<octal>C>") and the buttons "Cont|Halt|Off": Cont
// carries on, Halt ends the program through the assertion "Ending", Off switches
// debugging off.
void DebugPause(std::string_view message, int64_t n);

// Asks "<program> Debug?" with the message and "On|Off" and switches accordingly.
void DebugQuery(std::string_view message);

// On the main thread: records the deepest stack use so far and, while the switch is on,
// shows the current and the deepest stack use in the second debug window.
void DebugStack();

// The level given to DebugOn.
int32_t DebugLevel();

} // namespace Debugging
