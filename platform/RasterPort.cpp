#include "platform/RasterPort.h"

#include "platform/BuiltinFont.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace platform {

__extension__ using Wide = __int128;

// The one place where drawing modes take effect: how a set or clear dot changes a pixel.
template <DrawMode M>
struct DotWriter {
    static void Put(Pen& pixel, bool set, Pen a, Pen b) {
        if constexpr (M == DrawMode::Jam1) {
            if (set) pixel = a;
        } else if constexpr (M == DrawMode::Jam2) {
            pixel = set ? a : b;
        } else if constexpr (M == DrawMode::Complement) {
            if (set) pixel = static_cast<Pen>(pixel ^ 0xFF);
        } else {
            pixel = set ? b : a;
        }
    }
};

namespace {

// Calls f with the drawing mode as a compile-time constant, so that the loops that write
// pixels are compiled once per mode without a test per pixel.
template <class F>
void WithMode(DrawMode mode, F&& f) {
    switch (mode) {
    case DrawMode::Jam1: f(std::integral_constant<DrawMode, DrawMode::Jam1>{}); break;
    case DrawMode::Jam2: f(std::integral_constant<DrawMode, DrawMode::Jam2>{}); break;
    case DrawMode::Complement: f(std::integral_constant<DrawMode, DrawMode::Complement>{}); break;
    case DrawMode::InverseVideo:
        f(std::integral_constant<DrawMode, DrawMode::InverseVideo>{});
        break;
    }
}

// Writes the pixels x0..x1 of one row (already clipped) as dots of the area pattern row
// `bits` (all set when `solid`).
template <DrawMode M>
void PutRun(Pen* row, int x0, int x1, bool solid, uint16_t bits, Pen a, Pen b) {
    if (solid) {
        // Blocks of a fixed length let the compiler write many pixels at once.
        constexpr int Block = 16;
        int x = x0;
        for (; x + Block - 1 <= x1; x += Block) {
            Pen* p = row + x;
            for (int k = 0; k < Block; ++k) DotWriter<M>::Put(p[k], true, a, b);
        }
        for (; x <= x1; ++x) DotWriter<M>::Put(row[x], true, a, b);
    } else {
        for (int x = x0; x <= x1; ++x) {
            DotWriter<M>::Put(row[x], (bits >> (15 - (x & 15))) & 1, a, b);
        }
    }
}

Wide FloorDiv(Wide n, Wide d) {
    Wide q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

Wide CeilDiv(Wide n, Wide d) {
    return -FloorDiv(-n, d);
}

int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// Radii beyond this are taken as this; no bitmap comes near it.
constexpr int64_t MaxRadius = int64_t{1} << 24;

// Half-width of row dy of the ellipse with radii a, b, or -1 when the row lies outside.
// A pixel (dx, dy) belongs to the ellipse when it lies strictly inside the ellipse with
// radii a + 1/2 and b + 1/2: (2dx)^2 (2b+1)^2 + (2dy)^2 (2a+1)^2 < (2a+1)^2 (2b+1)^2.
// So the widest row spans 2a + 1 pixels and the tallest column 2b + 1.
int64_t HalfWidth(int64_t a, int64_t b, int64_t dy) {
    if (dy < 0) dy = -dy;
    if (dy > b) return -1;
    const int64_t A = (2 * a + 1) * (2 * a + 1);
    const int64_t B = (2 * b + 1) * (2 * b + 1);
    if (a <= 4096 && b <= 4096) {
        return ISqrt((A * (B - 4 * dy * dy) - 1) / (4 * B));
    }
    const Wide q = (Wide{A} * (B - 4 * dy * dy) - 1) / (Wide{4} * B);
    return ISqrt(static_cast<int64_t>(q));
}

// The half-widths of an ellipse's rows. Rows of small ellipses come from the port's
// cache of the last two shapes; large ones are computed row by row, only for the rows
// that are drawn.
class EllipseRows {
  public:
    EllipseRows(EllipseRowCache& cache, int64_t a, int64_t b) : a_(a), b_(b) {
        if (b > 4096) return;
        for (const EllipseRowCache::Shape& c : cache.shapes) {
            if (c.a == a && c.b == b) {
                rows_ = c.rows.data();
                return;
            }
        }
        EllipseRowCache::Shape& c = cache.shapes[cache.next];
        cache.next ^= 1;
        c.a = a;
        c.b = b;
        c.rows.resize(static_cast<size_t>(b) + 1);
        for (int64_t dy = 0; dy <= b; ++dy) c.rows[static_cast<size_t>(dy)] = HalfWidth(a, b, dy);
        rows_ = c.rows.data();
    }
    // The half-width of row dy, -1 outside the ellipse.
    int64_t operator()(int64_t dy) const {
        if (dy < 0) dy = -dy;
        if (dy > b_) return -1;
        return rows_ != nullptr ? rows_[dy] : HalfWidth(a_, b_, dy);
    }

  private:
    int64_t a_, b_;
    const int64_t* rows_ = nullptr;
};

// The first position from x on (before n) whose bit in a mask row is set (or clear when
// `set` is false); n when there is none. Bits past n in the last byte are clear.
unsigned NextBit(const uint8_t* row, unsigned x, unsigned n, bool set) {
    while (x < n) {
        unsigned byte = row[x >> 3];
        if (!set) byte = ~byte & 0xFFu;
        byte &= 0xFFu >> (x & 7);
        if (byte != 0) {
            return std::min(
                n, (x & ~7u) + static_cast<unsigned>(std::countl_zero(static_cast<uint8_t>(byte))));
        }
        x = (x & ~7u) + 8;
    }
    return n;
}

// Sets bits x0..x1 of a mask row.
void SetBits(uint8_t* row, int x0, int x1) {
    for (int x = x0; x <= x1;) {
        if ((x & 7) == 0 && x + 7 <= x1) {
            const int bytes = (x1 - x + 1) / 8;
            std::memset(row + x / 8, 0xFF, static_cast<size_t>(bytes));
            x += bytes * 8;
        } else {
            row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x & 7)));
            ++x;
        }
    }
}

} // namespace

