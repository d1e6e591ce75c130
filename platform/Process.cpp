#include "platform/Process.h"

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

} // namespace platform
