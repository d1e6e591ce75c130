#pragma once
// Where the tests and benchmarks find the source tree, the built programs and the tools
// of this build. The paths are compiled into one small library of their own, so that
// every other test and benchmark compiles to the same object in any clone and folder,
// and a compiler cache can share them.

#include <string>

namespace buildpaths {

// The project's source folder (holds samples/, tests/, README.md).
const std::string& SourceDir();
// The folder of the built programs.
const std::string& BinDir();
// The build folder itself.
const std::string& BuildDir();
// The cmake that configured this build.
const std::string& CMake();
// The test player that breaks the contract on purpose.
const std::string& HostilePlayer();

} // namespace buildpaths