void InitArea(AreaInfo& info, void*, int bufferBytes) {
    info.maxVertices = bufferBytes > 0 ? bufferBytes / 5 : 0;
    info.pending.clear();
    info.pending.reserve(static_cast<size_t>(info.maxVertices / 2));
}

void InitTmpRas(TmpRas& tmpRas, uint8_t* buffer, size_t size) {
    tmpRas.buffer = buffer;
    tmpRas.size = buffer != nullptr ? size : 0;
}

RasterPort::RasterPort(Bitmap* bitmap) : bitmap_(bitmap), font_(&BuiltinFont()) {}

void RasterPort::SetDrPt(uint16_t pattern) {
    linePattern_ = pattern;
    firstDot_ = true;
    patternCount_ = 15;
}

void RasterPort::SetAfPt(std::span<const uint16_t> rows) {
    areaPattern_.assign(rows.begin(), rows.end());
}

void RasterPort::Move(int x, int y) {
    cpX_ = x;
    cpY_ = y;
    firstDot_ = true;
    patternCount_ = 15;
}

void RasterPort::Draw(int x, int y) {
    DrawLineClipped(cpX_, cpY_, x, y, !firstDot_);
    firstDot_ = false;
    cpX_ = x;
    cpY_ = y;
}

// Bresenham's line in closed form: step i (0..D along the major axis) lies at minor
// offset floor((2 i d + D) / (2 D)). The steps inside the bitmap are found by solving
// that for i, so a line far outside costs no more than its visible part; the pattern
// counter still advances for every step.
void RasterPort::DrawLineClipped(int x0, int y0, int x1, int y1, bool skipFirst) {
    const int64_t dx = int64_t{x1} - x0;
    const int64_t dy = int64_t{y1} - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t D = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t d = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t first = skipFirst ? 1 : 0;
    const int c0 = patternCount_;
    if (first > D) return; // A single dot that is not to be drawn.
    const int64_t steps = D - first + 1;
    patternCount_ = static_cast<int>(((c0 - steps) % 16 + 16) % 16);
    if (bitmap_ == nullptr) return;

    const int64_t majStart = xMajor ? x0 : y0;
    const int64_t minStart = xMajor ? y0 : x0;
    const int64_t majSize = xMajor ? bitmap_->Width() : bitmap_->Height();
    const int64_t minSize = xMajor ? bitmap_->Height() : bitmap_->Width();

    Wide lo = first;
    Wide hi = D;
    // Major axis: 0 <= majStart + sMaj * i <= majSize - 1.
    if (sMaj > 0) {
        lo = std::max<Wide>(lo, -majStart);
        hi = std::min<Wide>(hi, majSize - 1 - majStart);
    } else {
        lo = std::max<Wide>(lo, majStart - (majSize - 1));
        hi = std::min<Wide>(hi, majStart);
    }
    // Minor axis: offLo <= floor((2 i d + D) / (2 D)) <= offHi.
    const Wide offLo = sMin > 0 ? -minStart : minStart - (minSize - 1);
    const Wide offHi = sMin > 0 ? minSize - 1 - minStart : minStart;
    if (offHi < 0) return;
    if (d == 0) {
        if (offLo > 0) return;
    } else {
        if (offLo > 0) lo = std::max<Wide>(lo, CeilDiv(Wide{2} * D * offLo - D, Wide{2} * d));
        hi = std::min<Wide>(hi, FloorDiv(Wide{2} * D * (offHi + 1) - D - 1, Wide{2} * d));
    }
    if (lo > hi) return;

    const auto iLo = static_cast<int64_t>(lo);
    const auto iHi = static_cast<int64_t>(hi);
    // Minor offset and remainder at the first visible step.
    const Wide num = Wide{2} * iLo * d + D;
    int64_t off = D > 0 ? static_cast<int64_t>(num / (Wide{2} * D)) : 0;
    int64_t rem = D > 0 ? static_cast<int64_t>(num % (Wide{2} * D)) : 0;
    const int64_t twoD = 2 * D;
    const int64_t twoDMinor = 2 * d;

    const int64_t maj = majStart + sMaj * iLo;
    const int64_t min = minStart + sMin * off;
    const int64_t x = xMajor ? maj : min;
    const int64_t y = xMajor ? min : maj;
    const ptrdiff_t stride = bitmap_->Width();
    Pen* p = bitmap_->Data() + y * stride + x;
    const ptrdiff_t majStep = xMajor ? sMaj : sMaj * stride;
    const ptrdiff_t minStep = xMajor ? sMin * stride : sMin;
    int bit = static_cast<int>(((c0 - (iLo - first)) % 16 + 16) % 16);
    const uint16_t pattern = linePattern_;
    const Pen a = aPen_;
    const Pen b = bPen_;
    WithMode(mode_, [&](auto m) {
        for (int64_t i = iLo;; ++i) {
            DotWriter<decltype(m)::value>::Put(*p, (pattern >> bit) & 1, a, b);
            if (i == iHi) break;
            bit = (bit - 1) & 15;
            p += majStep;
            rem += twoDMinor;
            if (rem >= twoD) {
                rem -= twoD;
                p += minStep;
            }
        }
    });
    bitmap_->Touch();
}

