#pragma once
// Raster ports: the drawing state (pens, drawing mode, line and area patterns, current
// position, font) over a bitmap, and the drawing operations. Every operation clips to
// the bitmap: nothing is ever written outside it. A port without a bitmap draws
// nothing and reads -1.

#include "platform/Bitmap.h"
#include "platform/Font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// How a dot of a line, text or pattern reaches the bitmap. A "set" dot is a 1 bit of the
// line pattern, area pattern or glyph; a "clear" dot is a 0 bit.
enum class DrawMode : uint8_t {
    Jam1,         // foreground only: set dots in the foreground pen, clear dots untouched
    Jam2,         // both pens: set dots in the foreground pen, clear dots in the background pen
    Complement,   // set dots invert all 8 bits of the pixel (pen ^ 0xFF), clear dots untouched
    InverseVideo, // both pens swapped: set dots in the background pen, clear dots in the foreground
};

// Algorithmic styles added to a font's look (bit values as on the classic system).
enum SoftStyle : unsigned {
    StyleNormal = 0,
    StyleUnderlined = 1,
    StyleBold = 2,
    StyleItalic = 4,
};

// The area-fill work buffer: shapes collected by AreaEllipse until AreaEnd fills them.
// It is sized like the classic one, 5 bytes per vertex; an ellipse takes 2 vertices.
struct AreaInfo {
    struct Ellipse {
        int cx, cy, a, b;
    };
    int maxVertices = 0;
    std::vector<Ellipse> pending;
};
// Prepares `info` for a work buffer of `bufferBytes` bytes (maxVertices = bytes / 5).
// The caller keeps the buffer's memory; the shapes themselves are kept in `info`.
void InitArea(AreaInfo& info, void* buffer, int bufferBytes);

// The temporary one-bit raster of area fills: a mask of the shapes being filled. Its
// memory belongs to the caller. A fill works in horizontal bands when the shape's box
// does not fit at once; it fails only when not even one row fits.
struct TmpRas {
    uint8_t* buffer = nullptr;
    size_t size = 0;
};
void InitTmpRas(TmpRas& tmpRas, uint8_t* buffer, size_t size);

