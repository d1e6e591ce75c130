#pragma once
// The refill edges of a line reader that reads its pipe in blocks of `block` bytes: long
// lines that start just before, at and just after a block's edge, and lines of several
// blocks, each read into a growing string, into a fixed array and as a view. Both pipe
// layers (the player library's and the dice player's own) are checked with this one table.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace refill_edges {

// Short lines that fill exactly `bytes` bytes of the stream (line feeds included).
inline std::vector<std::string> Filler(int32_t bytes) {
    std::vector<std::string> lines;
    while (bytes > 40) {
        lines.push_back("filler " + std::to_string(1000 + lines.size()));
        bytes -= static_cast<int32_t>(lines.back().size()) + 1;
    }
    if (bytes > 0) lines.emplace_back(static_cast<size_t>(bytes - 1), 'f');
    return lines;
}

// A line of `length` characters of counted tokens, so that a lost piece changes it.
inline std::string Counted(size_t length) {
    std::string line;
    for (int i = 0; line.size() < length; ++i) line += std::to_string(i) + ' ';
    line.resize(length);
    return line;
}

// The ways a line is read.
enum class Kind { Growing, Fixed, View };

// What the checker needs of a reader.
struct Reader {
    std::function<void(const std::string&)> send;           // bytes into the pipe
    std::function<bool(Kind kind, std::string& line)> read; // one line, read as `kind` says
    std::function<int32_t()> readCount;                     // bytes the last refill took
    std::function<int32_t()> position;                      // the next byte's place in them
    std::function<bool()> needsRead;                        // the buffer is used up
};

// A long line starts `before` bytes ahead of a refill edge; all bytes wait in the pipe, so
// every refill takes `block` of them.
inline void Check(int32_t block, const Reader& reader) {
    const int32_t longLine = 2500; // "0 1 2 ...": byte 1002 is inside a token.
    const int32_t tail = longLine % block;
    struct Case {
        const char* what;
        int32_t length;
        int32_t before;
    };
    const Case cases[] = {
        {"edge before the line", longLine, 0},
        {"edge after its first character", longLine, 1},
        {"edge inside a token", longLine, 1003},
        {"edge after a blank", longLine, 1002},
        {"edge just before the line feed", longLine, tail},
        {"edge just after the line feed", longLine, tail + 1},
        {"line of several refills ending at an edge", 3 * block + 100, 100},
    };
    for (const Kind kind : {Kind::Growing, Kind::Fixed, Kind::View}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == Kind::Fixed     ? ", fixed array"
                                                : kind == Kind::Growing ? ", growing string"
                                                                        : ", view"));
            std::vector<std::string> lines = Filler(block - c.before);
            const size_t fill = lines.size();
            lines.push_back(Counted(static_cast<size_t>(c.length)));
            lines.push_back("after");
            lines.push_back(Counted(static_cast<size_t>(c.length / 2)));
            std::string bytes;
            for (const std::string& l : lines) bytes += l + '\n';
            reader.send(bytes);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (i == fill) {
                    // The filler ended where the case says, inside the first refill.
                    ASSERT_EQ(reader.readCount(), block);
                    ASSERT_EQ(reader.position(), block - c.before);
                }
                std::string got;
                ASSERT_TRUE(reader.read(kind, got)) << "line " << i;
                ASSERT_EQ(got, lines[i]) << "line " << i;
            }
            EXPECT_TRUE(reader.needsRead());
        }
    }
}

} // namespace refill_edges
