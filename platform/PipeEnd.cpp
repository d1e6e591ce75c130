/*
 * Owns one pipe descriptor and turns the system calls on it into result values. The value -1 marks
 * a closed end; moving, releasing and closing all leave it behind, so a descriptor is closed by
 * one owner. Reads poll first to bound the wait, while writes loop until everything is out.
 */
#include "platform/PipeEnd.h"

#include "platform/TimeSpec.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace platform {

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
        Close();
        // Release leaves -1 in the other object, so its destructor does not close the descriptor
        // taken over here.
        fd_ = other.Release();
    }
    return *this;
}

OsResult PipeEnd::Make(PipeEnd& readEnd, PipeEnd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return OsResult::Failed(errno, "pipe");
    readEnd = PipeEnd(ends[0]);
    writeEnd = PipeEnd(ends[1]);
    return OsResult::Ok();
}

PipeEnd::ReadResult PipeEnd::ReadWithin(void* buffer, size_t n, std::chrono::milliseconds wait) {
    if (fd_ < 0) return {Got::Failed, 0, EBADF};
    pollfd ready{fd_, POLLIN, 0};
    const timespec limit =
        TimespecFromMicros(std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
    const int polled = ::ppoll(&ready, 1, &limit, nullptr);
    if (polled < 0)
        return errno == EINTR ? ReadResult{Got::Nothing, 0, 0} : ReadResult{Got::Failed, 0, errno};
    if (polled == 0) return {Got::Nothing, 0, 0};
    for (;;) {
        // A hang-up also ends the poll, though only POLLIN was asked for; the read then returns 0,
        // which becomes End.
        const ssize_t got = ::read(fd_, buffer, n);
        if (got > 0) return {Got::Data, static_cast<size_t>(got), 0};
        if (got == 0) return {Got::End, 0, 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {Got::Nothing, 0, 0};
        return {Got::Failed, 0, errno};
    }
}

OsResult PipeEnd::WriteAll(const void* buffer, size_t n) {
    if (fd_ < 0) return OsResult::Failed(EBADF, "write");
    const char* bytes = static_cast<const char*>(buffer);
    while (n > 0) {
        const ssize_t put = ::write(fd_, bytes, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return OsResult::Failed(errno, "write");
        }
        // A write may take only part: with 10 bytes left and 4 written, the next round starts 4
        // further on with 6.
        bytes += put;
        n -= static_cast<size_t>(put);
    }
    return OsResult::Ok();
}

bool PipeEnd::Grow(int bytes) {
    return fd_ >= 0 && ::fcntl(fd_, F_SETPIPE_SZ, bytes) >= 0;
}

OsResult PipeEnd::SetNonBlocking() {
    // A closed end skips both fcntl calls, so errno means nothing then and EBADF is reported
    // instead.
    const int flags = fd_ < 0 ? -1 : ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0)
        return OsResult::Failed(fd_ < 0 ? EBADF : errno, "fcntl O_NONBLOCK");
    return OsResult::Ok();
}

int PipeEnd::Release() {
    return std::exchange(fd_, -1);
}

void PipeEnd::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace platform
