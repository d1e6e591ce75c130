#include "platform/PipeService.h"

#include "platform/TaskSignals.h"
#include "platform/TimeSpec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace platform::PipeService {

namespace {

// ---- Thin layer over the OS calls: every call gives a result that must be looked at. ----

struct [[nodiscard]] SysResult {
    long value; // the call's result, -1 on failure
    int err;    // errno after a failure, 0 on success
    bool ok() const { return err == 0; }
};

SysResult Checked(long value) {
    return value < 0 ? SysResult{-1, errno} : SysResult{value, 0};
}

enum class ReadKind { Data, Again, End, Error };

struct [[nodiscard]] SysRead {
    ReadKind kind;
    long count;
    int err;
};

SysRead SysReadFd(int fd, void* buffer, size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, n);
        if (got > 0) return {ReadKind::Data, got, 0};
        if (got == 0) return {ReadKind::End, 0, 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {ReadKind::Again, 0, errno};
        return {ReadKind::Error, -1, errno};
    }
}

// A read that never waits, whatever the descriptor's blocking mode (preadv2 with
// RWF_NOWAIT). Kernels whose pipes do not support it answer EOPNOTSUPP or EINVAL; the
// first such answer turns the call off for good, and it then reports Again, so callers
// wait and read as before.
SysRead SysReadNowFd(int fd, void* buffer, size_t n) {
    static std::atomic<bool> unsupported{false};
    if (unsupported.load(std::memory_order_relaxed)) return {ReadKind::Again, 0, EAGAIN};
    iovec part{buffer, n};
    for (;;) {
        const ssize_t got = ::preadv2(fd, &part, 1, -1, RWF_NOWAIT);
        if (got > 0) return {ReadKind::Data, got, 0};
        if (got == 0) return {ReadKind::End, 0, 0};
        if (errno == EINTR) continue;
        if (errno == EOPNOTSUPP || errno == EINVAL) {
            unsupported.store(true, std::memory_order_relaxed);
            return {ReadKind::Again, 0, EAGAIN};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {ReadKind::Again, 0, errno};
        return {ReadKind::Error, -1, errno};
    }
}

// Writes with SIGPIPE blocked: the first write blocks it for the calling thread for good
// (the thread never wants it), and a SIGPIPE raised by a failing write is taken back, so a
// reader that went away shows up as EPIPE only.
SysResult SysWriteFd(int fd, const void* buffer, size_t n) {
    static thread_local bool pipeSignalBlocked = false;
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    if (!pipeSignalBlocked) {
        pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
        pipeSignalBlocked = true;
    }

    size_t done = 0;
    int err = 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (done < n) {
        const ssize_t put = ::write(fd, bytes + done, n - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        err = put < 0 ? errno : EIO;
        break;
    }
    if (err == EPIPE) {
        const timespec zero{};
        while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    return {static_cast<long>(done), err};
}

// Polls one descriptor; EINTR counts as "nothing yet".
struct [[nodiscard]] SysPoll {
    short revents;
    int err;
};

SysPoll SysPollFd(int fd, short events, std::chrono::microseconds wait) {
    pollfd p{fd, events, 0};
    const timespec limit = TimespecFromMicros(wait.count());
    const int ready = ::ppoll(&p, 1, &limit, nullptr);
    if (ready < 0) return {0, errno == EINTR ? 0 : errno};
    return {ready == 0 ? short{0} : p.revents, 0};
}

void SysSleep(std::chrono::microseconds wait) {
    const timespec limit = TimespecFromMicros(wait.count());
    (void)::ppoll(nullptr, 0, &limit, nullptr); // An early wake-up only shortens the pause.
}

// ---- Service state. ----

thread_local int32_t lastError = ErrNone;

// Bytes a read handle has taken from the kernel and not handed out yet. One OS read fills
// it with whatever is waiting (up to its size), so a caller that reads a message in small
// blocks makes one OS call per message instead of one per block. Only the handle's own
// Read, ReadWithin and WaitForChar see it; closing the handle drops what is left.
struct ReadAhead {
    static constexpr size_t Size = 65536; // the kernel's default FIFO buffer
    std::mutex lock;
    std::unique_ptr<char[]> bytes = std::make_unique<char[]>(Size);
    size_t begin = 0;
    size_t end = 0;

    bool Empty() const { return begin == end; }
    // Hands out up to n waiting bytes (the caller holds the lock).
    int32_t Take(void* buffer, int32_t n) {
        const size_t count = std::min(end - begin, static_cast<size_t>(n));
        std::memcpy(buffer, bytes.get() + begin, count);
        begin += count;
        return static_cast<int32_t>(count);
    }
    void Fill(long count) {
        begin = 0;
        end = static_cast<size_t>(count);
    }
};

struct Entry {
    int fd = -1;
    int32_t mode = 0;
    std::shared_ptr<ReadAhead> ahead; // read handles only
};

// What a call needs of an open handle; the read-ahead stays alive while the call uses it,
// even if another thread closes the handle meanwhile.
struct Opened {
    int fd = -1;
    std::shared_ptr<ReadAhead> ahead;
};

std::mutex tableLock;
std::vector<Entry> table; // Handle h is table[h - 1].
int32_t openBoundMs = 3000;

int32_t FromErrno(int err) {
    switch (err) {
    case 0: return ErrNone;
    case ENOMEM: return ErrNoFreeStore;
    case EPIPE: return ErrBrokenPipe;
    case EAGAIN: return ErrWouldBlock;
    case EBADF: return ErrBadHandle;
    default: return ErrSystemBase + err;
    }
}

int32_t Fail(int32_t code) {
    lastError = code;
    return code;
}

// The descriptor and read-ahead of an open handle; fd -1 (with IoErr set) when the handle
// is not open.
Opened Lookup(Handle handle) {
    std::lock_guard guard(tableLock);
    if (handle < 1 || static_cast<size_t>(handle) > table.size() || table[handle - 1].fd < 0) {
        lastError = ErrBadHandle;
        return {};
    }
    const Entry& entry = table[handle - 1];
    return {entry.fd, entry.ahead};
}

// The descriptor of an open handle, or -1 (with IoErr set).
int Descriptor(Handle handle) {
    return Lookup(handle).fd;
}

Handle Register(int fd, int32_t mode) {
    Entry entry{fd, mode, nullptr};
    if (mode == ModeOldFile) entry.ahead = std::make_shared<ReadAhead>();
    std::lock_guard guard(tableLock);
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].fd < 0) {
            table[i] = std::move(entry);
            return static_cast<Handle>(i + 1);
        }
    }
    table.push_back(std::move(entry));
    return static_cast<Handle>(table.size());
}

