#pragma once
// Whether this process may write a file, asked of the OS before anything is made, so that a
// program can refuse an output it could not write before it starts its work.

#include "platform/OsResult.h"

#include <string>

namespace platform {

// OK when this process may write `path`: an existing file that its effective ids may
// write, or a new file in an existing folder that they may write in. Otherwise the errno
// of the refusal (EACCES, EROFS, ENOENT, ENOTDIR ...). Nothing is made or changed.
OsResult CheckWriteAccess(const std::string& path);

} // namespace platform
