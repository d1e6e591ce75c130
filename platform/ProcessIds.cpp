#include "platform/ProcessIds.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform {

long ProcessId() {
    return static_cast<long>(::getpid());
}

bool ProcessExists(long pid) {
    if (pid <= 0 || pid != static_cast<long>(static_cast<pid_t>(pid))) return false;
    // Signal 0 only checks; EPERM means the process is there but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace platform
