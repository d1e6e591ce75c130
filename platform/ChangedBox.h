#pragma once
// The rectangle around the pixels of a frame that differ from the frame shown before, as
// an animation format stores a later frame: only that rectangle, drawn over the old one.

#include <cstdint>

namespace platform {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0; // 0 when nothing changed
    int height = 0;

    bool operator==(const Box&) const = default;
};

// The smallest box holding every pixel where `now` and `before` (each width by height
// indices, row after row) differ; an empty box (width and height 0) when none does.
Box ChangedBox(const uint8_t* now, const uint8_t* before, int width, int height);

} // namespace platform
