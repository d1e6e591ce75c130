#pragma once
// The outcome of a step that calls the OS: the errno of the call that failed and what the
// step was doing, so that a caller can look at it and report it in one line.

#include <cstring>
#include <string>

namespace platform {

struct [[nodiscard]] OsResult {
    int err = 0;      // errno of the failing call; 0 on success
    std::string step; // what failed, e.g. "fork" or "open /dev/null"

    static OsResult Ok() { return {}; }
    static OsResult Failed(int err, std::string step) { return {err, std::move(step)}; }

    bool ok() const { return err == 0; }
    // "open /dev/null: No such file or directory"; "" on success.
    std::string Text() const { return ok() ? "" : step + ": " + std::strerror(err); }
};

} // namespace platform