// Waits until poll reports one of `ready` for `fd` (non-zero) or the time is up (0, also
// after a failure, with IoErr set). A hang-up that is not `ready` (a reader whose writer is
// gone) would be reported at once on every poll: the wait then looks again every 5 ms
// instead of spinning, in case a new writer comes.
int32_t PollFor(int fd, short events, short ready, int32_t microseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::microseconds(std::max<int32_t>(0, microseconds));
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        const SysPoll polled = SysPollFd(fd, events, std::max(left, std::chrono::microseconds(0)));
        if (polled.err != 0) {
            Fail(FromErrno(polled.err));
            return 0;
        }
        if (polled.revents & ready) return -1;
        if (polled.revents & POLLNVAL) {
            Fail(ErrBadHandle);
            return 0;
        }
        if (left.count() <= 0) return 0;
        if (polled.revents & (POLLHUP | POLLERR)) {
            const auto rest =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            SysSleep(std::min(rest, std::chrono::microseconds(5000)));
        }
    }
}

// The outcome of a kernel read as this service reports it.
int32_t ReadResult(const SysRead& got) {
    switch (got.kind) {
    case ReadKind::Data: return static_cast<int32_t>(got.count);
    case ReadKind::End: return 0;
    case ReadKind::Again: Fail(ErrWouldBlock); return -1;
    case ReadKind::Error: Fail(FromErrno(got.err)); return -1;
    }
    return -1;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool BreakSet() {
    return (PeekSignals() & BreakSignal) != 0;
}

// Makes sure `dir` is a directory of ours that nobody else can write into.
bool CheckDirectory(const std::string& dir, int32_t& error) {
    if (dir.empty()) {
        error = ErrDirectory;
        return false;
    }
    const SysResult made = Checked(::mkdir(dir.c_str(), 0700));
    if (!made.ok() && made.err != EEXIST) {
        error = ErrDirectory;
        return false;
    }
    struct stat st {};
    const SysResult looked = Checked(::lstat(dir.c_str(), &st));
    if (!looked.ok() || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = ErrDirectory;
        return false;
    }
    return true;
}

// Applies a minimum buffer size to the pipe behind fd; a size the kernel refuses is left.
void ApplyMinSize(int fd, int32_t minSize) {
    if (minSize <= 0) return;
    const SysResult current = Checked(::fcntl(fd, F_GETPIPE_SZ));
    if (!current.ok() || current.value >= minSize) return;
    const SysResult grown = Checked(::fcntl(fd, F_SETPIPE_SZ, minSize));
    (void)grown; // "Where the kernel allows": a refusal keeps the default size.
}

bool SetNonBlocking(int fd, bool on) {
    const SysResult flags = Checked(::fcntl(fd, F_GETFL));
    if (!flags.ok()) return false;
    const long wanted = on ? (flags.value | O_NONBLOCK) : (flags.value & ~long{O_NONBLOCK});
    return Checked(::fcntl(fd, F_SETFL, wanted)).ok();
}

} // namespace

