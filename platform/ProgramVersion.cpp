/*
 * Answers a lone "--version" with one line on standard output; with further arguments beside it,
 * the program carries on as usual.
 */
#include "platform/ProgramVersion.h"

#include "platform/Process.h"
#include "vantor/ProjectVersion.h"

#include <cstdio>

namespace platform {

std::string_view ProjectVersion() {
    return VANTOR_PROJECT_VERSION;
}

bool IsVersionRequest(std::span<char* const> args) {
    return args.size() == 1 && args[0] != nullptr && std::string_view(args[0]) == "--version";
}

void PrintVersion() {
    const std::string_view name = ProgramName();
    const std::string_view version = ProjectVersion();
    // A string_view need not end in a NUL byte, so each length is passed as the precision.
    std::printf("%.*s %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(version.size()), version.data());
    std::fflush(stdout);
}

bool AnswerVersion(int argc, char** argv) {
    // Must come first: Arguments and ProgramName read what it stores.
    SetArguments(argc, argv);
    if (!IsVersionRequest(Arguments())) return false;
    PrintVersion();
    return true;
}

} // namespace platform
