#include "model/TraceLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace TraceLines {

bool Reserve(DynStr& line, std::size_t needed, std::size_t keep) {
    if (line.text && needed <= line.capacity) return true;
    if (needed > DynStr0::MaxCapacity) return false;
    // Doubling keeps the number of re-allocations small for a file whose lines grow a
    // little at a time.
    const std::size_t doubled = static_cast<std::size_t>(line.capacity) * 2;
    const auto capacity = static_cast<uint32_t>(
        std::min<std::size_t>(std::max(needed, doubled), DynStr0::MaxCapacity));
    // Allocated here rather than by dStrCreate, whose limit is checked above: the reader
    // stops nowhere but in its results.
    DynStr fresh;
    fresh.text.reset(new (std::nothrow) char[std::size_t{capacity} + 1]);
    if (!fresh.text) return false;
    fresh.capacity = capacity;
    keep = std::min<std::size_t>(keep, line.text ? line.length : 0);
    if (keep > 0) std::memcpy(fresh.text.get(), line.text.get(), keep);
    fresh.length = static_cast<uint32_t>(keep);
    fresh.text[keep] = '\0';
    line = std::move(fresh);
    return true;
}

LineReader::LineReader(LineReader&& other) noexcept {
    *this = std::move(other);
}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this == &other) return *this;
    Close();
    file_ = std::exchange(other.file_, nullptr);
    block_ = std::move(other.block_);
    next_ = std::exchange(other.next_, 0);
    end_ = std::exchange(other.end_, 0);
    ended_ = std::exchange(other.ended_, true);
    blockStart_ = std::exchange(other.blockStart_, 0);
    error_ = std::exchange(other.error_, 0);
    overlong_ = std::exchange(other.overlong_, false);
    return *this;
}

bool LineReader::Open(const char* name) {
    Close();
    error_ = 0;
    overlong_ = false;
    file_ = std::fopen(name, "rb");
    if (file_ == nullptr) {
        error_ = errno != 0 ? errno : ENOENT;
        return false;
    }
    if (!block_) block_.reset(new (std::nothrow) char[BlockSize]);
    if (!block_) {
        Close();
        error_ = ENOMEM;
        return false;
    }
    // The first block is read at once, so that a file that opens but cannot be read (a
    // folder) fails here, with its reason.
    errno = 0;
    blockStart_ = 0;
    next_ = 0;
    end_ = std::fread(block_.get(), 1, BlockSize, file_);
    if (end_ < BlockSize && std::ferror(file_)) {
        const int reason = errno != 0 ? errno : EIO;
        Close();
        error_ = reason;
        return false;
    }
    ended_ = false;
    return true;
}

void LineReader::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    next_ = end_ = 0;
    ended_ = true;
}

bool LineReader::Refill() {
    if (file_ == nullptr || ended_) return false;
    blockStart_ += end_;
    next_ = 0;
    end_ = std::fread(block_.get(), 1, BlockSize, file_);
    // A short read means the end of the file or a read error; either ends the input
    // once the characters read so far are used.
    return end_ > 0;
}

bool LineReader::ReadLine(DynStr& line) {
    if (ended_ || file_ == nullptr) return false;
    std::size_t length = 0;
    for (;;) {
        if (next_ == end_ && !Refill()) break;
        const char* start = block_.get() + next_;
        const std::size_t available = end_ - next_;
        const auto* mark = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t take = mark ? static_cast<std::size_t>(mark - start) : available;
        if (!Reserve(line, length + take, length)) {
            overlong_ = true;
            break;
        }
        std::memcpy(line.text.get() + length, start, take);
        length += take;
        next_ += take;
        // The string's length follows what it holds, so that a re-allocation at the next
        // piece keeps all of it.
        line.length = static_cast<uint32_t>(length);
        if (mark != nullptr) {
            ++next_; // The line feed itself.
            line.text[length] = '\0';
            return true;
        }
    }
    // The input ended (or failed) before a line feed: no line.
    ended_ = true;
    if (line.text) {
        line.length = 0;
        line.text[0] = '\0';
    }
    return false;
}

bool LineReader::Seek(std::uint64_t offset) {
    if (file_ == nullptr) return false;
    overlong_ = false;
    if (offset >= blockStart_ && offset < blockStart_ + end_) {
        next_ = static_cast<std::size_t>(offset - blockStart_);
        ended_ = false;
        return true;
    }
    // The block is read with the offset in its middle, so that the next moves of a
    // reader that steps back and forth stay inside it.
    const std::uint64_t start = offset > BlockSize / 2 ? offset - BlockSize / 2 : 0;
    if (start > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        fseeko(file_, static_cast<off_t>(start), SEEK_SET) != 0)
        return false;
    const std::size_t got = std::fread(block_.get(), 1, BlockSize, file_);
    if (got < BlockSize && std::ferror(file_)) {
        std::clearerr(file_);
        next_ = end_ = 0;
        blockStart_ = start;
        return false;
    }
    blockStart_ = start;
    end_ = got;
    next_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset - start, got));
    ended_ = false;
    return true;
}

bool LineReader::ReadNonEmptyLine(DynStr& line) {
    bool ok;
    do {
        ok = ReadLine(line);
    } while (ok && line.length == 0);
    return ok;
}

} // namespace TraceLines
