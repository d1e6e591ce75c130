#pragma once
// Where a window's bitmap lies in a window of another size, and where a window that is
// larger than the screen opens. The bitmap keeps its shape: it is scaled by one factor to
// the largest size that fits, and centred. Pure arithmetic, shared by the presenter and
// its tests.

namespace platform {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};

// The bitmap of `width` by `height` pixels shown in a window of `shownWidth` by
// `shownHeight`.
struct Placement {
    Area field;     // where the bitmap's pixels lie in the window
    int factor = 0; // the whole-number scale when it is one (each pixel a block), else 0
};
Placement PlaceBitmap(int width, int height, int shownWidth, int shownHeight);

// The bitmap's pixel under the window's pixel (x, y), for either coordinate; outside the
// field it lies outside the bitmap (below 0 or at its size and above).
int BitmapCoordinate(int shown, int fieldStart, int fieldSize, int bitmapSize);

// Where a window asked for at `wanted` opens on a screen whose free area is `usable`: at
// its own size and place when it fits, otherwise shrunk with its shape kept to the
// largest size that fits, and moved inside the area.
Area FitWindow(const Area& wanted, const Area& usable);

} // namespace platform
