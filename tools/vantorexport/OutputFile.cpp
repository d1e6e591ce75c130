/*
 * Puts a finished output into place through a temporary file: Create makes it, the caller writes
 * to TemporaryPath(), and Commit renames it. A non-empty temporary_ is the only sign that a file
 * is pending, so a successful Commit and Discard both clear it. Create also calls RemoveStale,
 * which reads the process id back out of names that Create builds, so both must keep to one
 * pattern.
 */
#include "tools/vantorexport/OutputFile.h"

#include "platform/Process.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace OutputFile {

namespace {

constexpr std::string_view Prefix = ".vantorexport-";

// The process id in a temporary file's name, or -1 for any other name.
long OwnerOf(std::string_view name) {
    if (name.substr(0, Prefix.size()) != Prefix) return -1;
    name.remove_prefix(Prefix.size());
    long pid = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // A dash must follow the digits: ".vantorexport-42-0-a.png" gives 42, while ".vantorexport-42"
    // or a number too large for a long gives -1.
    if (ec != std::errc{} || end == name.data() || end == name.data() + name.size() || *end != '-')
        return -1;
    return pid;
}

} // namespace

int RemoveStale(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code code;
    int removed = 0;
    fs::directory_iterator entries(folder.empty() ? "." : folder, code);
    // A folder that cannot be read, or a failed step, sets code and ends the loop; files removed
    // until then still count.
    for (; !code && entries != fs::directory_iterator(); entries.increment(code)) {
        const std::string name = entries->path().filename().string();
        const long pid = OwnerOf(name);
        if (pid < 0 || pid == platform::ProcessId() || platform::ProcessExists(pid)) continue;
        std::error_code ignored;
        // is_regular_file follows links, so a link to a regular file has to be ruled out
        // separately.
        if (!entries->is_regular_file(ignored) || entries->is_symlink(ignored)) continue;
        if (fs::remove(entries->path(), ignored)) ++removed;
    }
    return removed;
}

bool MakeFolderFor(const std::string& path, std::string& error) {
    const size_t slash = path.rfind('/');
    // A bare name lies in the current folder and "/a.png" in the root, so neither needs a folder
    // made.
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = path.substr(0, slash);
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        error = "cannot make the folder " + folder + ": " + code.message();
        return false;
    }
    return true;
}

Pending::~Pending() {
    Discard();
}

bool Pending::Create(const std::string& path, std::string& error) {
    Discard();
    const size_t slash = path.rfind('/');
    // The folder keeps its slash: "out/a.png" splits into "out/" and "a.png", and "/a.png" into
    // "/" and "a.png".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        error = "the output " + path + " names a folder, not a file";
        return false;
    }
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "the output " + path + " is a folder";
        return false;
    }
    const std::string prefix = slash == std::string::npos ? "" : folder;
    // Once per folder and run: what killed runs left behind goes first.
    static std::set<std::string> cleaned;
    if (cleaned.insert(folder).second) RemoveStale(folder);
    const std::string own = std::string(Prefix) + std::to_string(platform::ProcessId()) + "-";
    // "x": the file must be new, so nobody else's file is ever taken over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + own + std::to_string(attempt) + "-" + name;
        std::FILE* file = std::fopen(candidate.c_str(), "wbx");
        if (file != nullptr) {
            std::fclose(file);
            final_ = path;
            temporary_ = candidate;
            return true;
        }
        // Only a name already taken moves on to the next number; any other error ends the search
        // with temporary_ still empty.
        if (errno != EEXIST) {
            error = "cannot write in the folder " + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    error = "cannot find a free temporary name in the folder " + folder;
    return false;
}

bool Pending::Commit(std::string& error) {
    std::error_code code;
    // A file already at the final name is replaced. On failure temporary_ keeps its value, so the
    // destructor still removes the file.
    std::filesystem::rename(temporary_, final_, code);
    if (code) {
        error = "cannot rename " + temporary_ + " to " + final_ + ": " + code.message();
        return false;
    }
    temporary_.clear();
    return true;
}

void Pending::Discard() {
    if (temporary_.empty()) return;
    std::error_code code;
    std::filesystem::remove(temporary_, code);
    // Cleared even when the removal fails, so a second call does nothing.
    temporary_.clear();
}

} // namespace OutputFile
