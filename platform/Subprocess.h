#pragma once
// A child process: another program, or a copy of this one that runs a function. It starts
// with its arguments, changes to its environment and its three standard streams (each
// inherited, /dev/null, a pipe to this program, a file or a descriptor of ours); it is
// waited for with a bound, its output is read, and it is killed and collected when its
// owner lets go of it while it still runs. Failing OS calls come back as results that name
// the step and carry the errno.
//
// Every wait here but Wait() has a bound. The end of the child is seen through a process
// descriptor, so a wait ends as soon as the child does, and output is read until the child
// has ended rather than until every copy of the pipe is closed: a process that this program
// forks meanwhile (a message box's helper, for one) may hold a copy for a long time.

#include "platform/OsResult.h"
#include "platform/PipeEnd.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct rusage;

namespace platform {

// Where one standard stream of the child goes.
struct Stream {
    enum class Kind { Inherit, Null, Pipe, File, Descriptor };
    Kind kind = Kind::Inherit;
    std::string path; // File: read for input; created or emptied (mode 0600) for output
    int fd = -1;      // Descriptor: one of this program's, which the child gets as the stream

    static Stream Inherit() { return {}; }
    static Stream Null() { return {Kind::Null, "", -1}; }
    static Stream Pipe() { return {Kind::Pipe, "", -1}; }
    static Stream File(std::string path) { return {Kind::File, std::move(path), -1}; }
    static Stream Descriptor(int fd) { return {Kind::Descriptor, "", fd}; }
};

// How a child ended.
struct ExitStatus {
    int code = -1;  // the exit status after a normal end, -1 otherwise
    int signal = 0; // the signal that ended it, 0 if none
    // What it used, with the children it waited for: processor time (user and system) and
    // the largest peak resident set among them.
    double cpuSeconds = 0;
    long peakRssKiB = 0;

    // As a shell counts: the exit status, or 128 + the signal.
    int Number() const { return signal != 0 ? 128 + signal : code; }
    // "exit status N" or "killed by signal N".
    std::string Text() const;
};

struct SpawnOptions {
    // argv[0] is a path, or a name looked up in the child's PATH.
    std::vector<std::string> argv;
    Stream in, out, err;
    // A process group of its own, so that signals and the final kill also reach what the
    // child starts, and a Ctrl-C on the terminal reaches only this program.
    bool ownGroup = false;
    // SIGPIPE and SIGINT at their defaults and no signal blocked, as a fresh program
    // expects, whatever this program does with them.
    bool freshSignals = true;
    // No core file when the child crashes.
    bool noCoreFile = false;
    // Not empty: a program that cannot be executed ends with status 127 after the line
    // "<label>: cannot start <argv[0]>: <reason>" on its error output, as a shell does.
    // Empty: Start fails instead.
    std::string label;
    // A larger input pipe (bytes; best effort), so that this program can run ahead of a
    // child that takes its input in big pieces.
    int inputPipeBytes = 0;

    // Changes to the environment this program has, in order.
    SpawnOptions& Set(std::string name, std::string value);
    SpawnOptions& SetIfMissing(std::string name, std::string value);
    SpawnOptions& Unset(std::string name);

    struct EnvChange {
        enum class Kind { Set, SetIfMissing, Unset };
        Kind kind;
        std::string name, value;
    };
    std::vector<EnvChange> env;
};

// What a run to the end gave.
struct RunOutput {
    OsResult started;                // why the child could not be started
    std::optional<ExitStatus> ended; // nothing when it was killed at the bound
    std::string out, err;            // what it wrote to the pipes among its outputs

    bool timedOut() const { return started.ok() && !ended; }
    // The exit status, 128 + the signal, or -1 when it did not start or end in time.
    int Status() const { return ended ? ended->Number() : -1; }
};

class Subprocess {
  public:
    Subprocess() = default;
    // A child that still runs is killed (SIGKILL, to its group when it has one) and
    // collected.
    ~Subprocess();
    Subprocess(Subprocess&& other) noexcept;
    Subprocess& operator=(Subprocess&& other) noexcept;
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    // Starts options.argv. Buffered standard output is flushed first.
    OsResult Start(const SpawnOptions& options);
    // Starts a copy of this program that runs `body` and ends with its result (argv is
    // not used; the environment changes are made in the copy).
    OsResult Start(const std::function<int()>& body, const SpawnOptions& options);

    bool Started() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // How the child ended, once it has; looks without waiting.
    std::optional<ExitStatus> Poll();
    // Waits at most `bound` for the child to end.
    std::optional<ExitStatus> WaitFor(std::chrono::milliseconds bound);
    // Waits for the child to end, however long it takes: for a program's own helpers
    // that end by themselves once their input ends.
    ExitStatus Wait();
    // Sends a signal to the child (to its group when it has one of its own).
    OsResult Signal(int signal);
    // Ends the child by force (SIGKILL) and collects it.
    ExitStatus Kill();

    // Writes all of `data` to the child's input pipe.
    OsResult Write(const void* data, size_t size);
    // Ends the child's input.
    void CloseInput();

    // The next line of the child's output pipe without its line feed, once it is there
    // within `bound`; nothing when the child's output ended or the child ended without it.
    std::optional<std::string> ReadLine(std::chrono::milliseconds bound);

    // Writes `input` to the input pipe (then closes it) and reads the output pipes until
    // the child has ended, waiting at most `bound` in all; a child that still runs then is
    // killed.
    RunOutput Collect(std::chrono::milliseconds bound, std::string_view input = {});

  private:
    OsResult Launch(const SpawnOptions& options, const std::function<int()>* body);
    void Reap(int status, const rusage& usage);
    void CloseAll();

    int pid_ = -1;
    int processFd_ = -1; // a pidfd: readable once the child has ended; -1 when unavailable
    bool group_ = false;
    std::optional<ExitStatus> ended_;
    PipeEnd input_, output_, errors_;
    std::string pending_; // output read beyond the last line ReadLine handed out
};

// Runs a program to its end, at most `bound`: its outputs (for streams that are pipes) and
// how it ended.
RunOutput Run(const SpawnOptions& options, std::chrono::milliseconds bound,
              std::string_view input = {});

// The full path of an executable program of that name in the folders of `path` (a PATH
// value), or "" when there is none. A name with a "/" is taken as it stands.
std::string FindOnPath(std::string_view name, std::string_view path);

} // namespace platform
