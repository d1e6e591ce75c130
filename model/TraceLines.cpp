#include "model/TraceLines.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

namespace TraceLines {

bool Reserve(DynStr& line, std::size_t needed, std::size_t keep) {
    if (line.text && needed <= line.capacity) return true;
    if (needed > DynStr0::MaxCapacity) return false;
    // Doubling keeps the number of re-allocations small for a file whose lines grow a
    // little at a time.
    const std::size_t doubled = static_cast<std::size_t>(line.capacity) * 2;
    const auto capacity = static_cast<uint32_t>(
        std::min<std::size_t>(std::max(needed, doubled), DynStr0::MaxCapacity));
    DynStr fresh;
    DynStr0::dStrCreate(fresh, capacity);
    if (!fresh.text) return false;
    keep = std::min<std::size_t>(keep, line.text ? line.length : 0);
    if (keep > 0) std::memcpy(fresh.text.get(), line.text.get(), keep);
    fresh.length = static_cast<uint32_t>(keep);
    fresh.text[keep] = '\0';
    line = std::move(fresh);
    return true;
}

bool LineReader::Open(const char* name) {
    Close();
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    file_ = std::fopen(name, "rb");
    if (file_ == nullptr) return false;
    if (!block_) block_.reset(new (std::nothrow) char[BlockSize]);
    if (!block_) {
        Close();
        return false;
    }
    next_ = end_ = 0;
    ended_ = false;
    blockStart_ = 0;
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
        if (!Reserve(line, length + take, length)) break;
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
