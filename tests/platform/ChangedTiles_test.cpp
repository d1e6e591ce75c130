// The change finder of the window presenter: which tiles go to the display again, and
// that what it keeps as sent equals the window afterwards.

#include "platform/ChangedTiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ChangedTiles;
using platform::Pen;
using platform::TileHeight;
using platform::TileRect;
using platform::TileWidth;

// A window of pens 0 whose sent copy is up to date.
struct Shown {
    int width;
    int height;
    std::vector<Pen> now;
    std::vector<Pen> sent;

    Shown(int w, int h) : width(w), height(h), now(static_cast<size_t>(w) * h, 0), sent(now) {}
    Pen& At(int x, int y) { return now[static_cast<size_t>(y) * width + x]; }
};

struct Case {
    const char* name;
    int width;
    int height;
    std::vector<std::pair<int, int>> changed; // pens set to 7
    std::vector<TileRect> expected;
};

TEST(ChangedTiles, SendsTheTilesThatHoldAChange) {
    constexpr int W = TileWidth;
    constexpr int H = TileHeight;
    const Case cases[] = {
        {"nothing changed", 4 * W, 3 * H, {}, {}},
        {"one pen: its tile", 4 * W, 3 * H, {{W + 3, H + 5}}, {{W, H, W, H}}},
        {"first and last pen of a tile: the same tile",
         4 * W,
         3 * H,
         {{2 * W, 0}, {3 * W - 1, H - 1}},
         {{2 * W, 0, W, H}}},
        {"tiles side by side: one rectangle",
         4 * W,
         3 * H,
         {{W - 1, 2 * H}, {W, 2 * H + 3}, {2 * W + 9, 3 * H - 1}},
         {{0, 2 * H, 3 * W, H}}},
        {"a gap between tiles: two rectangles",
         4 * W,
         2 * H,
         {{0, 0}, {2 * W, H - 1}},
         {{0, 0, W, H}, {2 * W, 0, W, H}}},
        {"rows of tiles apart, top first",
         2 * W,
         3 * H,
         {{W, 2 * H}, {0, 0}},
         {{0, 0, W, H}, {W, 2 * H, W, H}}},
        // Sizes that are no multiple of a tile: the last tiles are cut at the edge.
        {"partial tiles at the right and bottom edges",
         W + 5,
         H + 3,
         {{W + 4, H + 2}},
         {{W, H, 5, 3}}},
        {"a window smaller than a tile", 3, 2, {{1, 1}}, {{0, 0, 3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(c.width, c.height);
        for (const auto& [x, y] : c.changed) shown.At(x, y) = 7;
        const std::vector<TileRect> rects =
            ChangedTiles(shown.now.data(), shown.width, shown.height, shown.sent);
        EXPECT_EQ(rects, c.expected);
        EXPECT_EQ(shown.sent, shown.now) << "the sent copy did not take the changes";
        EXPECT_TRUE(ChangedTiles(shown.now.data(), shown.width, shown.height, shown.sent).empty())
            << "a second look found changes again";
    }
}

TEST(ChangedTiles, AWindowNotSentYetGoesOutWhole) {
    Shown shown(40, 20);
    shown.At(3, 4) = 2;
    std::vector<Pen> sent; // nothing sent yet
    EXPECT_EQ(ChangedTiles(shown.now.data(), 40, 20, sent),
              (std::vector<TileRect>{{0, 0, 40, 20}}));
    EXPECT_EQ(sent, shown.now);
    // A window of another size than the copy (it was resized) goes out whole as well.
    Shown bigger(48, 20);
    EXPECT_EQ(ChangedTiles(bigger.now.data(), 48, 20, sent),
              (std::vector<TileRect>{{0, 0, 48, 20}}));
    EXPECT_EQ(sent, bigger.now);
}

TEST(ChangedTiles, EveryChangedPenLiesInARectangle) {
    // A scattered pattern over a window of odd size: each changed pen is covered, and no
    // rectangle leaves the window.
    Shown shown(101, 67);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if ((x * 7 + y * 13) % 53 == 0) shown.At(x, y) = static_cast<Pen>(1 + (x + y) % 9);
    const std::vector<Pen> before = shown.sent;
    const std::vector<TileRect> rects =
        ChangedTiles(shown.now.data(), shown.width, shown.height, shown.sent);
    ASSERT_FALSE(rects.empty());
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (shown.At(x, y) == before[static_cast<size_t>(y) * shown.width + x]) continue;
            bool covered = false;
            for (const TileRect& r : rects)
                covered |= x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            EXPECT_TRUE(covered) << "pen " << x << "," << y << " changed outside every rectangle";
        }
    }
    for (const TileRect& r : rects) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, shown.width);
        EXPECT_LE(r.y + r.height, shown.height);
    }
    EXPECT_EQ(shown.sent, shown.now);
}

} // namespace