void RasterPort::FillSpans(int y, int x0, int x1) {
    // One clipped row of a fill, with the area pattern.
    Pen* row = bitmap_->Row(y);
    const bool solid = areaPattern_.empty();
    const uint16_t bits =
        solid ? 0xFFFF : areaPattern_[static_cast<size_t>(y) % areaPattern_.size()];
    const Pen a = aPen_;
    const Pen b = bPen_;
    WithMode(mode_, [&](auto m) { PutRun<decltype(m)::value>(row, x0, x1, solid, bits, a, b); });
}

void RasterPort::RectFill(int xMin, int yMin, int xMax, int yMax) {
    if (bitmap_ == nullptr || xMax < xMin || yMax < yMin) return;
    const int x0 = std::max(xMin, 0);
    const int x1 = std::min(xMax, bitmap_->Width() - 1);
    const int y0 = std::max(yMin, 0);
    const int y1 = std::min(yMax, bitmap_->Height() - 1);
    if (x0 > x1 || y0 > y1) return;
    for (int y = y0; y <= y1; ++y) FillSpans(y, x0, x1);
    bitmap_->Touch();
}

int RasterPort::WritePixel(int x, int y) {
    if (bitmap_ == nullptr || !bitmap_->Contains(x, y)) return -1;
    Pen& pixel = bitmap_->Row(y)[x];
    WithMode(mode_, [&](auto m) { DotWriter<decltype(m)::value>::Put(pixel, true, aPen_, bPen_); });
    bitmap_->Touch();
    return 0;
}

int RasterPort::ReadPixel(int x, int y) const {
    if (bitmap_ == nullptr || !bitmap_->Contains(x, y)) return -1;
    return bitmap_->Row(y)[x];
}

