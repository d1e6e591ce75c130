#include "tools/botcheck/ErrorTail.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Botcheck {

ErrorTail::~ErrorTail() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (reader_.joinable()) reader_.join();
    if (readFd_ >= 0) close(readFd_);
    if (writeFd_ >= 0) close(writeFd_);
}

bool ErrorTail::Open() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    return true;
}

void ErrorTail::StartReading() {
    if (writeFd_ >= 0) close(writeFd_);
    writeFd_ = -1;
    if (readFd_ < 0 || reader_.joinable()) return;
    reader_ = std::thread([this] { ReadLoop(); });
}

void ErrorTail::ReadLoop() {
    char chunk[16384];
    for (;;) {
        // The wait is sliced so that a stop request is seen even while a descendant of the
        // player keeps the pipe open without writing.
        pollfd ready{readFd_, POLLIN, 0};
        const int polled = poll(&ready, 1, 100);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) continue;
        const ssize_t got = read(readFd_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        total_ += static_cast<uint64_t>(got);
        buffer_.append(chunk, static_cast<size_t>(got));
        // Cutting the head only once the buffer holds twice what is kept moves each byte
        // at most once on average.
        if (buffer_.size() > 2 * keep_) buffer_.erase(0, buffer_.size() - keep_);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    atEnd_ = true;
    ended_.notify_all();
}

bool ErrorTail::AwaitEnd(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!reader_.joinable()) return atEnd_;
    return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return atEnd_; });
}

std::string ErrorTail::Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t shown = std::min(buffer_.size(), keep_);
    return buffer_.substr(buffer_.size() - shown);
}

uint64_t ErrorTail::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_ - std::min<uint64_t>(buffer_.size(), keep_);
}

} // namespace Botcheck
