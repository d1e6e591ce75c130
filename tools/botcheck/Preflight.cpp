/*
 * Tests the paths given in the options one after another and stops at the first that cannot be
 * used, leaving one line in `error`. An empty option counts as not given and is skipped.
 * CheckOptionPaths picks a check for each option; the checks for input files, output files and
 * folders build on a few shared helpers. File system queries take an error_code, so that a failed
 * one gives a plain answer instead of an exception.
 */
#include "tools/botcheck/Preflight.h"

#include "platform/WriteAccess.h"
#include "tools/botcheck/Record.h"
#include "tools/botcheck/TraceSource.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Botcheck {

namespace fs = std::filesystem;

namespace {

// TRUE when `path` is a file this process can open for reading.
bool CheckReadableFile(const std::string& option, const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        error = option + ": " + path + ": no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        error = option + ": " + path + " is a folder, not a file";
        return false;
    }
    // The stream is a temporary: the file is opened only to see whether that works and is closed
    // again at once.
    if (!std::ifstream(path, std::ios::binary)) {
        error = option + ": " + path + " cannot be read (no permission)";
        return false;
    }
    return true;
}

// Opening the trace is not enough: one snapshot is pulled from the source, so that a readable file
// with nothing usable in it is refused here too. `first` is thrown away.
bool CheckTrace(const std::string& path, std::string& error) {
    if (!CheckReadableFile("--trace", path, error)) return false;
    std::string why;
    SnapshotSource source = TraceSource(path, why);
    VantorSpecs::Snapshot first;
    if (!source) {
        error = "--trace: " + why;
        return false;
    }
    if (!source(first)) {
        error = "--trace: " + path + " holds no snapshot that can be read";
        return false;
    }
    return true;
}

bool CheckRecordFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) {
        // The folder is made when the record opens; its nearest existing parent must be a
        // folder.
        fs::path parent = fs::path(dir).parent_path();
        while (!parent.empty() && !fs::exists(parent, ec)) parent = parent.parent_path();
        // With only "a" existing, "a/b/c" climbs from "a/b" to "a", and "a" must be a folder. An
        // empty parent means that no part of a relative path exists, so the folder would go into
        // the current one.
        if (!parent.empty() && !fs::is_directory(parent, ec)) {
            error = "--record: cannot make the folder " + dir + ": " + parent.string() +
                    " is not a folder";
            return false;
        }
        return true;
    }
    if (!fs::is_directory(status)) {
        error = "--record: " + dir + " is a file, not a folder";
        return false;
    }
    // Other files in the folder do no harm; only an index marks a record. Record::Open makes the
    // same test again before it writes.
    if (fs::exists(fs::path(dir) / RecordIndexName, ec)) {
        error = "--record: " + dir + " already holds a record; choose an empty folder";
        return false;
    }
    return true;
}

// Looks at the folder only. Its index and turn files are read and judged by ReadRecord when the
// replay begins.
bool CheckReplayFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error =
            "--replay: " + dir + (fs::exists(dir, ec) ? " is not a folder" : ": no such folder");
        return false;
    }
    return true;
}

// The file itself need not exist, but its folder must: unlike the record folder, it is not made
// later by this check's caller.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = option + ": " + path + " is a folder, not a file";
        return false;
    }
    // A bare name such as "out.json" has an empty parent and lies in the current folder, so there
    // is nothing to test.
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        error = option + ": cannot write " + path + ": the folder " + parent.string() +
                (fs::exists(parent, ec) ? " is not a folder" : " does not exist");
        return false;
    }
    return true;
}

// CheckOutputFile, and the file may be written (an existing one) or made (a new one).
bool CheckWritableFile(const std::string& option, const std::string& path, std::string& error) {
    if (!CheckOutputFile(option, path, error)) return false;
    const platform::OsResult access = platform::CheckWriteAccess(path);
    if (access.ok()) return true;
    // The two permission codes share one wording; a cause without a wording of its own gets the
    // system's text.
    const std::string why = access.err == EACCES || access.err == EPERM ? "no permission"
                            : access.err == EROFS                       ? "a read-only file system"
                                                                        : std::strerror(access.err);
    error = option + ": cannot write " + path + " (" + why + ")";
    return false;
}

// TRUE when `a` and `b` name the same file, whether or not it exists yet.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // The part that exists is resolved through links and the rest is tidied as text. With an
    // existing folder "out", "out/x.json" and "out/./x.json" come out equal.
    const fs::path first = fs::weakly_canonical(a, ec);
    // Must be tested before the second call, which reuses `ec` and would wipe the first failure. A
    // path that cannot be resolved counts as a different file.
    if (ec) return false;
    const fs::path second = fs::weakly_canonical(b, ec);
    return !ec && first == second;
}

// The drawings file may be written and is none of the other files the options name, which
// it would replace.
bool CheckDrawingsFile(const Options& options, std::string& error) {
    const std::string& path = options.debugOut;
    if (!CheckWritableFile("--debug-out", path, error)) return false;
    if (!options.tracePath.empty() && SameFile(path, options.tracePath)) {
        error = "--debug-out: " + path + " is the trace file";
        return false;
    }
    if (!options.jsonPath.empty() && SameFile(path, options.jsonPath)) {
        error = "--debug-out and --json name the same file " + path;
        return false;
    }
    return true;
}

} // namespace

// The drawings file comes last because its check also compares it with the trace and verdict
// paths.
bool CheckOptionPaths(const Options& options, std::string& error) {
    if (!options.tracePath.empty() && !CheckTrace(options.tracePath, error)) return false;
    if (!options.recordDir.empty() && !CheckRecordFolder(options.recordDir, error)) return false;
    if (!options.replayDir.empty() && !CheckReplayFolder(options.replayDir, error)) return false;
    if (!options.jsonPath.empty() && !CheckOutputFile("--json", options.jsonPath, error))
        return false;
    if (!options.debugOut.empty() && !CheckDrawingsFile(options, error)) return false;
    return true;
}

} // namespace Botcheck