// The border pixels of the filled ellipse: those with a left, right, upper or lower
// neighbour outside it. Each is written once, which matters in complement mode.
void RasterPort::OutlineEllipse(int cx, int cy, int a, int b, Pen pen) {
    if (bitmap_ == nullptr || a < 0 || b < 0) return;
    const int64_t ra = std::min<int64_t>(a, MaxRadius);
    const int64_t rb = std::min<int64_t>(b, MaxRadius);
    const int64_t height = bitmap_->Height();
    const int64_t width = bitmap_->Width();
    const int64_t dyLo = std::max<int64_t>(-rb, -int64_t{cy});
    const int64_t dyHi = std::min<int64_t>(rb, height - 1 - cy);
    const Pen b2 = bPen_;
    bool any = false;
    WithMode(mode_, [&](auto m) {
        auto put = [&](int64_t x, int64_t y) {
            if (x < 0 || x >= width) return;
            DotWriter<decltype(m)::value>::Put(bitmap_->Row(static_cast<int>(y))[x], true, pen, b2);
            any = true;
        };
        const EllipseRows rows(ellipseRows_, ra, rb);
        for (int64_t dy = dyLo; dy <= dyHi; ++dy) {
            const int64_t w = rows(dy);
            const int64_t inner = std::min(rows(dy - 1), rows(dy + 1));
            const int64_t y = int64_t{cy} + dy;
            // Right half from max(inner + 1, 0) to w, left half mirrored; the middle
            // column once. The ends (columns +-w) are always on the border.
            const int64_t from = std::max<int64_t>(inner + 1, 0);
            if (from <= w) {
                if (from == 0) put(cx, y);
                const int64_t start = std::max<int64_t>(from, 1);
                // Only the columns inside the bitmap matter.
                const int64_t rLo = std::max(start, -int64_t{cx});
                const int64_t rHi = std::min(w, width - 1 - cx);
                for (int64_t dx = rLo; dx <= rHi; ++dx) put(cx + dx, y);
                const int64_t lLo = std::max(start, int64_t{cx} - (width - 1));
                const int64_t lHi = std::min(w, int64_t{cx});
                for (int64_t dx = lLo; dx <= lHi; ++dx) put(cx - dx, y);
            } else {
                if (w > 0) {
                    put(cx + w, y);
                    put(cx - w, y);
                } else if (w == 0) {
                    put(cx, y);
                }
            }
        }
    });
    if (any) bitmap_->Touch();
}

void RasterPort::DrawEllipse(int cx, int cy, int a, int b) {
    OutlineEllipse(cx, cy, a, b, aPen_);
}

int RasterPort::AreaEllipse(int cx, int cy, int a, int b) {
    if (areaInfo_ == nullptr) return -1;
    const auto used = static_cast<int>(areaInfo_->pending.size()) * 2;
    if (used + 2 > areaInfo_->maxVertices) return -1;
    areaInfo_->pending.push_back({cx, cy, a, b});
    return 0;
}

