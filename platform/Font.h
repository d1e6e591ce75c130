#pragma once
// The font interface of raster ports: a source of one-bit glyphs on a common baseline.
// The built-in 8-pixel font implements it; outline fonts can be added behind it.

#include <cstdint>
#include <string>

namespace platform {

// One glyph as a mask of dots, one byte per pixel (non-zero = dot), `width` by the
// font's height rows; row 0 is the top of the character cell. The glyph is placed
// `left` pixels right of the pen position; the pen then moves by `advance`.
struct Glyph {
    const uint8_t* dots = nullptr;
    int width = 0;
    int left = 0;
    int advance = 0;
};

class Font {
  public:
    virtual ~Font() = default;

    // The font's name as it was opened ("builtin.font" for the built-in one).
    virtual const std::string& Name() const = 0;
    // Height of the character cell in pixels (the classic YSize).
    virtual int Height() const = 0;
    // Row of the baseline within the cell, counted from the top (0-based).
    virtual int Baseline() const = 0;
    // The glyph of a character; characters the font lacks give a substitute glyph.
    virtual Glyph GetGlyph(unsigned char c) const = 0;
    // Style bits the font has by itself (see SoftStyle in RasterPort.h).
    virtual unsigned Style() const { return 0; }

    int Advance(unsigned char c) const { return GetGlyph(c).advance; }
};

} // namespace platform
