// Offsets and seeks of the line reader: every line read again from its offset is the same
// line, wherever the block edges fall, in and out of the block in memory, and after the
// end of the input was met.

#include "model/TraceLines.h"

#include "tests/model/TraceTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(TraceLinesSeek, EveryLineReadsAgainFromItsOffset) {
    TraceTest::ScratchDir dir;
    // Short, empty and long lines (two longer than the 64 KB block), the last one without
    // a line feed (never a line).
    std::vector<std::string> lines;
    std::mt19937 random(7);
    for (int i = 0; i < 400; ++i) {
        const std::size_t length = i % 97 == 5 ? 150000 : i % 13 == 0 ? 0 : random() % 900;
        lines.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::string path = dir.File("lines.txt");
    TraceTest::WriteText(path, text + "tail without a line feed");

    TraceLines::LineReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::vector<std::uint64_t> offsets;
    DynStr line;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        offsets.push_back(reader.Offset());
        ASSERT_TRUE(reader.ReadLine(line)) << i;
        ASSERT_EQ(line.view(), lines[i]) << i;
    }
    EXPECT_EQ(reader.Offset(), text.size());
    EXPECT_FALSE(reader.ReadLine(line));

    // Back to each line from wherever the reader is: one by one backwards, then at random.
    std::vector<std::size_t> order;
    for (std::size_t i = lines.size(); i-- > 0;) order.push_back(i);
    for (int k = 0; k < 600; ++k) order.push_back(random() % lines.size());
    for (std::size_t i : order) {
        ASSERT_TRUE(reader.Seek(offsets[i])) << i;
        EXPECT_EQ(reader.Offset(), offsets[i]) << i;
        ASSERT_TRUE(reader.ReadLine(line)) << i;
        ASSERT_EQ(line.view(), lines[i]) << i;
        if (i + 1 < lines.size()) {
            EXPECT_EQ(reader.Offset(), offsets[i + 1]) << i;
            ASSERT_TRUE(reader.ReadLine(line)) << i;
            ASSERT_EQ(line.view(), lines[i + 1]) << i;
        }
    }
    // The end comes again as before.
    ASSERT_TRUE(reader.Seek(offsets.back()));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_FALSE(reader.ReadLine(line));
    reader.Close();
    EXPECT_FALSE(reader.Seek(0)) << "a closed reader has nowhere to go";
}

} // namespace
