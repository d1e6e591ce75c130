#pragma once
// One end of an anonymous pipe, closed when its owner lets go of it. Both ends are made
// closed-on-exec, so a child process gets an end only as one of its standard streams.

#include "platform/OsResult.h"

#include <chrono>
#include <cstddef>

namespace platform {

class PipeEnd {
  public:
    PipeEnd() = default;
    ~PipeEnd() { Close(); }
    PipeEnd(PipeEnd&& other) noexcept : fd_(other.Release()) {}
    PipeEnd& operator=(PipeEnd&& other) noexcept;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    // Makes a pipe; its read end and its write end.
    static OsResult Make(PipeEnd& readEnd, PipeEnd& writeEnd);

    enum class Got { Data, End, Nothing, Failed };
    struct [[nodiscard]] ReadResult {
        Got got;
        size_t count; // bytes read when Data
        int err;      // errno when Failed
    };
    // Reads at most n bytes once some are waiting, waiting at most `wait`: Data, End (every
    // writer has closed its end and nothing is left), Nothing (the wait passed) or Failed.
    // Interrupted calls go on.
    ReadResult ReadWithin(void* buffer, size_t n, std::chrono::milliseconds wait);

    // Writes all n bytes, waiting while the pipe is full. EPIPE when the reader is gone
    // (the calling program decides what SIGPIPE does).
    OsResult WriteAll(const void* buffer, size_t n);

    // Asks the kernel for a buffer of at least `bytes`; best effort, FALSE when refused.
    bool Grow(int bytes);
    // Reads on this end return at once from now on (Again instead of a wait).
    OsResult SetNonBlocking();

    bool IsOpen() const { return fd_ >= 0; }
    // The descriptor, -1 when closed. It stays owned by this object.
    int Descriptor() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int Release();
    void Close();

  private:
    explicit PipeEnd(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace platform
