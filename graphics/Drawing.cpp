#include "graphics/Drawing.h"

#include <algorithm>

namespace Drawing {

void SetDrPt(platform::RasterPort& rp, uint16_t pattern) {
    rp.SetDrPt(pattern);
}

void SetAfPt(platform::RasterPort& rp, std::span<const uint16_t> pattern, uint8_t size) {
    // Sizes of 16 or more ask for more rows than any pattern holds; they take them all.
    const size_t rows = size >= 16 ? pattern.size() : std::min(pattern.size(), size_t{1} << size);
    rp.SetAfPt(pattern.first(rows));
}

void BndryOff(platform::RasterPort& rp) {
    rp.SetAreaOutline(false);
}

} // namespace Drawing
