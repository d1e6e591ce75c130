/*
 * Finds a font file by family name, renders its glyphs for 256 character codes into byte masks,
 * and then closes the face. OpenFreeTypeFont checks the height, FindFace asks fontconfig for the
 * file, and Open loads the face and lets Load scale it and Render copy the glyphs. The finished
 * font needs neither library any more, which is why CloseFontSearch can release fontconfig while
 * fonts are in use. One lock covers both searching and releasing.
 */
#include "platform/FreeTypeFont.h"

#include "platform/RasterPort.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <strings.h>
#include <vector>

namespace platform {

namespace {

constexpr int MaxPixelHeight = 255;
// Used only when FreeType delivers a grey bitmap; a monochrome one already holds its dots.
constexpr uint8_t CoverageThreshold = 128;

// The one FreeType library of the program; it lives until the program ends.
FT_Library Library() {
    // The static is initialized once, even with several threads. A failed start is kept as null,
    // and no later call tries again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

std::mutex fontconfigLock;
bool fontconfigOpen = false;

struct FaceFile {
    std::string path;
    int index = 0;
};

FaceFile FindFace(std::string_view family) {
    // Held for the whole search, so CloseFontSearch cannot release the configuration while
    // patterns are in use.
    std::lock_guard<std::mutex> guard(fontconfigLock);
    if (family.empty() || FcInit() == FcFalse) return {};
    // Notes that there is something for CloseFontSearch to release.
    fontconfigOpen = true;
    const std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions, the configuration's rules and then the defaults,
    // before a pattern is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FaceFile face;
    if (match == nullptr) return face;
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // Fontconfig always offers something; only a face of the asked family counts.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found), name.c_str()) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to the match, so it is copied before the match is destroyed.
        face.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    }
    FcPatternDestroy(match);
    return face;
}

class FreeTypeFont final : public Font {
  public:
    const std::string& Name() const override { return name_; }
    int Height() const override { return height_; }
    int Baseline() const override { return baseline_; }
    unsigned Style() const override { return style_; }
    // The mask points into the font's own storage and is valid as long as the font lives. A glyph
    // without columns has a null mask but still its advance.
    Glyph GetGlyph(unsigned char c) const override {
        const Rendered& r = glyphs_[c];
        return Glyph{r.dots.empty() ? nullptr : r.dots.data(), r.width, r.left, r.advance};
    }

    static std::unique_ptr<Font> Open(const FaceFile& file, int pixelHeight,
                                      std::string_view name) {
        FT_Library lib = Library();
        if (lib == nullptr) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) return nullptr;
        std::unique_ptr<FreeTypeFont> font(new FreeTypeFont);
        const bool ok = font->Load(face, pixelHeight);
        // Load has copied what the font needs, so the face is closed whether loading succeeded or
        // not.
        FT_Done_Face(face);
        if (!ok) return nullptr;
        font->name_ = std::string(name);
        return font;
    }

  private:
    struct Rendered {
        std::vector<uint8_t> dots; // width by height, row 0 the top of the cell.
        int width = 0;
        int left = 0;
        int advance = 0;
    };

    FreeTypeFont() = default;

