#pragma once
// The font cache: fonts opened by family and size index (or by name and height) are
// recorded with a use count, set on a raster port when one is given, and all closed at
// module end.
//
// Families by size index (the number is the pixel height):
//   size  family 0           family 1            family 2
//   0     "courier.font" 11  "CGTimes.font" 9    "Lord.font" 10
//   1     "courier.font" 11  "CGTimes.font" 11   "opal.font" 9
//   2     "topaz.font" 8     "CGTimes.font" 15   "garnet.font" 9
//   3     "courier.font" 18  "CGTimes.font" 18   "Amber.font" 9
//   4     "courier.font" 24  "CGTimes.font" 24   "sapphire.font" 19
// "topaz.font" 8 is the built-in 8-pixel font, always available. The other names stand
// for installed faces loaded through FreeType (platform/FreeTypeFont.h): "courier.font"
// DejaVu Sans Mono, "CGTimes.font" DejaVu Serif, family 2 URW Z003. A face that is not
// installed cannot be had, which callers treat as "keep the current font".

#include "platform/Font.h"
#include "platform/RasterPort.h"

#include <cstdint>
#include <string_view>

namespace FontSupport {

constexpr uint8_t NumFamilies = 3;
constexpr uint8_t NumSizes = 5;
constexpr size_t FontNameSize = 33;
constexpr size_t MaxDiskFontName = 45;

struct FamilyEntry {
    const char* name;
    int32_t height;
};
extern const FamilyEntry FontFamilies[NumSizes][NumFamilies];

void Init();
// Closes every cached font.
void Term();

// Opens the family's font at the size index with `style` (SoftStyle bits): first
// demanding the exact height and a style that is the font's own or can be added
// algorithmically, then accepting what there is. Sets it (and the added style) on `rp`
// when one is given, and records it in the cache. A family above 2 or a size index above
// 4 gives FALSE, as does a font that cannot be had.
bool AccessFont(uint8_t family, uint8_t sizeIndex, unsigned style, bool allowDisk,
                platform::RasterPort* rp, const platform::Font*& font);
// The same by font name and pixel height.
bool AccessSpecificFont(std::string_view name, int32_t height, unsigned style, bool allowDisk,
                        platform::RasterPort* rp, const platform::Font*& font);
// Lowers the use count of a cached font; the font is closed when it reaches 0.
void FsCloseFont(const platform::Font* font);
// The use count of a cached font, 0 when it is not cached.
int32_t FontUseCount(const platform::Font* font);

// What a cache inconsistency does; by default it halts.
using FatalErrorAction = void (*)(std::string_view message);
void FontSupportFatalErrorActionSet(FatalErrorAction action);
void FontSupportFatalErrorActionReset();

} // namespace FontSupport
