#pragma once
// The running program: its name and its argument vector, as the OS handed them over.

#include <span>
#include <string_view>

namespace platform {

// Remembers the argument vector; the program lifecycle calls this first thing.
void SetArguments(int argc, char** argv);

// Base name under which the program was started; "?" before SetArguments.
std::string_view ProgramName();

// The arguments after the program name, in order.
std::span<char* const> Arguments();

// Whether the error output is a terminal (progress lines are only for people).
bool ErrorOutputIsTerminal();

// This process's id.
long ProcessId();
// Whether a process with this id exists now (one of another user's counts). Ids of 0 and
// below never name a process.
bool ProcessExists(long pid);

// Thrown to end the program early with an exit status (for example after "--help");
// the lifecycle catches it so that the termination steps still run.
struct ProgramExit {
    int status;
};

} // namespace platform
