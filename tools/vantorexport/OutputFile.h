#pragma once
// An output that appears only when complete: it is written under a temporary name in
// the same folder (so the final rename stays on one file system) and renamed into place
// by Commit. Until then the destructor removes it, on every path out (errors, a break,
// exceptions).

#include <string>

namespace OutputFile {

class Pending {
  public:
    Pending() = default;
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Creates an empty temporary file beside `path` that keeps its extension (helpers
    // such as ffmpeg choose the format by it). False with a message that names the folder
    // when the folder is missing or not writable.
    bool Create(const std::string& path, std::string& error);
    const std::string& TemporaryPath() const { return temporary_; }
    // Renames the temporary file to the final name. False with a message.
    bool Commit(std::string& error);
    // Removes the temporary file now.
    void Discard();

  private:
    std::string final_;
    std::string temporary_;
};

} // namespace OutputFile
