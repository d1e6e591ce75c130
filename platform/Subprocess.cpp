/*
 * Starts a child program, or a function in a forked copy of this one, then feeds it, reads it,
 * waits for it and ends it. A start prepares streams, environment and argument arrays first, and
 * the object takes over the process number and its pipe ends only once the launch has succeeded.
 * The calls with a time bound share one scheme: look whether the child has ended, sleep until a
 * descriptor wakes them or time runs out, look again. The exit status is stored when the kernel
 * first hands it over, and later calls answer from that copy, because the number may then belong
 * to another process.
 */
#include "platform/Subprocess.h"

#include "platform/TimeSpec.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Without a process descriptor (an old kernel) waits look at the child this often.
constexpr int64_t FallbackSliceUs = 2000;

// The descriptors the child gets as its standard streams (-1: inherited) and those of
// them that this program opened only for the child and closes once it has started.
struct ChildStreams {
    int fd[3] = {-1, -1, -1};
    std::vector<int> opened;
    ChildStreams() = default;
    ChildStreams(const ChildStreams&) = delete;
    ChildStreams& operator=(const ChildStreams&) = delete;
    // Runs when Launch returns in this program. While a copy of the child's end of an output pipe
    // stayed open here, reading the other end would never report the end of the output.
    ~ChildStreams() {
        for (const int f : opened) ::close(f);
    }
};

// A file for the child's input is opened for reading; one for its output is created for the owner
// alone or emptied. Close-on-exec keeps the original descriptor out of the new program, which gets
// the copy made by dup2, as that copy does not inherit the flag.
OsResult OpenFor(const std::string& path, int target, ChildStreams& streams) {
    const int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return OsResult::Failed(errno, "open " + path);
    streams.opened.push_back(fd);
    streams.fd[target] = fd;
    return OsResult::Ok();
}

// Gets one stream ready: the child's descriptor in `streams`, this program's end of a pipe
// in `ours`.
OsResult Prepare(const Stream& stream, int target, ChildStreams& streams, PipeEnd& ours) {
    switch (stream.kind) {
    case Stream::Kind::Inherit: return OsResult::Ok();
    case Stream::Kind::Null: return OpenFor("/dev/null", target, streams);
    case Stream::Kind::File: return OpenFor(stream.path, target, streams);
    // The caller's descriptor is not entered in `opened`, so it stays open here and remains the
    // caller's to close.
    case Stream::Kind::Descriptor:
        if (stream.fd < 0) return OsResult::Failed(EBADF, "stream descriptor");
        streams.fd[target] = stream.fd;
        return OsResult::Ok();
    case Stream::Kind::Pipe: {
        PipeEnd readEnd, writeEnd;
        if (OsResult made = PipeEnd::Make(readEnd, writeEnd); !made.ok()) return made;
        // The child reads its standard input and writes the other two streams, so the ends swap
        // roles for target 0.
        PipeEnd& childs = target == STDIN_FILENO ? readEnd : writeEnd;
        ours = std::move(target == STDIN_FILENO ? writeEnd : readEnd);
        // Release gives up ownership of the number, and the next line hands it to `streams`, which
        // closes it after the launch.
        streams.fd[target] = childs.Release();
        streams.opened.push_back(streams.fd[target]);
        // This program never waits in a read of its own end; its writes to the child's
        // input wait while the pipe is full (Collect makes them return instead).
        return target == STDIN_FILENO ? OsResult::Ok() : ours.SetNonBlocking();
    }
    }
    return OsResult::Failed(EINVAL, "stream");
}

// The environment of the child: this program's with the changes made in order.
std::vector<std::string> ChildEnvironment(const std::vector<SpawnOptions::EnvChange>& changes) {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    for (const SpawnOptions::EnvChange& c : changes) {
        // The "=" belongs to the prefix so that a change to PATH does not hit an entry such as
        // PATHEXT=x.
        const std::string prefix = c.name + "=";
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) {
            return e.compare(0, prefix.size(), prefix) == 0;
        });
        switch (c.kind) {
        case SpawnOptions::EnvChange::Kind::Set:
            if (found != entries.end())
                *found = prefix + c.value;
            else
                entries.push_back(prefix + c.value);
            break;
        case SpawnOptions::EnvChange::Kind::SetIfMissing:
            if (found == entries.end()) entries.push_back(prefix + c.value);
            break;
        case SpawnOptions::EnvChange::Kind::Unset:
            if (found != entries.end()) entries.erase(found);
            break;
        }
    }
    return entries;
}

