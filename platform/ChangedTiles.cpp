#include "platform/ChangedTiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Whether one row of a tile, n pens from `a` and `b`, is the same. A whole tile row is
// compared as two machine words: a call of memcmp per tile row would cost more than the
// comparison itself.
bool SameTileRow(const Pen* a, const Pen* b, size_t n) {
    static_assert(TileWidth == 2 * sizeof(uint64_t), "a tile row is two machine words");
    if (n != TileWidth) return std::memcmp(a, b, n) == 0;
    uint64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    std::memcpy(&a0, a, sizeof a0);
    std::memcpy(&a1, a + sizeof a0, sizeof a1);
    std::memcpy(&b0, b, sizeof b0);
    std::memcpy(&b1, b + sizeof b0, sizeof b1);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

} // namespace

std::vector<TileRect> ChangedTiles(const Pen* now, int width, int height, std::vector<Pen>& sent) {
    if (width <= 0 || height <= 0) {
        sent.clear();
        return {};
    }
    const size_t rowSize = static_cast<size_t>(width);
    const size_t size = rowSize * static_cast<size_t>(height);
    if (sent.size() != size) {
        sent.assign(now, now + size);
        return {TileRect{0, 0, width, height}};
    }
    const int columns = (width + TileWidth - 1) / TileWidth;
    std::vector<uint8_t> dirty(static_cast<size_t>(columns)); // 1: the tile changed
    std::vector<TileRect> rects;
    for (int top = 0; top < height; top += TileHeight) {
        const int bottom = std::min(height, top + TileHeight);
        std::fill(dirty.begin(), dirty.end(), uint8_t{0});
        bool changed = false;
        for (int y = top; y < bottom; ++y) {
            const Pen* row = now + static_cast<size_t>(y) * rowSize;
            const Pen* old = sent.data() + static_cast<size_t>(y) * rowSize;
            // Most rows hold no change: one comparison of the whole row rules them out.
            if (std::memcmp(row, old, rowSize) == 0) continue;
            changed = true;
            for (int c = 0; c < columns; ++c) {
                if (dirty[static_cast<size_t>(c)] != 0) continue;
                const int x = c * TileWidth;
                const auto n = static_cast<size_t>(std::min(TileWidth, width - x));
                if (!SameTileRow(row + x, old + x, n)) dirty[static_cast<size_t>(c)] = 1;
            }
        }
        if (!changed) continue;
        for (int c = 0; c < columns;) {
            if (dirty[static_cast<size_t>(c)] == 0) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < columns && dirty[static_cast<size_t>(end)] != 0) ++end;
            const int x = c * TileWidth;
            const TileRect rect{x, top, std::min(end * TileWidth, width) - x, bottom - top};
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                const size_t at = static_cast<size_t>(y) * rowSize + static_cast<size_t>(x);
                std::memcpy(sent.data() + at, now + at, static_cast<size_t>(rect.width));
            }
            rects.push_back(rect);
            c = end;
        }
    }
    return rects;
}

} // namespace platform
