#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace platform {

namespace {
int argCount = 0;
char** argVector = nullptr;
std::string programName = "?"; // A copy: the caller's argument vector may go away.
} // namespace

void SetArguments(int argc, char** argv) {
    argCount = argc;
    argVector = argv;
    std::string_view name = "?";
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        name = slash != nullptr ? slash + 1 : argv[0];
    }
    programName.assign(name.data(), name.size());
}

std::string_view ProgramName() {
    return programName;
}

std::span<char* const> Arguments() {
    if (argCount <= 1 || argVector == nullptr) return {};
    return {argVector + 1, static_cast<size_t>(argCount - 1)};
}

bool ErrorOutputIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

long ProcessId() {
    return static_cast<long>(::getpid());
}

bool ProcessExists(long pid) {
    if (pid <= 0 || pid != static_cast<long>(static_cast<pid_t>(pid))) return false;
    // Signal 0 only checks; EPERM means the process is there but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace platform