std::optional<std::string_view> WithoutPrefix(std::string_view path) {
    constexpr std::string_view prefix = "PIPE:";
    if (path.size() < prefix.size() || !EqualNoCase(path.substr(0, prefix.size()), prefix))
        return std::nullopt;
    return path.substr(prefix.size());
}

std::optional<PipePath> ParsePipePath(std::string_view path, int32_t& error) {
    const std::optional<std::string_view> named = WithoutPrefix(path);
    if (!named) {
        error = ErrNotFound;
        return std::nullopt;
    }
    std::string_view rest = *named;
    std::string_view options;
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
        options = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
    }
    error = ErrInvalidName;
    if (rest.empty() || rest == "." || rest == ".." || rest.size() > NAME_MAX) return std::nullopt;
    if (rest.find('\0') != std::string_view::npos) return std::nullopt;
    if (options.find('/') != std::string_view::npos) return std::nullopt;

    PipePath parsed{std::string(rest), 0};
    if (!options.empty()) {
        error = ErrBadOptions;
        int64_t size = 0;
        const auto [end, ec] =
            std::from_chars(options.data(), options.data() + options.size(), size);
        if (ec != std::errc{} || end != options.data() + options.size() || size < 1 ||
            size > (1 << 20)) {
            return std::nullopt;
        }
        parsed.minSize = static_cast<int32_t>(size);
    }
    error = ErrNone;
    return parsed;
}

std::optional<std::string> PipeDirectory(int32_t& error) {
    std::string dir;
    if (const char* own = std::getenv("VANTOR_PIPE_DIR"); own != nullptr && *own != '\0') {
        dir = own;
    } else if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
        dir = std::string(run) + "/vantor-pipes";
    } else {
        dir = "/tmp/vantor-pipes-" + std::to_string(::geteuid());
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!CheckDirectory(dir, error)) return std::nullopt;
    error = ErrNone;
    return dir;
}

void SetOpenBound(int32_t milliseconds) {
    openBoundMs = std::max<int32_t>(0, milliseconds);
}
int32_t OpenBound() {
    return openBoundMs;
}

