#pragma once
// The scratch file of a fuzz target whose reader takes a file name: one per process, in
// memory-backed storage when there is some (rewriting a file on disk for every input is
// slow, as the file system flushes a truncated file on close), removed at exit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzing {

// The file's name, made the first time: "<folder>/<stem>-<pid>.trace".
inline const std::string& ScratchFile(const char* stem) {
    static const std::string path = [stem] {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", error)
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        return (folder / (std::string(stem) + "-" + std::to_string(getpid()) + ".trace")).string();
    }();
    // Registered once the name is made, so that it runs before the name is destroyed.
    static const bool removedAtExit = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)removedAtExit;
    return path;
}

// Writes the input to the scratch file; a file that cannot be written ends the run.
inline void WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

} // namespace fuzzing