// The array for exec, ended by the null pointer it requires. The pointers lead into the strings of
// `items`, which must outlive the array and stay unchanged while it is used.
std::vector<char*> Pointers(const std::vector<std::string>& items) {
    std::vector<char*> pointers;
    pointers.reserve(items.size() + 1);
    for (const std::string& item : items) pointers.push_back(const_cast<char*>(item.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// The program to execute: argv[0] as it stands when it holds a "/", else found in the
// child's PATH (as given; a name not found fails to execute).
std::string ProgramPath(const std::string& name, const std::vector<std::string>& environment) {
    if (name.find('/') != std::string::npos) return name;
    for (const std::string& e : environment) {
        // The search uses the PATH of the finished child environment, so a PATH set or removed in
        // the options already counts here. The 5 skips "PATH=".
        if (e.rfind("PATH=", 0) == 0) {
            const std::string found = FindOnPath(name, std::string_view(e).substr(5));
            return found.empty() ? name : found;
        }
    }
    return name;
}

// In a forked child before it runs anything else: only calls that are safe after a fork
// in a program with threads.
void SetUpChild(const SpawnOptions& options, const ChildStreams& streams) {
    if (options.ownGroup) (void)::setpgid(0, 0);
    // Ignored signals and the signal mask survive an exec, so without this the new program would
    // start with whatever this one had set for itself.
    if (options.freshSignals) {
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        (void)::sigaction(SIGPIPE, &standard, nullptr);
        (void)::sigaction(SIGINT, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
    }
    for (int target = 0; target < 3; ++target) {
        const int fd = streams.fd[target];
        if (fd < 0) continue;
        // dup2 onto the same number does nothing and would leave a close-on-exec mark in place, so
        // the mark is cleared by hand.
        if (fd == target) {
            (void)::fcntl(fd, F_SETFD, 0);
        } else {
            (void)::dup2(fd, target);
        }
    }
}

// Writes a whole text to the error output from a forked child.
void ChildSays(const std::string& prefix, const char* reason) {
    (void)!::write(STDERR_FILENO, prefix.data(), prefix.size());
    (void)!::write(STDERR_FILENO, reason, std::strlen(reason));
    (void)!::write(STDERR_FILENO, "\n", 1);
}

// A write to a pipe whose reader may be gone: SIGPIPE is held back on this thread for the
// call and one it raised is taken back, so the failure shows as EPIPE only.
ssize_t WriteHoldingPipeSignal(int fd, const char* data, size_t size) {
    sigset_t pipeOnly, before;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    ssize_t put;
    do {
        put = ::write(fd, data, size);
    } while (put < 0 && errno == EINTR);
    // The clean-up calls below may change errno, yet the callers decide by it whether the pipe was
    // full or broken, so it is saved here and put back at the end.
    const int err = errno;
    if (put < 0 && err == EPIPE) {
        // The zero timeout only collects a signal that is already pending. It has to go before the
        // old mask returns, or it would be delivered at that moment.
        const timespec zero{};
        while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = err;
    return put;
}

// Takes whatever waits in a pipe without waiting; closes it at its end.
void Drain(PipeEnd& pipe, std::string& into) {
    char chunk[16384];
    while (pipe.IsOpen()) {
        const PipeEnd::ReadResult r = pipe.ReadWithin(chunk, sizeof chunk, milliseconds{0});
        if (r.got == PipeEnd::Got::Data) {
            into.append(chunk, r.count);
        } else {
            // Nothing waiting is not the end: another process may still hold the writing end, so
            // the pipe stays open and the call returns.
            if (r.got != PipeEnd::Got::Nothing) pipe.Close();
            return;
        }
    }
}

// The time to the deadline, in microseconds (0 once it has passed), and the wait to make
// for it: all of it with a process descriptor to wake up on, else a slice.
int64_t MicrosLeft(Clock::time_point deadline) {
    // Rounded up, so that a remainder of 0.3 microseconds counts as 1 and is not taken for a
    // deadline that has passed.
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
    return std::max<int64_t>(left.count(), 0);
}
// With 5000 microseconds left and no process descriptor the wait is 2000; with 500 left it is 500,
// so a slice does not overrun the deadline.
timespec Slice(int64_t leftUs, bool woken) {
    return TimespecFromMicros(woken ? leftUs : std::min(leftUs, FallbackSliceUs));
}

} // namespace

// The signal is looked at first, because a killed child has no exit code of its own: signal 9
// gives "killed by signal 9", code 2 without a signal gives "exit status 2".
std::string ExitStatus::Text() const {
    if (signal != 0) return "killed by signal " + std::to_string(signal);
    return "exit status " + std::to_string(code);
}

// Only records the change; it is applied when a child is launched, in the order of the calls.
// Returning the object lets calls be chained.
SpawnOptions& SpawnOptions::Set(std::string name, std::string value) {
    env.push_back({EnvChange::Kind::Set, std::move(name), std::move(value)});
    return *this;
}

SpawnOptions& SpawnOptions::SetIfMissing(std::string name, std::string value) {
    env.push_back({EnvChange::Kind::SetIfMissing, std::move(name), std::move(value)});
    return *this;
}

SpawnOptions& SpawnOptions::Unset(std::string name) {
    env.push_back({EnvChange::Kind::Unset, std::move(name), ""});
    return *this;
}

// Returns the first executable candidate, or an empty string. A name with a slash is tested as it
// stands and the path is not searched.
std::string FindOnPath(std::string_view name, std::string_view path) {
    if (name.empty()) return "";
    if (name.find('/') != std::string_view::npos) {
        const std::string program(name);
        return ::access(program.c_str(), X_OK) == 0 ? program : "";
    }
    std::string_view rest = path;
    while (true) {
        const size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // An empty entry stands for the current folder: for "ls", the path "/usr/bin::/bin" tries
        // /usr/bin/ls, ./ls and /bin/ls. An empty path is one empty entry and tries ./ls.
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}

// A child still running does not outlive its object: Kill also waits for it, so that no zombie
// process is left.
Subprocess::~Subprocess() {
    if (Started() && !Poll()) Kill();
    CloseAll();
}

// The source is left with process number -1 and no process descriptor, so its destructor neither
// kills the child nor closes the descriptor that now belongs here.
Subprocess::Subprocess(Subprocess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), processFd_(std::exchange(other.processFd_, -1)),
      group_(other.group_), ended_(std::exchange(other.ended_, std::nullopt)),
      input_(std::move(other.input_)), output_(std::move(other.output_)),
      errors_(std::move(other.errors_)), pending_(std::move(other.pending_)) {}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
    // Without this test, assigning an object to itself would kill its own child.
    if (this != &other) {
        if (Started() && !Poll()) Kill();
        CloseAll();
        pid_ = std::exchange(other.pid_, -1);
        processFd_ = std::exchange(other.processFd_, -1);
        group_ = other.group_;
        ended_ = std::exchange(other.ended_, std::nullopt);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        errors_ = std::move(other.errors_);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

// Closes descriptors only; the process number and a stored exit status stay. Setting -1 makes a
// second call harmless.
void Subprocess::CloseAll() {
    if (processFd_ >= 0) ::close(processFd_);
    processFd_ = -1;
    input_.Close();
    output_.Close();
    errors_.Close();
}

OsResult Subprocess::Start(const SpawnOptions& options) {
    if (options.argv.empty()) return OsResult::Failed(EINVAL, "start: no program");
    return Launch(options, nullptr);
}

OsResult Subprocess::Start(const std::function<int()>& body, const SpawnOptions& options) {
    return Launch(options, &body);
}

// With `body` null a program is started, else the function runs in a forked copy. Members are
// assigned only after the launch has worked, so a failed start leaves the object as it was.
OsResult Subprocess::Launch(const SpawnOptions& options, const std::function<int()>* body) {
    if (Started()) return OsResult::Failed(EBUSY, "start: a child runs already");
    const std::string name = body != nullptr ? "function" : options.argv[0];
    ChildStreams streams;
    PipeEnd in, out, err;
    const Stream* wanted[3] = {&options.in, &options.out, &options.err};
    PipeEnd* ours[3] = {&in, &out, &err};
    for (int target = 0; target < 3; ++target) {
        OsResult prepared = Prepare(*wanted[target], target, streams, *ours[target]);
        if (!prepared.ok()) return OsResult::Failed(prepared.err, prepared.step + " for " + name);
    }
    // A larger pipe is only a help to throughput, so a refusal does not stop the start.
    if (in.IsOpen() && options.inputPipeBytes > 0) (void)in.Grow(options.inputPipeBytes);

    // Built here for a function too: after the fork only async-signal-safe calls are
    // allowed, so the copy gets its whole environment by one pointer assignment.
    const std::vector<std::string> environment = ChildEnvironment(options.env);
    const std::string path = body != nullptr ? "" : ProgramPath(options.argv[0], environment);
    std::vector<char*> argv = Pointers(options.argv);
    std::vector<char*> envp = Pointers(environment);
    // A program file without the mark of an executable format is a shell script, as the
    // shell and execvp take it.
    std::vector<std::string> scriptArgs = {"/bin/sh", path};
    // argv[0] gives way to the path found: {"run", "-v"} found as /opt/run becomes /bin/sh
    // /opt/run -v. The test is needed because a function may be started with an empty argv, where
    // begin() + 1 would be invalid.
    if (!options.argv.empty())
        scriptArgs.insert(scriptArgs.end(), options.argv.begin() + 1, options.argv.end());
    std::vector<char*> scriptArgv = Pointers(scriptArgs);
    // Text still buffered in stdio would be copied by the fork and written twice, once by each
    // process.
    std::fflush(nullptr);

    pid_t pid = -1;
    // A label asks for the fork path, where the child itself reports a failed exec on its error
    // output. There Start has already returned success, and the failure shows as exit status 127.
    if (body == nullptr && options.label.empty()) {
        // posix_spawn reports a program that cannot be executed as its own failure.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int target = 0; target < 3; ++target) {
            if (streams.fd[target] >= 0 && streams.fd[target] != target)
                posix_spawn_file_actions_adddup2(&actions, streams.fd[target], target);
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        short flags = 0;
        if (options.freshSignals) {
            sigset_t defaults, none;
            sigemptyset(&defaults);
            sigaddset(&defaults, SIGPIPE);
            sigaddset(&defaults, SIGINT);
            sigemptyset(&none);
            posix_spawnattr_setsigdefault(&attributes, &defaults);
            posix_spawnattr_setsigmask(&attributes, &none);
            flags |= POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        }
        if (options.ownGroup) {
            // Group 0 means a new group numbered like the child, which is what lets Signal and
            // Kill address the group as -pid_.
            posix_spawnattr_setpgroup(&attributes, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        posix_spawnattr_setflags(&attributes, flags);
        const int failed =
            ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // posix_spawn returns the error number itself, so errno is not consulted here.
        if (failed != 0) return OsResult::Failed(failed, "start " + name);
    } else {
        // Put together before the fork, since building a string in the child could allocate
        // memory, which is not allowed there.
        const std::string cannot = options.label + ": cannot start " + name + ": ";
        pid = ::fork();
        if (pid < 0) return OsResult::Failed(errno, "fork for " + name);
        if (pid == 0) {
            SetUpChild(options, streams);
            if (body != nullptr) {
                environ = envp.data();
                // The copy leaves through _exit, which skips the exit handlers and static
                // destructors inherited from this program. That also skips stdio's flush, hence
                // the explicit one. The parent sees the low 8 bits of the status: 256 arrives as
                // 0.
                const int status = (*body)();
                std::fflush(nullptr);
                ::_exit(status);
            }
            ::execve(path.c_str(), argv.data(), envp.data());
            // execve returns only when it fails. If the shell cannot be started either, errno
            // below is that of the second attempt.
            if (errno == ENOEXEC) ::execve(scriptArgv[0], scriptArgv.data(), envp.data());
            // Gives a fixed text without allocating or translating, unlike strerror, and null for
            // a number it does not know.
            const char* reason = ::strerrordesc_np(errno);
            ChildSays(cannot, reason != nullptr ? reason : "unknown error");
            ::_exit(127);
        }
        // Set from both sides, so that it holds whichever runs first.
        if (options.ownGroup) (void)::setpgid(pid, pid);
    }
    pid_ = pid;
    group_ = options.ownGroup;
    ended_.reset();
    pending_.clear();
    // The kernel's call itself: the C library's wrapper is newer than some systems.
    processFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    input_ = std::move(in);
    output_ = std::move(out);
    errors_ = std::move(err);
    return OsResult::Ok();
}

// Stores the final status and resource use. User and system time are added up: 1.25 s and 0.5 s
// give 1.75.
void Subprocess::Reap(int status, const rusage& usage) {
    ExitStatus e;
    if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    e.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    e.peakRssKiB = usage.ru_maxrss;
    ended_ = e;
    // The process descriptor stays readable after the child's end, so keeping it would make each
    // later wait on it return at once.
    if (processFd_ >= 0) ::close(processFd_);
    processFd_ = -1;
}

// Never waits. WNOHANG makes wait4 return 0 while the child runs, which leaves `ended_` empty;
// once a status is stored the kernel is not asked again.
std::optional<ExitStatus> Subprocess::Poll() {
    if (!Started() || ended_) return ended_;
    int status = 0;
    rusage usage{};
    pid_t got;
    do {
        got = ::wait4(pid_, &status, WNOHANG, &usage);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) Reap(status, usage);
    if (got < 0) ended_ = ExitStatus{}; // Not our child any more: nothing left to wait for.
    return ended_;
}

// Looks at the child before the clock, so a bound of 0 still reports a child that has ended. When
// the time runs out the child is left running.
std::optional<ExitStatus> Subprocess::WaitFor(milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    while (!Poll()) {
        const int64_t left = MicrosLeft(deadline);
        if (left <= 0) return std::nullopt;
        // The descriptor becomes readable when the child ends. Without one the count passed is 0,
        // and ppoll merely sleeps for the slice.
        pollfd ended{processFd_, POLLIN, 0};
        const timespec limit = Slice(left, processFd_ >= 0);
        (void)::ppoll(&ended, processFd_ >= 0 ? 1 : 0, &limit, nullptr);
    }
    return ended_;
}

// Waits without a bound and does not read the pipes: a child blocked on a full output pipe would
// never end, so its output must be read first or gathered with Collect.
ExitStatus Subprocess::Wait() {
    if (!Started()) return {};
    while (!ended_) {
        int status = 0;
        rusage usage{};
        const pid_t got = ::wait4(pid_, &status, 0, &usage);
        if (got == pid_) Reap(status, usage);
        // An interrupted wait is repeated; on other errors there is no status to get, and a
        // default one ends the loop.
        if (got < 0 && errno != EINTR) ended_ = ExitStatus{};
    }
    return *ended_;
}

OsResult Subprocess::Signal(int signal) {
    // Poll comes first so that a number already given back to the system is not signalled, as it
    // could name a different process by now.
    if (!Started() || Poll()) return OsResult::Failed(ESRCH, "kill");
    if (::kill(group_ ? -pid_ : pid_, signal) != 0) return OsResult::Failed(errno, "kill");
    return OsResult::Ok();
}

// Can be called repeatedly: a child that has already ended keeps its real status, and no signal is
// sent.
ExitStatus Subprocess::Kill() {
    if (!Started()) return {};
    if (!Poll()) {
        (void)::kill(group_ ? -pid_ : pid_, SIGKILL);
        return Wait();
    }
    return *ended_;
}

// Sends everything or fails. After a failure part of the data may already have reached the child,
// and the result does not say how much.
OsResult Subprocess::Write(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (!input_.IsOpen()) return OsResult::Failed(EBADF, "write");
        const ssize_t put = WriteHoldingPipeSignal(input_.Descriptor(), bytes, size);
        if (put < 0 && errno != EAGAIN) return OsResult::Failed(errno, "write");
        // EAGAIN arises only on a non-blocking pipe. The wait below also ends when the reader goes
        // away, and the next write then reports EPIPE.
        if (put < 0) {
            // The pipe is full: wait until the child takes some of it.
            pollfd room{input_.Descriptor(), POLLOUT, 0};
            (void)::ppoll(&room, 1, nullptr, nullptr);
            continue;
        }
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return OsResult::Ok();
}

// A child that reads its input to the end needs this to finish. A later Write of any bytes fails
// with EBADF.
void Subprocess::CloseInput() {
    input_.Close();
}

// Returns one line without its newline; the bound covers the whole call. An unfinished line is not
// returned but stays in `pending_` for a later call or for Collect.
std::optional<std::string> Subprocess::ReadLine(milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    char chunk[4096];
    for (;;) {
        const size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            // With "ab\ncd" pending, lf is 2: "ab" is returned and 3 characters go, which leaves
            // "cd" for the next call.
            pending_.erase(0, lf + 1);
            return line;
        }
        if (!output_.IsOpen()) return std::nullopt;
        // Output written just before the child ended may still be in the pipe, so it is fetched
        // before giving up. If that brings a newline, the next turn returns the line.
        if (Poll()) {
            Drain(output_, pending_);
            if (pending_.find('\n') == std::string::npos) return std::nullopt;
            continue;
        }
        const int64_t left = MicrosLeft(deadline);
        if (left <= 0) return std::nullopt;
        pollfd ready[2] = {{output_.Descriptor(), POLLIN, 0}, {processFd_, POLLIN, 0}};
        const timespec limit = Slice(left, processFd_ >= 0);
        (void)::ppoll(ready, processFd_ >= 0 ? 2 : 1, &limit, nullptr);
        // The read does not wait, so it does no harm when the wake-up came from the child's end or
        // the time limit.
        const PipeEnd::ReadResult r = output_.ReadWithin(chunk, sizeof chunk, milliseconds{0});
        if (r.got == PipeEnd::Got::Data) pending_.append(chunk, r.count);
        if (r.got == PipeEnd::Got::End || r.got == PipeEnd::Got::Failed) output_.Close();
    }
}

// Serves input, output and errors in one loop until the child ends or time runs out. Handling them
// one after another could lock up, with each side waiting on a full pipe that the other does not
// empty.
RunOutput Subprocess::Collect(milliseconds bound, std::string_view input) {
    RunOutput result;
    const Clock::time_point deadline = Clock::now() + bound;
    // Text that ReadLine had read ahead comes before anything still in the pipe.
    result.out = std::exchange(pending_, "");
    size_t written = 0;
    // With no input the child sees the end of it at once. If the pipe cannot be made non-blocking
    // it is closed as well, with the input unsent, because a waiting write would stop the reading
    // and defeat the bound.
    if (input.empty() || !input_.SetNonBlocking().ok()) CloseInput();
    char chunk[16384];
    while (Started() && !Poll()) {
        const int64_t left = MicrosLeft(deadline);
        if (left <= 0) break;
        // Room for all that can be watched together: two outputs, the input and the process
        // descriptor. Closed pipes are left out, so `count` changes from turn to turn.
        pollfd ready[4];
        nfds_t count = 0;
        PipeEnd* sources[2] = {&output_, &errors_};
        for (PipeEnd* source : sources)
            if (source->IsOpen()) ready[count++] = {source->Descriptor(), POLLIN, 0};
        if (input_.IsOpen()) ready[count++] = {input_.Descriptor(), POLLOUT, 0};
        if (processFd_ >= 0) ready[count++] = {processFd_, POLLIN, 0};
        const timespec limit = Slice(left, processFd_ >= 0);
        (void)::ppoll(ready, count, &limit, nullptr);
        std::string* into[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (!sources[i]->IsOpen()) continue;
            const PipeEnd::ReadResult r =
                sources[i]->ReadWithin(chunk, sizeof chunk, milliseconds{0});
            if (r.got == PipeEnd::Got::Data) into[i]->append(chunk, r.count);
            if (r.got == PipeEnd::Got::End || r.got == PipeEnd::Got::Failed) sources[i]->Close();
        }
        if (input_.IsOpen()) {
            const ssize_t put = WriteHoldingPipeSignal(input_.Descriptor(), input.data() + written,
                                                       input.size() - written);
            if (put > 0) written += static_cast<size_t>(put);
            // A full pipe is tried again next turn. A child that stopped reading is no error here:
            // the rest of the input is dropped and its output is still gathered.
            if ((put < 0 && errno != EAGAIN) || written == input.size()) CloseInput();
        }
    }
    // One more look, so a child that ended right at the deadline keeps its status. One that had to
    // be killed leaves `result.ended` empty, which tells the caller that time ran out.
    if (Started() && !Poll()) {
        Kill();
    } else {
        result.ended = ended_;
    }
    // What the child wrote before its end is still in the pipes. Draining does not wait, so a
    // grandchild holding a pipe open cannot delay the return.
    Drain(output_, result.out);
    Drain(errors_, result.err);
    return result;
}

// A failed start returns with only `started` filled in. Otherwise the child is over when this
// returns, because Collect kills one that exceeds the bound.
RunOutput Run(const SpawnOptions& options, milliseconds bound, std::string_view input) {
    Subprocess child;
    RunOutput result;
    result.started = child.Start(options);
    if (!result.started.ok()) return result;
    RunOutput collected = child.Collect(bound, input);
    collected.started = OsResult::Ok();
    return collected;
}

} // namespace platform
