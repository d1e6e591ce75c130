#pragma once
// An output that appears only when complete: it is written under a temporary name in
// the same folder (so the final rename stays on one file system) and renamed into place
// by Commit. Until then the destructor removes it, on every path out (errors, a break,
// exceptions). The temporary name holds the process id, so that a later run can tell the
// files of runs that were killed outright from those of runs still writing.

#include <string>

namespace OutputFile {

class Pending {
  public:
    Pending() = default;
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    // Creates an empty temporary file beside `path` (".vantorexport-PID-N-NAME") that
    // keeps its extension (helpers such as ffmpeg choose the format by it). False with a
    // message that names the folder when the folder is missing or not writable. The first
    // time in a folder it removes the temporary files there whose process is gone.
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

// Removes the temporary files in `folder` (".vantorexport-PID-...", regular files only)
// whose process no longer exists; never another name, never a live process's file.
// Returns how many it removed.
int RemoveStale(const std::string& folder);

// Makes the folder that `path` lies in, with its parents, when it is missing. False with
// a message naming the folder.
bool MakeFolderFor(const std::string& path, std::string& error);

} // namespace OutputFile
