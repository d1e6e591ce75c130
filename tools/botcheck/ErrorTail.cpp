#include "tools/botcheck/ErrorTail.h"

#include <algorithm>
#include <chrono>

namespace Botcheck {

ErrorTail::~ErrorTail() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (reader_.joinable()) reader_.join();
}

bool ErrorTail::Open() {
    return platform::PipeEnd::Make(read_, write_).ok();
}

void ErrorTail::StartReading() {
    write_.Close();
    if (!read_.IsOpen() || reader_.joinable()) return;
    reader_ = std::thread([this] { ReadLoop(); });
}

void ErrorTail::ReadLoop() {
    char chunk[16384];
    for (;;) {
        // The wait is sliced so that a stop request is seen even while a descendant of the
        // player keeps the pipe open without writing.
        const platform::PipeEnd::ReadResult got =
            read_.ReadWithin(chunk, sizeof chunk, std::chrono::milliseconds(100));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        if (got.got == platform::PipeEnd::Got::Nothing) continue;
        if (got.got != platform::PipeEnd::Got::Data) break;
        std::lock_guard<std::mutex> lock(mutex_);
        total_ += got.count;
        buffer_.append(chunk, got.count);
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
