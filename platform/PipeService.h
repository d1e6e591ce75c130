#pragma once
// The pipe service: named first-in-first-out pipes reached by the path "PIPE:NAME" or
// "PIPE:NAME/OPTIONS". NAME is a FIFO file in the pipe directory; OPTIONS is a buffer size
// in bytes, taken as a minimum (the kernel's default size is never reduced).
//
// The pipe directory is $VANTOR_PIPE_DIR when set, else $XDG_RUNTIME_DIR/vantor-pipes,
// else /tmp/vantor-pipes-<uid>. A missing directory is created with mode 0700; a directory
// that is a symbolic link, is not owned by the user or is writable by group or others is
// refused. The first end to open a pipe creates its FIFO.
//
// A read handle keeps a read-ahead of its own: one OS read takes everything that is waiting
// (up to 64 KB) and later reads, waits and ReadWithin are served from it first, so reading
// a message in small blocks costs one OS call per message. Closing the handle drops
// what is left in it. A handle serves one thread at a time: a blocking Read keeps its
// read-ahead locked until input comes.
//
// Handles are small positive numbers; 0 means "no handle". Every failing call sets the
// calling thread's last error (IoErr). A write to a pipe whose reader is gone fails with
// ErrBrokenPipe instead of raising SIGPIPE.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::PipeService {

using Handle = int32_t;

// Open modes: an existing object for reading, a new one for writing.
constexpr int32_t ModeOldFile = 1005;
constexpr int32_t ModeNewFile = 1006;

// Blocking modes for SetBlockingMode.
constexpr int32_t BlockingMode = 1;
constexpr int32_t NonBlockingMode = 2;

// Last-error codes. 103 is the platform's "no free store"; the others are this service's.
constexpr int32_t ErrNone = 0;
constexpr int32_t ErrNoFreeStore = 103;
constexpr int32_t ErrBadOptions = 115;    // OPTIONS is not a buffer size
constexpr int32_t ErrNoPeer = 202;        // nobody opened the other end within the bound
constexpr int32_t ErrNotFound = 205;      // the path does not start with "PIPE:"
constexpr int32_t ErrInvalidName = 210;   // NAME would leave the pipe directory or is unusable
constexpr int32_t ErrWrongType = 212;     // NAME exists but is not a FIFO of the user's
constexpr int32_t ErrDirectory = 218;     // the pipe directory is missing, unsafe or unusable
constexpr int32_t ErrBadHandle = 114;     // the handle is not an open pipe
constexpr int32_t ErrWouldBlock = 226;    // non-blocking read or write found nothing to do
constexpr int32_t ErrBrokenPipe = 227;    // the reader of a written pipe is gone
constexpr int32_t ErrInterrupted = 228;   // the break signal stopped a waiting open
constexpr int32_t ErrSystemBase = 100000; // other OS failures: ErrSystemBase + errno

// A parsed pipe path.
struct PipePath {
    std::string name;    // the FIFO's file name inside the pipe directory
    int32_t minSize = 0; // requested buffer size in bytes; 0 when none was given
};

// `path` without its "PIPE:" prefix, matched without regard to case; nothing when it has
// none.
std::optional<std::string_view> WithoutPrefix(std::string_view path);

// Splits and checks "PIPE:NAME[/OPTIONS]". The prefix is matched without regard to case.
// Fails (nothing, with `error` set) when the prefix is missing, when NAME is empty, "." or
// "..", holds a NUL byte or is longer than a file name may be, when a further "/" follows,
// or when OPTIONS is not a decimal size from 1 to 1 MiB. An empty OPTIONS counts as none.
std::optional<PipePath> ParsePipePath(std::string_view path, int32_t& error);

// The pipe directory, created when missing; nothing (with `error` set) when it is unsafe or
// cannot be made.
std::optional<std::string> PipeDirectory(int32_t& error);

// How long an open waits for the other end of a pipe before it fails (milliseconds).
// The default is 3000.
void SetOpenBound(int32_t milliseconds);
int32_t OpenBound();

// Opens a pipe: ModeOldFile for reading, ModeNewFile for writing. A read open returns at
// once; a write open waits (at most the open bound, and never past a break signal) for a
// reader. Returns the handle, or 0 with IoErr set. The handle starts in blocking mode.
Handle Open(std::string_view path, int32_t mode);

// Takes over a descriptor the caller opened (for example one end of an anonymous pipe),
// so that it can be used like an opened pipe. Returns 0 for a negative descriptor.
Handle Adopt(int descriptor, int32_t mode);

// Closes the handle; unknown handles are ignored. Returns FALSE for an unknown handle.
bool Close(Handle handle);

// Reads at most n bytes: the count read (1..n), 0 at end of data (no writer), -1 on failure
// (ErrWouldBlock in non-blocking mode when nothing is waiting). Interrupted reads are
// retried.
int32_t Read(Handle handle, void* buffer, int32_t n);

// Writes n bytes and returns how many were written; a result other than n is a failure
// described by IoErr. In non-blocking mode a full pipe ends the write early.
int32_t Write(Handle handle, const void* buffer, int32_t n);

// Non-zero when input can be read within `microseconds` (data is waiting); 0 otherwise.
// A pipe whose writer is gone has no input: the call then waits the whole time without
// spinning, in case a new writer comes.
int32_t WaitForChar(Handle handle, int32_t microseconds);

// WaitForChar and Read in one: reads at most n bytes once input is waiting, waiting for it
// at most `microseconds` as WaitForChar does (also when the writer is gone). Returns the
// count read (1..n), 0 when no input came within the time, -1 on failure (IoErr). Input
// that is already waiting is taken with one OS call instead of two.
int32_t ReadWithin(Handle handle, void* buffer, int32_t n, int32_t microseconds);

// Non-zero when at least one byte can be written within `microseconds`; also non-zero
// when the reader is gone (a write will then fail at once). 0 on time-out.
int32_t WaitForWrite(Handle handle, int32_t microseconds);

// Switches between BlockingMode and NonBlockingMode; returns the previous mode, or 0 on
// failure.
int32_t SetBlockingMode(Handle handle, int32_t mode);

// The calling thread's last error, and a way to set it.
int32_t IoErr();
void SetIoErr(int32_t code);

// A short English description of an error code, for reports.
std::string IoErrText(int32_t code);

} // namespace platform::PipeService