Handle Open(std::string_view path, int32_t mode) {
    int32_t error = ErrNone;
    if (mode != ModeOldFile && mode != ModeNewFile) {
        Fail(ErrBadOptions);
        return 0;
    }
    const std::optional<PipePath> parsed = ParsePipePath(path, error);
    if (!parsed) {
        Fail(error);
        return 0;
    }
    const std::optional<std::string> dir = PipeDirectory(error);
    if (!dir) {
        Fail(error);
        return 0;
    }
    const std::string file = *dir + "/" + parsed->name;

    // The first end to arrive makes the FIFO; an existing one must be a FIFO of ours.
    const SysResult made = Checked(::mkfifo(file.c_str(), 0600));
    if (!made.ok() && made.err != EEXIST) {
        Fail(FromErrno(made.err));
        return 0;
    }
    struct stat st {};
    const SysResult looked = Checked(::lstat(file.c_str(), &st));
    if (!looked.ok() || !S_ISFIFO(st.st_mode) || st.st_uid != ::geteuid()) {
        Fail(ErrWrongType);
        return 0;
    }

    const int flags = (mode == ModeOldFile ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_CLOEXEC;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(openBoundMs);
    auto pause = std::chrono::microseconds(500);
    int fd = -1;
    for (;;) {
        const SysResult opened = Checked(::open(file.c_str(), flags));
        if (opened.ok()) {
            fd = static_cast<int>(opened.value);
            break;
        }
        if (opened.err == EINTR) continue;
        // A writer finds no reader yet: wait a little and try again, up to the bound.
        if (opened.err != ENXIO) {
            Fail(FromErrno(opened.err));
            return 0;
        }
        if (BreakSet()) {
            Fail(ErrInterrupted);
            return 0;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            Fail(ErrNoPeer);
            return 0;
        }
        SysSleep(std::min(pause, left));
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    if (!SetNonBlocking(fd, false)) {
        const int err = errno;
        (void)::close(fd);
        Fail(FromErrno(err));
        return 0;
    }
    ApplyMinSize(fd, parsed->minSize);
    return Register(fd, mode);
}

Handle Adopt(int descriptor, int32_t mode) {
    if (descriptor < 0) {
        Fail(ErrBadHandle);
        return 0;
    }
    return Register(descriptor, mode);
}

bool Close(Handle handle) {
    int fd = -1;
    {
        std::lock_guard guard(tableLock);
        if (handle < 1 || static_cast<size_t>(handle) > table.size() || table[handle - 1].fd < 0) {
            lastError = ErrBadHandle;
            return false;
        }
        fd = table[handle - 1].fd;
        table[handle - 1] = Entry{};
    }
    // After close the descriptor is gone whatever close reports, so there is nothing to retry.
    const SysResult closed = Checked(::close(fd));
    if (!closed.ok()) Fail(FromErrno(closed.err));
    return true;
}

int32_t Read(Handle handle, void* buffer, int32_t n) {
    const Opened h = Lookup(handle);
    if (h.fd < 0) return -1;
    if (n <= 0) return 0;
    if (!h.ahead) return ReadResult(SysReadFd(h.fd, buffer, static_cast<size_t>(n)));
    std::lock_guard guard(h.ahead->lock);
    if (!h.ahead->Empty()) return h.ahead->Take(buffer, n);
    if (static_cast<size_t>(n) >= ReadAhead::Size)
        return ReadResult(SysReadFd(h.fd, buffer, static_cast<size_t>(n)));
    // Blocks (in blocking mode) until input comes, then takes all that is waiting.
    const SysRead got = SysReadFd(h.fd, h.ahead->bytes.get(), ReadAhead::Size);
    if (got.kind != ReadKind::Data) return ReadResult(got);
    h.ahead->Fill(got.count);
    return h.ahead->Take(buffer, n);
}

int32_t Write(Handle handle, const void* buffer, int32_t n) {
    const int fd = Descriptor(handle);
    if (fd < 0) return -1;
    if (n <= 0) return 0;
    const SysResult put = SysWriteFd(fd, buffer, static_cast<size_t>(n));
    if (!put.ok()) {
        Fail(FromErrno(put.err));
        return put.value > 0 ? static_cast<int32_t>(put.value) : -1;
    }
    return static_cast<int32_t>(put.value);
}

int32_t WaitForChar(Handle handle, int32_t microseconds) {
    const Opened h = Lookup(handle);
    if (h.fd < 0) return 0;
    if (h.ahead) {
        std::lock_guard guard(h.ahead->lock);
        if (!h.ahead->Empty()) return -1;
    }
    return PollFor(h.fd, POLLIN, POLLIN, microseconds);
}

int32_t ReadWithin(Handle handle, void* buffer, int32_t n, int32_t microseconds) {
    const Opened h = Lookup(handle);
    if (h.fd < 0) return -1;
    if (n <= 0) return 0;
    // Input that is already waiting (the usual case inside a message) costs at most one
    // call: from the read-ahead, or taken from the kernel without waiting.
    if (h.ahead) {
        std::lock_guard guard(h.ahead->lock);
        if (!h.ahead->Empty()) return h.ahead->Take(buffer, n);
        const SysRead now = SysReadNowFd(h.fd, h.ahead->bytes.get(), ReadAhead::Size);
        if (now.kind == ReadKind::Data) {
            h.ahead->Fill(now.count);
            return h.ahead->Take(buffer, n);
        }
    } else {
        const SysRead now = SysReadNowFd(h.fd, buffer, static_cast<size_t>(n));
        if (now.kind == ReadKind::Data) return static_cast<int32_t>(now.count);
    }
    // Nothing waiting, the writer gone or a failure: wait and read exactly as a caller of
    // WaitForChar and Read would, which also reports a failure the same way.
    if (WaitForChar(handle, microseconds) == 0) return 0;
    return Read(handle, buffer, n);
}

int32_t WaitForWrite(Handle handle, int32_t microseconds) {
    const int fd = Descriptor(handle);
    if (fd < 0) return 0;
    // A gone reader counts as ready: the write then fails at once.
    return PollFor(fd, POLLOUT, POLLOUT | POLLERR | POLLHUP, microseconds);
}

int32_t SetBlockingMode(Handle handle, int32_t mode) {
    const int fd = Descriptor(handle);
    if (fd < 0) return 0;
    if (mode != BlockingMode && mode != NonBlockingMode) {
        Fail(ErrBadOptions);
        return 0;
    }
    const SysResult flags = Checked(::fcntl(fd, F_GETFL));
    if (!flags.ok()) {
        Fail(FromErrno(flags.err));
        return 0;
    }
    const int32_t previous = (flags.value & O_NONBLOCK) ? NonBlockingMode : BlockingMode;
    if (!SetNonBlocking(fd, mode == NonBlockingMode)) {
        Fail(FromErrno(errno));
        return 0;
    }
    return previous;
}

int32_t IoErr() {
    return lastError;
}
void SetIoErr(int32_t code) {
    lastError = code;
}

std::string IoErrText(int32_t code) {
    switch (code) {
    case ErrNone: return "no error";
    case ErrNoFreeStore: return "no free store";
    case ErrBadOptions: return "bad pipe options";
    case ErrNoPeer: return "no peer opened the other end in time";
    case ErrNotFound: return "not a PIPE: path";
    case ErrInvalidName: return "invalid pipe name";
    case ErrWrongType: return "pipe file is not a FIFO of this user";
    case ErrDirectory: return "pipe directory missing or unsafe";
    case ErrBadHandle: return "not an open pipe";
    case ErrWouldBlock: return "operation would block";
    case ErrBrokenPipe: return "reader of the pipe is gone";
    case ErrInterrupted: return "interrupted by the break signal";
    default: break;
    }
    if (code > ErrSystemBase) return std::strerror(code - ErrSystemBase);
    return "error " + std::to_string(code);
}

} // namespace platform::PipeService