int RasterPort::AreaEnd() {
    if (areaInfo_ == nullptr) return -1;
    // The work buffer is empty afterwards, whatever happens (keeping its storage).
    struct Emptied {
        std::vector<AreaInfo::Ellipse>& shapes;
        ~Emptied() { shapes.clear(); }
    } emptied{areaInfo_->pending};
    const std::vector<AreaInfo::Ellipse>& shapes = areaInfo_->pending;
    if (tmpRas_ == nullptr || tmpRas_->buffer == nullptr) return -1;
    if (bitmap_ == nullptr) return 0;

    // The box of all shapes within the bitmap.
    int64_t bx0 = bitmap_->Width(), by0 = bitmap_->Height(), bx1 = -1, by1 = -1;
    for (const auto& e : shapes) {
        if (e.a < 0 || e.b < 0) continue;
        const int64_t a = std::min<int64_t>(e.a, MaxRadius);
        const int64_t b = std::min<int64_t>(e.b, MaxRadius);
        bx0 = std::min(bx0, e.cx - a);
        bx1 = std::max(bx1, e.cx + a);
        by0 = std::min(by0, e.cy - b);
        by1 = std::max(by1, e.cy + b);
    }
    bx0 = std::max<int64_t>(bx0, 0);
    by0 = std::max<int64_t>(by0, 0);
    bx1 = std::min<int64_t>(bx1, bitmap_->Width() - 1);
    by1 = std::min<int64_t>(by1, bitmap_->Height() - 1);
    if (bx0 <= bx1 && by0 <= by1) {
        const auto boxWidth = static_cast<int>(bx1 - bx0 + 1);
        const size_t rowBytes = (static_cast<size_t>(boxWidth) + 7) / 8;
        const size_t bandRows = tmpRas_->size / rowBytes;
        if (bandRows == 0) return -1;
        uint8_t* mask = tmpRas_->buffer;
        for (int64_t top = by0; top <= by1; top += static_cast<int64_t>(bandRows)) {
            const int64_t bottom = std::min<int64_t>(by1, top + static_cast<int64_t>(bandRows) - 1);
            std::memset(mask, 0, rowBytes * static_cast<size_t>(bottom - top + 1));
            // Draw every shape's rows of this band into the mask.
            for (const auto& e : shapes) {
                if (e.a < 0 || e.b < 0) continue;
                const int64_t a = std::min<int64_t>(e.a, MaxRadius);
                const int64_t b = std::min<int64_t>(e.b, MaxRadius);
                const int64_t yLo = std::max(top, e.cy - b);
                const int64_t yHi = std::min(bottom, e.cy + b);
                if (yLo > yHi) continue;
                const EllipseRows rows(ellipseRows_, a, b);
                for (int64_t y = yLo; y <= yHi; ++y) {
                    const int64_t w = rows(y - e.cy);
                    const int64_t xa = std::max(bx0, e.cx - w);
                    const int64_t xb = std::min(bx1, e.cx + w);
                    if (xa > xb) continue;
                    SetBits(mask + static_cast<size_t>(y - top) * rowBytes,
                            static_cast<int>(xa - bx0), static_cast<int>(xb - bx0));
                }
            }
            // Fill the runs of set bits.
            const auto width = static_cast<unsigned>(boxWidth);
            for (int64_t y = top; y <= bottom; ++y) {
                const uint8_t* row = mask + static_cast<size_t>(y - top) * rowBytes;
                for (unsigned x = NextBit(row, 0, width, true); x < width;) {
                    const unsigned end = NextBit(row, x, width, false);
                    FillSpans(static_cast<int>(y), static_cast<int>(bx0 + x),
                              static_cast<int>(bx0 + end) - 1);
                    x = NextBit(row, end, width, true);
                }
            }
        }
        bitmap_->Touch();
    }
    if (areaOutline_) {
        for (const auto& e : shapes) OutlineEllipse(e.cx, e.cy, e.a, e.b, oPen_);
    }
    return 0;
}

void RasterPort::SetFont(const Font* font) {
    font_ = font != nullptr ? font : &BuiltinFont();
}

unsigned RasterPort::SetSoftStyle(unsigned style, unsigned enable) {
    const unsigned mask = enable & (StyleUnderlined | StyleBold | StyleItalic);
    softStyle_ = (softStyle_ & ~mask) | (style & mask);
    return softStyle_ | font_->Style();
}

namespace {

// How far italic shifts the top row of a font to the right.
int ItalicSlant(const Font& font) {
    return font.Baseline() / 2;
}

} // namespace

int RasterPort::TextLength(std::string_view text) const {
    const bool bold = (softStyle_ & StyleBold) != 0;
    int width = 0;
    for (const char c : text)
        width += font_->Advance(static_cast<unsigned char>(c)) + (bold ? 1 : 0);
    return width;
}

TextExtentInfo RasterPort::TextExtent(std::string_view text) const {
    TextExtentInfo info;
    info.width = TextLength(text);
    info.height = font_->Height();
    info.minY = -font_->Baseline();
    info.maxY = font_->Height() - 1 - font_->Baseline();
    const bool bold = (softStyle_ & StyleBold) != 0;
    const int slant = (softStyle_ & StyleItalic) ? ItalicSlant(*font_) : 0;
    int pen = 0;
    int minX = 0;
    int maxX = info.width - 1;
    for (const char c : text) {
        const Glyph g = font_->GetGlyph(static_cast<unsigned char>(c));
        minX = std::min(minX, pen + g.left);
        maxX = std::max(maxX, pen + g.left + g.width - 1 + (bold ? 1 : 0) + slant);
        pen += g.advance + (bold ? 1 : 0);
    }
    info.minX = minX;
    info.maxX = maxX;
    return info;
}