    // Scales by ascent plus descent rather than by the em. With ascender 1900, descender -500,
    // 2048 units per em and a height of 16, the extent is 2400: the ascent takes 12.67, rounded to
    // 13 rows, the baseline is row 12, and the em is 13.65 pixels. The height and baseline must be
    // set before the first Render, which places glyphs by them.
    bool Load(FT_Face face, int pixelHeight) {
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
        const long ascender = face->ascender;
        const long descender = face->descender; // Negative below the baseline.
        const long extent = ascender - descender;
        if (ascender <= 0 || extent <= 0) return false;
        height_ = pixelHeight;
        // The ascent's rows end at the baseline row; the rest of the cell is descent.
        const int ascentRows = std::clamp(
            static_cast<int>(std::lround(static_cast<double>(pixelHeight) * ascender / extent)), 1,
            pixelHeight);
        baseline_ = ascentRows - 1;
        // An em scaled so that ascent plus descent fill the cell.
        const double em = static_cast<double>(pixelHeight) * face->units_per_EM / extent;
        // FreeType takes sizes in 64ths of a point; at 72 dots per inch a point is one pixel. An
        // em of 13.65 pixels becomes 874.
        const auto size26 = static_cast<FT_F26Dot6>(std::lround(em * 64.0));
        if (FT_Set_Char_Size(face, 0, size26, 72, 72) != 0) return false;
        if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) style_ |= StyleBold;
        if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) style_ |= StyleItalic;
        // Glyph 0 is the face's own sign for a missing character. It is rendered first, and the
        // font is refused if that fails, so there is always something to put in the place of a
        // glyph that is missing or cannot be rendered.
        Rendered substitute;
        if (!Render(face, 0, substitute)) return false;
        for (int c = 0; c < 256; ++c) {
            const FT_UInt index = c < 32 ? 0 : FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
            if (index == 0 || !Render(face, index, glyphs_[static_cast<size_t>(c)]))
                glyphs_[static_cast<size_t>(c)] = substitute;
        }
        return true;
    }

    bool Render(FT_Face face, FT_UInt index, Rendered& out) const {
        // Hinted for one-bit output and rendered by FreeType's monochrome rasterizer, which
        // sets a dot where the outline covers at least half of it and keeps thin stems
        // from dropping out.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return false;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // The advance comes in 64ths of a pixel; adding 32 rounds it to the nearest whole one.
        // 470, or 7.34 pixels, gives 7.
        out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        out.left = slot->bitmap_left;
        out.width = static_cast<int>(bm.width);
        // The mask covers the full cell height and starts blank, so rows above and below the
        // glyph's bitmap need no further work.
        out.dots.assign(static_cast<size_t>(out.width) * static_cast<size_t>(height_), 0);
        const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
        // Another pixel format is accepted only for a bitmap without columns or rows, where there
        // are no dots to read.
        if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return out.width == 0 || bm.rows == 0;
        // Glyph row 0 lies bitmap_top rows above the baseline line; the baseline row is
        // the last row above that line.
        const int firstRow = baseline_ + 1 - slot->bitmap_top;
        // With the baseline at row 12 and a bitmap_top of 9, the first row is 4, and a glyph of 9
        // rows ends on the baseline.
        for (unsigned r = 0; r < bm.rows; ++r) {
            const int row = firstRow + static_cast<int>(r);
            // Parts that reach beyond the cell are cut off; without this test they would be
            // written outside the mask.
            if (row < 0 || row >= height_) continue;
            // Steps by pitch, since a bitmap row may hold padding bytes after its last pixel.
            const unsigned char* src = bm.buffer + static_cast<long>(r) * bm.pitch;
            uint8_t* dst = out.dots.data() + static_cast<size_t>(row) * out.width;
            for (unsigned x = 0; x < bm.width; ++x) {
                // Monochrome rows hold eight dots per byte, the leftmost in the highest bit: x =
                // 10 is bit 5 of byte 1.
                const bool dot =
                    mono ? ((src[x >> 3] >> (7 - (x & 7))) & 1) != 0 : src[x] >= CoverageThreshold;
                dst[x] = dot ? 1 : 0;
            }
        }
        return true;
    }

    std::string name_;
    int height_ = 0;
    int baseline_ = 0;
    unsigned style_ = 0;
    std::array<Rendered, 256> glyphs_;
};

} // namespace

void CloseFontSearch() {
    std::lock_guard<std::mutex> guard(fontconfigLock);
    // Calls FcFini only after a search has initialized fontconfig; a second call in a row does
    // nothing.
    if (!fontconfigOpen) return;
    FcFini();
    fontconfigOpen = false;
}

std::string FindFontFile(std::string_view family) {
    return FindFace(family).path;
}

std::unique_ptr<Font> OpenFreeTypeFont(std::string_view family, int pixelHeight,
                                       std::string_view name) {
    if (pixelHeight < 1 || pixelHeight > MaxPixelHeight) return nullptr;
    const FaceFile file = FindFace(family);
    // An empty path is how FindFace reports that no face of that family was found.
    if (file.path.empty()) return nullptr;
    return FreeTypeFont::Open(file, pixelHeight, name);
}

} // namespace platform
