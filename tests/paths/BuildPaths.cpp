/*
 * Turns the build's path macros into strings. Each is built on its function's first call and kept
 * until the program ends, so callers can hold the returned references.
 */
#include "tests/paths/BuildPaths.h"

namespace buildpaths {

const std::string& SourceDir() {
    static const std::string path = VANTOR_SOURCE_DIR;
    return path;
}

const std::string& BinDir() {
    static const std::string path = VANTOR_BUILD_DIR "/bin";
    return path;
}

const std::string& BuildDir() {
    static const std::string path = VANTOR_BUILD_DIR;
    return path;
}

const std::string& CMake() {
    static const std::string path = VANTOR_CMAKE;
    return path;
}

const std::string& HostilePlayer() {
    static const std::string path = VANTOR_BUILD_DIR "/tests/hostile_player";
    return path;
}

} // namespace buildpaths