// One character: its cell spans the advance; glyph dots are set dots, the rest of the
// cell clear dots. Bold smears each dot one pixel right, italic shifts rows above the
// baseline right, underline sets the row below the baseline.
void RasterPort::PaintGlyph(const Glyph& glyph, int x, int top, int cellWidth) {
    const int height = font_->Height();
    const int baseline = font_->Baseline();
    const bool bold = (softStyle_ & StyleBold) != 0;
    const bool italic = (softStyle_ & StyleItalic) != 0;
    const bool underline = (softStyle_ & StyleUnderlined) != 0;
    const int slant = italic ? ItalicSlant(*font_) : 0;
    const int colFrom = std::min(0, glyph.left);
    const int colTo = std::max(cellWidth, glyph.left + glyph.width + (bold ? 1 : 0) + slant);
    const Pen a = aPen_;
    const Pen b = bPen_;
    WithMode(mode_, [&](auto m) {
        for (int r = 0; r < height; ++r) {
            const int y = top + r;
            if (y < 0 || y >= bitmap_->Height()) continue;
            Pen* row = bitmap_->Row(y);
            const int shift = italic ? (baseline - r) / 2 : 0;
            const uint8_t* dots = glyph.dots + static_cast<size_t>(r) * glyph.width;
            auto dotAt = [&](int c) {
                const int gx = c - glyph.left - shift;
                return gx >= 0 && gx < glyph.width && dots[gx] != 0;
            };
            for (int c = colFrom; c < colTo; ++c) {
                const int px = x + c;
                if (px < 0 || px >= bitmap_->Width()) continue;
                bool set = dotAt(c) || (bold && dotAt(c - 1));
                if (underline && r == baseline + 1 && c >= 0 && c < cellWidth) set = true;
                if (!set && (c < 0 || c >= cellWidth)) continue; // outside the cell
                DotWriter<decltype(m)::value>::Put(row[px], set, a, b);
            }
        }
    });
}

void RasterPort::Text(std::string_view text) {
    const bool bold = (softStyle_ & StyleBold) != 0;
    const int top = cpY_ - font_->Baseline();
    int x = cpX_;
    for (const char c : text) {
        const Glyph g = font_->GetGlyph(static_cast<unsigned char>(c));
        const int cell = g.advance + (bold ? 1 : 0);
        if (bitmap_ != nullptr) PaintGlyph(g, x, top, cell);
        x += cell;
    }
    if (bitmap_ != nullptr && !text.empty()) bitmap_->Touch();
    cpX_ = x;
}

long BltBitMap(const Bitmap& src, int srcX, int srcY, Bitmap& dst, int dstX, int dstY, int w,
               int h) {
    int64_t sx = srcX, sy = srcY, dx = dstX, dy = dstY, cw = w, ch = h;
    // Clip the block against both bitmaps, moving both corners together.
    auto clipLow = [](int64_t& s, int64_t& d, int64_t& size) {
        const int64_t cut = std::max<int64_t>({0, -s, -d});
        s += cut;
        d += cut;
        size -= cut;
    };
    clipLow(sx, dx, cw);
    clipLow(sy, dy, ch);
    cw = std::min({cw, int64_t{src.Width()} - sx, int64_t{dst.Width()} - dx});
    ch = std::min({ch, int64_t{src.Height()} - sy, int64_t{dst.Height()} - dy});
    if (cw <= 0 || ch <= 0) return 0;
    const auto width = static_cast<size_t>(cw);
    if (&src == &dst && dy > sy) {
        for (int64_t r = ch - 1; r >= 0; --r) {
            std::memmove(dst.Row(static_cast<int>(dy + r)) + dx,
                         src.Row(static_cast<int>(sy + r)) + sx, width);
        }
    } else {
        for (int64_t r = 0; r < ch; ++r) {
            std::memmove(dst.Row(static_cast<int>(dy + r)) + dx,
                         src.Row(static_cast<int>(sy + r)) + sx, width);
        }
    }
    dst.Touch();
    dst.AfterCopy();
    return static_cast<long>(cw * ch);
}

long BltBitMapRastPort(const RasterPort& src, int srcX, int srcY, RasterPort& dst, int dstX,
                       int dstY, int w, int h) {
    if (src.GetBitMap() == nullptr || dst.GetBitMap() == nullptr) return 0;
    return BltBitMap(*src.GetBitMap(), srcX, srcY, *dst.GetBitMap(), dstX, dstY, w, h);
}

void WaitBlit() {}

} // namespace platform
