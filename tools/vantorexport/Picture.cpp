/*
 * Works on RGB images held as three bytes a pixel, row after row: fills, scales, pastes and
 * captions them, and turns them into planar YUV for video. Place and Caption clip to the target,
 * so their positions may lie partly or wholly outside it. ToYuv420 rounds odd sizes up through
 * EvenLength, so whoever reads its planes must use the same rounded width and height.
 */
#include "tools/vantorexport/Picture.h"

#include "platform/BuiltinFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Picture {

Image::Image(int w, int h, platform::Rgb fill) : width(w), height(h) {
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

// Rounds to the nearest pixel but never below 1, so a scaled image cannot vanish: 5 at 0.25 is
// 1.25 and gives 1, and 1 at 0.25 would round to 0 but also gives 1.
int ScaledLength(int length, double factor) {
    const long scaled = std::lround(length * factor);
    return scaled < 1 ? 1 : static_cast<int>(scaled);
}

Image Scale(const Image& source, double factor) {
    const int w = ScaledLength(source.width, factor);
    const int h = ScaledLength(source.height, factor);
    if (w == source.width && h == source.height) return source;
    Image out(w, h, platform::Rgb{0, 0, 0});
    const int64_t sw = source.width, sh = source.height;
    // Enlarging repeats the nearest source pixel, which keeps hard edges and adds no new colours:
    // from 2 columns to 3, x * sw / w picks columns 0, 0 and 1. The width alone chooses this
    // branch, as both sides share one factor.
    if (w >= source.width) {
        for (int y = 0; y < h; ++y) {
            const int sy = static_cast<int>(y * sh / h);
            uint8_t* dst = out.At(0, y);
            for (int x = 0; x < w; ++x, dst += 3)
                std::memcpy(dst, source.At(static_cast<int>(x * sw / w), sy), 3);
        }
        return out;
    }
    // Each target pixel covers source columns [x*sw/w, (x+1)*sw/w) and rows likewise.
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(y * sh / h);
        int y1 = static_cast<int>((y + 1) * sh / h);
        // At least one row and one column are taken, so count below is never zero. Neighbouring
        // blocks meet without gap or overlap: 5 columns shrunk to 2 give [0, 2) and [2, 5).
        if (y1 <= y0) y1 = y0 + 1;
        uint8_t* dst = out.At(0, y);
        for (int x = 0; x < w; ++x, dst += 3) {
            const int x0 = static_cast<int>(x * sw / w);
            int x1 = static_cast<int>((x + 1) * sw / w);
            if (x1 <= x0) x1 = x0 + 1;
            uint32_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* src = source.At(x0, sy);
                for (int sx = x0; sx < x1; ++sx, src += 3) {
                    sum[0] += src[0];
                    sum[1] += src[1];
                    sum[2] += src[2];
                }
            }
            const uint32_t count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
            // Half of count is added first so that the mean rounds to nearest: a sum of 3 over 2
            // pixels gives (3 + 1) / 2 = 2.
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

// Copies whole row pieces with memcpy, so source and target must be different images.
void Place(const Image& source, Image& target, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= target.height) continue;
        const int first = x < 0 ? -x : 0;
        // The visible source columns are [first, last). For a source 5 wide and a target 10 wide,
        // x = -2 gives [2, 5), x = 8 gives [0, 2), and x = 10 gives an empty range that is
        // skipped.
        const int last = source.width < target.width - x ? source.width : target.width - x;
        if (first >= last) continue;
        std::memcpy(target.At(x + first, ty), source.At(first, sy),
                    static_cast<size_t>(last - first) * 3);
    }
}

int CaptionWidth(std::string_view text) {
    const platform::Font& font = platform::BuiltinFont();
    int width = 0;
    // The cast keeps bytes above 127 from becoming negative character codes; each byte counts as
    // one character.
    for (const char c : text) width += font.Advance(static_cast<unsigned char>(c));
    return width;
}

int Caption(Image& target, int x, int y, std::string_view text, platform::Rgb ink) {
    const platform::Font& font = platform::BuiltinFont();
    int pen = x;
    for (const char c : text) {
        const platform::Glyph glyph = font.GetGlyph(static_cast<unsigned char>(c));
        for (int row = 0; row < font.Height(); ++row) {
            const int ty = y + row;
            if (ty < 0 || ty >= target.height) continue;
            for (int col = 0; col < glyph.width; ++col) {
                const int tx = pen + glyph.left + col;
                if (tx < 0 || tx >= target.width) continue;
                // An empty dot leaves the target's pixel as it was, so the text has no background
                // of its own.
                if (glyph.dots[row * glyph.width + col] == 0) continue;
                uint8_t* dst = target.At(tx, ty);
                dst[0] = ink.r;
                dst[1] = ink.g;
                dst[2] = ink.b;
            }
        }
        // The pen moves on even when the glyph was clipped, so the returned width does not depend
        // on the target's size.
        pen += glyph.advance;
    }
    return pen - x;
}

} // namespace Picture

