#pragma once
// A temporary folder for a test: made fresh under the system's temporary folder and removed
// with everything in it when the object goes, also when a check fails half-way through the
// test. Only the process that made the folder removes it, so a death test's child that
// ends normally leaves its parent's folder alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TempDir {
  public:
    // `stem` starts the folder's name; six random characters follow it.
    explicit TempDir(const std::string& stem) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder " << pattern;
            return;
        }
        path_ = pattern;
        owner_ = getpid();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        if (path_.empty() || getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // Empty when the folder could not be made.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    pid_t owner_ = 0;
};
