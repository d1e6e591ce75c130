#include "platform/WriteAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

OsResult CheckWriteAccess(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // The effective ids decide, as they do when the file is opened.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return OsResult::Failed(errno, "write " + path);
        return OsResult::Ok();
    }
    if (errno != ENOENT) return OsResult::Failed(errno, "look at " + path);
    // A new file needs a folder that may be written in and searched.
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return OsResult::Failed(errno, "write in " + folder);
    return OsResult::Ok();
}

} // namespace platform
