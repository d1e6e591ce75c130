#pragma once
// The project's version and the "--version" answer every program gives.

#include <span>
#include <string_view>

namespace platform {

// The version set once for the whole project in its build description, "1.2.3".
std::string_view ProjectVersion();

// Whether the arguments after the program name ask for the version: "--version" alone.
bool IsVersionRequest(std::span<char* const> args);

// Prints "<program> <version>" on the standard output.
void PrintVersion();

// For a program's main: when its arguments ask for the version, prints it and returns
// true (the program then ends with status 0).
bool AnswerVersion(int argc, char** argv);

} // namespace platform
