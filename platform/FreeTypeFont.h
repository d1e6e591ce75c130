#pragma once
// Outline fonts through FreeType, found by family name through fontconfig, turned into
// one-bit glyphs for raster ports: every glyph is rendered once when the font is opened
// in one bit per dot (a dot where the outline covers at least half of it), so text is drawn
// without antialiasing and the same text always gives the same dots.

#include "platform/Font.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Opens the upright face of `family` (the family fontconfig finds must carry that name,
// compared without regard to case) so that its character cell is `pixelHeight` pixels
// tall: the face's ascent and descent are scaled to fill the cell, the baseline row is
// the last row of the ascent. Codes 32..255 are the Unicode characters U+0020..U+00FF;
// other codes and missing characters show the face's substitute glyph. `name` becomes
// the font's Name(). Null when the family is not installed, the height is not 1..255
// or the face cannot be loaded.
std::unique_ptr<Font> OpenFreeTypeFont(std::string_view family, int pixelHeight,
                                       std::string_view name);

// The file fontconfig finds for `family`, empty when there is none with that name.
std::string FindFontFile(std::string_view family);

// Releases fontconfig's configuration (opened fonts stay valid: their glyphs are their
// own). The next search loads it again. The font cache calls it at its end.
void CloseFontSearch();

} // namespace platform
