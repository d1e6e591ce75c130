// The box around a frame's changed pixels: every changed pixel inside, as small as that
// allows, and nothing for an unchanged frame.

#include "platform/ChangedBox.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using platform::Box;
using platform::ChangedBox;

TEST(ChangedBox, HoldsEveryChangedPixelAndNoMore) {
    constexpr int W = 7, H = 5;
    constexpr size_t Size = size_t{W} * size_t{H};
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed; // x, y
        Box box;
    };
    const Case cases[] = {
        {"nothing changed", {}, {0, 0, 0, 0}},
        {"the first pixel", {{0, 0}}, {0, 0, 1, 1}},
        {"the last pixel", {{6, 4}}, {6, 4, 1, 1}},
        {"two far apart", {{5, 1}, {1, 3}}, {1, 1, 5, 3}},
        {"a whole row", {{0, 2}, {6, 2}}, {0, 2, 7, 1}},
        {"opposite corners", {{0, 4}, {6, 0}}, {0, 0, 7, 5}},
        {"the same column twice", {{3, 0}, {3, 4}}, {3, 0, 1, 5}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before(Size, 9);
        std::vector<uint8_t> now = before;
        for (const auto& [x, y] : c.changed)
            now[static_cast<size_t>(y) * W + static_cast<size_t>(x)] = 4;
        EXPECT_EQ(ChangedBox(now.data(), before.data(), W, H), c.box) << c.what;
    }
}

} // namespace
