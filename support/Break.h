#pragma once
// The user's request to stop (Ctrl-C). The break is polled where the program tests it,
// never acted on asynchronously: SIGINT only sets the program's break signal.

#include "platform/TaskSignals.h"

namespace Break {

// Makes Ctrl-C (SIGINT) set the break signal instead of ending the program.
void Init();
void Term();

// True while the break signal is set; it stays set until ClrBreak. Inline: the players'
// line readers test it before every line.
inline bool TstBreak() {
    return (platform::PeekSignals() & platform::BreakSignal) != 0;
}
// Clears the break signal.
void ClrBreak();
// Sets the break signal, as if the user had pressed Ctrl-C.
void SetBreak();

} // namespace Break
