#pragma once
// Line reading for the trace reader: lines of any length (up to the limit of a dynamic
// string) from a text file, read through a block buffer into a reusable dynamic string.

#include "support/DynStr0.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace TraceLines {

// Makes sure `line` has room for `needed` characters, keeping its first `keep`
// characters (at most its length: only those hold text). False if `needed` is above the
// limit of a dynamic string or no memory could be had.
bool Reserve(DynStr& line, std::size_t needed, std::size_t keep);

class LineReader {
  public:
    // The size of one read from the file.
    static constexpr std::size_t BlockSize = std::size_t{64} * 1024;

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    // A reader moves with its file and block; the one moved from is closed.
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&& other) noexcept;
    ~LineReader() { Close(); }

    // Opens the named file for reading and reads its first block; false if it cannot be
    // opened or read (a folder, say), with the reason in Error(). A file that is open
    // already is closed first.
    bool Open(const char* name);
    // The errno of the last Open that failed; 0 after one that succeeded.
    int Error() const { return error_; }
    // Whether the read that ended the input met a line longer than a dynamic string can
    // hold (rather than the end of the file or a read error).
    bool Overlong() const { return overlong_; }
    // Closes the file if one is open.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // Reads the next line into `line`, without its line feed. False at the end of the
    // input (text after the last line feed is not a line), after a read error, or for a
    // line longer than a dynamic string can hold; after the first false every further
    // read is false too. The buffer of `line` grows when a line needs more room and never
    // shrinks, so reading allocates only for a line longer than any before.
    bool ReadLine(DynStr& line);

    // Reads lines until one of non-zero length; its result is that of the last read.
    bool ReadNonEmptyLine(DynStr& line);

    // Reads the next line as ReadLine does, but gives it as a view that holds until the
    // next read or seek: in place in the block when the whole line lies there, otherwise
    // put together in `spill`, which keeps what was read across the refills. `spill`
    // grows to the longest line met either way, so memory and allocations follow the
    // longest line, wherever the block edges fall.
    bool ReadLineView(std::string_view& view, DynStr& spill) {
        if (!ended_ && next_ < end_) {
            const char* start = block_.get() + next_;
            const auto* mark = static_cast<const char*>(std::memchr(start, '\n', end_ - next_));
            if (mark != nullptr) {
                const auto length = static_cast<std::size_t>(mark - start);
                if ((spill.text && length <= spill.capacity) || Reserve(spill, length, 0)) {
                    view = {start, length};
                    next_ += length + 1;
                    return true;
                }
            }
        }
        // The line runs past the block (or the string could not grow): the copying read.
        const bool read = ReadLine(spill);
        view = spill.view();
        return read;
    }

    // Reads line views until one of non-zero length; its result is that of the last read.
    bool ReadNonEmptyLineView(std::string_view& view, DynStr& spill) {
        bool read;
        do {
            read = ReadLineView(view, spill);
        } while (read && view.empty());
        return read;
    }

    // The byte offset in the file of the next character a read takes.
    std::uint64_t Offset() const { return blockStart_ + next_; }
    // Goes to a byte offset of the open file, so that the next read starts there; the
    // end of the input is forgotten. Within the block in memory no read is needed;
    // otherwise the block is read with the offset in its middle. False when no file is
    // open or the file cannot be read there.
    bool Seek(std::uint64_t offset);

  private:
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> block_;
    std::size_t next_ = 0; // First unread character of the block.
    std::size_t end_ = 0;  // End of the valid characters of the block.
    bool ended_ = false;
    std::uint64_t blockStart_ = 0; // Offset in the file of the block's first character.
    int error_ = 0;
    bool overlong_ = false;

    bool Refill();
};

} // namespace TraceLines
