#pragma once
// Processes by their ids: this one's, and whether another exists.

namespace platform {

// This process's id.
long ProcessId();
// Whether a process with this id exists now (one of another user's counts). Ids of 0 and
// below never name a process.
bool ProcessExists(long pid);

} // namespace platform