namespace Picture {

namespace {

// BT.601 with studio range (Y 16..235, U and V 16..240), as video players read 4:2:0
// pictures without colour tags: the coefficients in 16-bit fixed point, rounded.
int Luma(int r, int g, int b) {
    // Adding 32768, half of 65536, rounds the shift to nearest. White sums to 56284 * 255, which
    // gives 219 + 16 = 235; black gives 16.
    return ((16829 * r + 33039 * g + 6416 * b + 32768) >> 16) + 16;
}
// The weights nearly cancel, so greys come out at 128. A negative sum shifts downwards, which
// keeps the rounding right: full yellow gives -112 + 128 = 16, and full blue gives 240.
int BlueDiff(int r, int g, int b) {
    return ((-9714 * r - 19071 * g + 28784 * b + 32768) >> 16) + 128;
}
int RedDiff(int r, int g, int b) {
    return ((28784 * r - 24103 * g - 4681 * b + 32768) >> 16) + 128;
}

} // namespace

int EvenLength(int length) {
    return length + (length & 1);
}

void ToYuv420(const Image& image, std::vector<uint8_t>& planes) {
    const size_t w = static_cast<size_t>(EvenLength(image.width));
    const size_t h = static_cast<size_t>(EvenLength(image.height));
    // One chroma sample serves a 2 by 2 block. The planes follow each other as Y, U, V: a 5 by 3
    // image is padded to 6 by 4 and takes 24 + 6 + 6 = 36 bytes.
    const size_t chromaSize = w * h / 4;
    planes.resize(w * h + 2 * chromaSize);
    uint8_t* luma = planes.data();
    uint8_t* blue = luma + w * h;
    uint8_t* red = blue + chromaSize;
    // Sums of the colour differences of a row pair, per column; the padding is black (Y
    // 16, U and V 128). Pictures are mostly runs of one colour, so a colour is worked out
    // only where it changes.
    std::vector<int> uSum(w), vSum(w);
    // No 24-bit colour can equal this value, so the first pixel is always worked out.
    uint32_t lastColour = 0xFFFFFFFF;
    int ly = 0, lu = 0, lv = 0;
    for (size_t y = 0; y < h; y += 2) {
        std::fill(uSum.begin(), uSum.end(), 0);
        std::fill(vSum.begin(), vSum.end(), 0);
        for (size_t row = y; row < y + 2; ++row) {
            uint8_t* out = luma + row * w;
            if (row >= static_cast<size_t>(image.height)) {
                std::memset(out, 16, w);
                // The padding row joins the sums as neutral 128s, so each block still holds four
                // samples for the division by 4.
                for (size_t x = 0; x < w; ++x) uSum[x] += 128, vSum[x] += 128;
                continue;
            }
            const uint8_t* p = image.At(0, static_cast<int>(row));
            for (size_t x = 0; x < static_cast<size_t>(image.width); ++x, p += 3) {
                const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                if (colour != lastColour) {
                    lastColour = colour;
                    ly = Luma(p[0], p[1], p[2]);
                    lu = BlueDiff(p[0], p[1], p[2]);
                    lv = RedDiff(p[0], p[1], p[2]);
                }
                out[x] = static_cast<uint8_t>(ly);
                uSum[x] += lu;
                vSum[x] += lv;
            }
            // Runs at most once a row, for the padding column of an odd width.
            for (size_t x = static_cast<size_t>(image.width); x < w; ++x) {
                out[x] = 16;
                uSum[x] += 128;
                vSum[x] += 128;
            }
        }
        const size_t c = (y / 2) * (w / 2);
        for (size_t x = 0; x < w; x += 2) {
            // Each uSum entry already holds two rows, so two columns make four samples, and the 2
            // rounds to nearest: 128, 128, 128 and 240 give 626 / 4 = 156.
            blue[c + x / 2] = static_cast<uint8_t>((uSum[x] + uSum[x + 1] + 2) / 4);
            red[c + x / 2] = static_cast<uint8_t>((vSum[x] + vSum[x + 1] + 2) / 4);
        }
    }
}

} // namespace Picture
