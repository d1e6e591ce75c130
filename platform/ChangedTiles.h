#pragma once
// Where a window's pens changed since they were last sent to the display, as rectangles
// to send again. The window is cut into tiles of TileWidth by TileHeight pens; a tile
// that holds a changed pen goes out whole, and changed tiles next to each other in a row
// of tiles go out as one rectangle. Pucks and sleds move a few pens per frame all over
// the field, so a frame changes many small places: tiles send only the places, where
// rows from the first to the last changed column would send most of the window.

#include "platform/Bitmap.h"

#include <vector>

namespace platform {

struct TileRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const TileRect&) const = default;
};

inline constexpr int TileWidth = 16;
inline constexpr int TileHeight = 16;

// The rectangles of `now` (width by height pens, row after row) that differ from `sent`,
// row of tiles by row of tiles from the top, left to right in each; `sent` takes the pens
// of those rectangles, so that afterwards it equals `now`. When `sent` is not of that size
// yet, it takes all of `now` and the whole window is one rectangle.
std::vector<TileRect> ChangedTiles(const Pen* now, int width, int height, std::vector<Pen>& sent);

} // namespace platform
