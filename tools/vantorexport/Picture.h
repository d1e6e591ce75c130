#pragma once
// RGB pictures in memory for the exporter: scaling, placing one picture in another and
// captions in the built-in font.

#include "platform/ColorMap.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Picture {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height pixels of three bytes, row after row

    Image() = default;
    Image(int w, int h, platform::Rgb fill);
    uint8_t* At(int x, int y) {
        return rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
    }
    const uint8_t* At(int x, int y) const {
        return rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
    }
};

// The size a side of `length` pixels gets at `factor` (rounded, at least 1).
int ScaledLength(int length, double factor);

// The picture at `factor`: from 1 up each pixel takes the source pixel it falls on
// (nearest); below 1 each pixel is the rounded mean of the source pixels it covers (a
// box filter). Integer arithmetic only, so the result is the same everywhere.
Image Scale(const Image& source, double factor);

// Copies `source` into `target` with its top-left corner at (x, y), clipped.
void Place(const Image& source, Image& target, int x, int y);

// Writes `text` in the built-in 8 by 8 font with the top of its cells at (x, y),
// clipped; dots in `ink`, nothing else changes. Returns the width of the text.
int Caption(Image& target, int x, int y, std::string_view text, platform::Rgb ink);
// Width of `text` in the built-in font.
int CaptionWidth(std::string_view text);

// `length` rounded up to an even number.
int EvenLength(int length);
// The picture as a 4:2:0 video frame (BT.601, studio range): the Y plane, then U, then V,
// each chroma sample the rounded mean of a 2 by 2 block. Odd sides get one black row or
// column, since 4:2:0 needs even sides.
void ToYuv420(const Image& image, std::vector<uint8_t>& planes);

} // namespace Picture
