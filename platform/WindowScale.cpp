/*
 * Fits a bitmap into a window of another size, maps window pixels back to bitmap pixels, and
 * places a new window on a screen. FitWindow reuses PlaceBitmap's scaling for oversized windows.
 * The functions share no state, and products are taken in 64 bits before dividing.
 */
#include "platform/WindowScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

Placement PlaceBitmap(int width, int height, int shownWidth, int shownHeight) {
    Placement placement;
    if (width <= 0 || height <= 0 || shownWidth <= 0 || shownHeight <= 0) return placement;
    // The scale is the smaller of the two ratios, kept as a fraction so that a whole
    // number stays exact.
    int64_t num = shownWidth, den = width;
    // Cross-multiplying compares the ratios without rounding. For 320 by 200 in 1024 by 768,
    // 245760 is not below 204800, so the width decides: the field is 1024 by 640 at (0, 64), and
    // factor stays 0.
    if (int64_t{shownHeight} * width < int64_t{shownWidth} * height) {
        num = shownHeight;
        den = height;
    }
    const int fieldWidth = static_cast<int>(int64_t{width} * num / den);
    const int fieldHeight = static_cast<int>(int64_t{height} * num / den);
    placement.field = {(shownWidth - fieldWidth) / 2, (shownHeight - fieldHeight) / 2, fieldWidth,
                       fieldHeight};
    if (num % den == 0) placement.factor = static_cast<int>(num / den);
    return placement;
}

int BitmapCoordinate(int shown, int fieldStart, int fieldSize, int bitmapSize) {
    if (fieldSize <= 0) return shown;
    const int64_t offset = int64_t{shown} - fieldStart;
    // Rounds towards minus infinity, so that a pixel left of the field maps below 0.
    const int64_t scaled = offset * bitmapSize;
    // Division truncates towards zero, so a negative remainder needs one less: offset -1 with
    // field 640 and bitmap 320 gives 0, corrected to -1.
    const int64_t quotient = scaled / fieldSize - (scaled % fieldSize < 0 ? 1 : 0);
    return static_cast<int>(quotient);
}

Area FitWindow(const Area& wanted, const Area& usable) {
    if (usable.width <= 0 || usable.height <= 0) return wanted;
    Area fitted = wanted;
    if (wanted.width > usable.width || wanted.height > usable.height) {
        const Placement shrunk =
            PlaceBitmap(wanted.width, wanted.height, usable.width, usable.height);
        fitted.width = std::max(1, shrunk.field.width);
        fitted.height = std::max(1, shrunk.field.height);
    }
    fitted.x = std::clamp(fitted.x, usable.x, usable.x + usable.width - fitted.width);
    fitted.y = std::clamp(fitted.y, usable.y, usable.y + usable.height - fitted.height);
    return fitted;
}

} // namespace platform
