#include "platform/Process.h"

#include <cstring>

namespace platform {

namespace {
int argCount = 0;
char** argVector = nullptr;
std::string_view programName = "?";
} // namespace

void SetArguments(int argc, char** argv) {
    argCount = argc;
    argVector = argv;
    programName = "?";
    if (argc > 0 && argv[0] != nullptr && argv[0][0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        programName = slash != nullptr ? slash + 1 : argv[0];
    }
}

std::string_view ProgramName() { return programName; }

std::span<char* const> Arguments() {
    if (argCount <= 1 || argVector == nullptr) return {};
    return {argVector + 1, static_cast<size_t>(argCount - 1)};
}

} // namespace platform