// Measures of a text (as TextExtent gives them): `width` is the advance, `height` the
// font height; the extent box is relative to the pen position on the baseline.
struct TextExtentInfo {
    int width = 0;
    int height = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Memory a library attaches to a port for its own work with it (the graphics library's
// area-fill buffers). The port owns it and frees it with itself.
class PortAttachment {
  public:
    virtual ~PortAttachment() = default;
};

// The row half-widths of the last two small ellipses a port drew (a frame draws many
// discs of one or two sizes). Each port keeps its own.
struct EllipseRowCache {
    struct Shape {
        int64_t a = -1, b = -1;
        std::vector<int64_t> rows;
    };
    std::array<Shape, 2> shapes;
    int next = 0;
};

class RasterPort {
  public:
    // Drawing state as InitRastPort leaves it: foreground pen 1, background pen 0,
    // mode Jam2, solid line pattern with the first-dot flag set, position (0, 0),
    // the built-in font, no area pattern, no work buffer or temporary raster.
    explicit RasterPort(Bitmap* bitmap = nullptr);

    void SetBitMap(Bitmap* bitmap) { bitmap_ = bitmap; }
    Bitmap* GetBitMap() const { return bitmap_; }

    // Pens and mode.
    void SetAPen(Pen pen) { aPen_ = pen; }
    void SetBPen(Pen pen) { bPen_ = pen; }
    void SetOPen(Pen pen) { oPen_ = pen; } // outline pen of area fills
    Pen GetAPen() const { return aPen_; }
    Pen GetBPen() const { return bPen_; }
    Pen GetOPen() const { return oPen_; }
    void SetDrMd(DrawMode mode) { mode_ = mode; }
    DrawMode GetDrMd() const { return mode_; }

    // Line pattern: 16 bits, most significant first. SetDrPt also sets the first-dot
    // flag and the pattern counter to 15. Move does the same for flag and counter.
    // Draw draws its first dot only while the flag is set and clears it afterwards, so
    // a chain of Draws never draws a joint twice; the counter runs on across Draws and
    // steps for every dot of the line, clipped or not.
    void SetDrPt(uint16_t pattern);
    uint16_t GetDrPt() const { return linePattern_; }
    bool FirstDot() const { return firstDot_; }
    int PatternCount() const { return patternCount_; }

    // Area pattern for RectFill and area fills: rows of 16 bits, repeating every
    // rows.size() rows (by bitmap row and column). Empty means solid. The rows are copied.
    void SetAfPt(std::span<const uint16_t> rows);
    // The area-outline flag: when set, AreaEnd outlines each shape in the outline pen.
    void SetAreaOutline(bool on) { areaOutline_ = on; }
    bool AreaOutline() const { return areaOutline_; }

    // Position.
    void Move(int x, int y);
    int CpX() const { return cpX_; }
    int CpY() const { return cpY_; }

    // A line from the current position to (x, y), which becomes the current position.
    void Draw(int x, int y);
    // Fills the rectangle, corners included, with set dots of the area pattern (the
    // foreground pen when there is none). Nothing when xMax < xMin or yMax < yMin.
    void RectFill(int xMin, int yMin, int xMax, int yMax);
    // One set dot; returns 0, or -1 when (x, y) lies outside the bitmap.
    int WritePixel(int x, int y);
    // The pen at (x, y), or -1 outside the bitmap.
    int ReadPixel(int x, int y) const;
    // Outline of the ellipse with centre (cx, cy) and radii a, b: exactly the border
    // pixels of the area that AreaEllipse fills, each written once. Radius 0 gives a
    // line or a dot; a negative radius draws nothing.
    void DrawEllipse(int cx, int cy, int a, int b);

    // Area fill. The port needs an AreaInfo (and for AreaEnd a TmpRas) attached.
    // AreaEllipse returns 0, or -1 when there is no work buffer or it is full.
    // AreaEnd fills every collected shape (their union) with the area pattern in the
    // drawing mode, then empties the work buffer; 0 on success, -1 without a work buffer
    // or temporary raster, or when the temporary raster cannot hold one row.
    int AreaEllipse(int cx, int cy, int a, int b);
    int AreaEnd();
    void SetAreaInfo(AreaInfo* info) { areaInfo_ = info; }
    AreaInfo* GetAreaInfo() const { return areaInfo_; }
    void SetTmpRas(TmpRas* tmpRas) { tmpRas_ = tmpRas; }
    TmpRas* GetTmpRas() const { return tmpRas_; }

    // Text in the port's font with its baseline at the current position, which moves
    // right by the text's advance. Glyph dots are set dots, the rest of each character
    // cell clear dots (so Jam2 paints the cell in the background pen).
    void Text(std::string_view text);
    int TextLength(std::string_view text) const;
    TextExtentInfo TextExtent(std::string_view text) const;
    // The font stays owned by its opener and must outlive its use here; null selects
    // the built-in font.
    void SetFont(const Font* font);
    const Font& GetFont() const { return *font_; }
    // Enables the bits of `style` selected by `enable`; returns the style now in effect.
    unsigned SetSoftStyle(unsigned style, unsigned enable);
    unsigned GetSoftStyle() const { return softStyle_; }

    // The port's attachment (null when none); setting one frees the one before.
    void SetAttachment(std::unique_ptr<PortAttachment> attachment) {
        attachment_ = std::move(attachment);
    }
    PortAttachment* Attachment() const { return attachment_.get(); }

  private:
    template <DrawMode M>
    friend struct DotWriter;

    void FillSpans(int y, int x0, int x1);
    void DrawLineClipped(int x0, int y0, int x1, int y1, bool skipFirst);
    void PaintGlyph(const Glyph& glyph, int x, int top, int cellWidth);
    void OutlineEllipse(int cx, int cy, int a, int b, Pen pen);

    Bitmap* bitmap_;
    Pen aPen_ = 1;
    Pen bPen_ = 0;
    Pen oPen_ = 1;
    DrawMode mode_ = DrawMode::Jam2;
    uint16_t linePattern_ = 0xFFFF;
    bool firstDot_ = true;
    int patternCount_ = 15;
    std::vector<uint16_t> areaPattern_;
    bool areaOutline_ = false;
    int cpX_ = 0;
    int cpY_ = 0;
    AreaInfo* areaInfo_ = nullptr;
    TmpRas* tmpRas_ = nullptr;
    const Font* font_;
    unsigned softStyle_ = StyleNormal;
    EllipseRowCache ellipseRows_;
    std::unique_ptr<PortAttachment> attachment_;
};

// Copies the w by h block at (srcX, srcY) of `src` to (dstX, dstY) of `dst`, clipped to
// both bitmaps; source and destination may be the same bitmap and overlap. Returns the
// number of pixels copied.
long BltBitMap(const Bitmap& src, int srcX, int srcY, Bitmap& dst, int dstX, int dstY, int w,
               int h);
// The same between the bitmaps of two raster ports (nothing when either has none).
long BltBitMapRastPort(const RasterPort& src, int srcX, int srcY, RasterPort& dst, int dstX,
                       int dstY, int w, int h);

// Copies are done when they return, so this returns at once.
void WaitBlit();

// Shows every window whose raster changed, then waits for the next display refresh:
// the display's refresh rate when one is known, a steady 60 Hz tick otherwise.
void WaitTOF();
// When this thread's last WaitTOF ended its wait, in microseconds of the system clock
// (CLOCK_REALTIME, as the timer service's absolute unit reads it); 0 before the first.
int64_t LastTickMicros();
// The time between the refresh ticks WaitTOF waits for, in microseconds: the display's
// refresh rate, 60 Hz when it is unknown or there is no display.
int64_t RefreshPeriodMicros();

} // namespace platform
