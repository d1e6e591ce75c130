#include "platform/ChangedBox.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform {

Box ChangedBox(const uint8_t* now, const uint8_t* before, int width, int height) {
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    size_t x0 = w, y0 = h, x1 = 0, y1 = 0; // x1, y1 past the end
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* a = now + y * w;
        const uint8_t* b = before + y * w;
        // Rows that did not change are the common case: one comparison each.
        if (std::memcmp(a, b, w) == 0) continue;
        if (y0 == h) y0 = y;
        y1 = y + 1;
        size_t first = 0;
        while (a[first] == b[first]) ++first;
        size_t last = w;
        while (a[last - 1] == b[last - 1]) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    if (y1 == 0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

} // namespace platform
