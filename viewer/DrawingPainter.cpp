#include "viewer/DrawingPainter.h"

#include "graphics/GraphPlot.h"
#include "graphics/GraphRegion.h"
#include "platform/BuiltinFont.h"
#include "viewer/VantorGraphics.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace DrawingPainter {

namespace {

using BotDrawing::Kind;
using BotDrawing::Record;

// Pixel positions are held within this, as the graphics library holds its coordinates:
// far beyond any bitmap, and no sum of two overflows.
constexpr int64_t Limit = SimpleGraphics::CoordLimit;

// Rounds halves away from zero, as the plot does; beyond the limit (and NaN) the limit.
int64_t Round(double v) {
    const auto limit = static_cast<double>(Limit);
    if (!(v > -limit)) return -Limit;
    if (!(v < limit)) return Limit;
    return std::llround(v);
}

// A point in field units, or in pixels not yet rounded.
struct Place {
    double x = 0, y = 0;
};

// Lines are cut to this box of pixels around the bitmap before they are drawn when an end
// lies far out: far enough that the bitmap's pixels are those of the whole line.
constexpr double Box = 1 << 20;

class Pixels {
  public:
    explicit Pixels(const Mapping& m) : m_(m) {}
    // The pixel of a field point, rounded as the plot rounds its positions (the offset
    // in single precision, then the bitmap's own corner added), so that a shape lands
    // where a piece at the same point does.
    int64_t Column(VantorSpecs::Point p) const {
        return m_.left + Round(static_cast<double>((p.x - m_.xOrigin) * m_.xScale));
    }
    int64_t Row(VantorSpecs::Point p) const {
        return m_.bottom - Round(static_cast<double>((p.y - m_.yOrigin) * m_.yScale));
    }
    // The place of a field point in pixels, not rounded and without the limit.
    Place Exact(Place p) const {
        return {m_.left + (p.x - m_.xOrigin) * m_.xScale,
                m_.bottom - (p.y - m_.yOrigin) * m_.yScale};
    }
    // A size across and up in pixels, not rounded, and rounded.
    double Across(double size) const { return size * m_.xScale; }
    double Up(double size) const { return size * m_.yScale; }
    int64_t Width(float size) const { return Round(Across(size)); }
    int64_t Height(float size) const { return Round(Up(size)); }
    // The box of field points whose pixels lie within Box of the bitmap's corner; false
    // for a mapping that turns the field over or flattens it.
    bool FieldBox(Place& low, Place& high) const {
        if (!(m_.xScale > 0.0f && m_.yScale > 0.0f)) return false;
        low = {m_.xOrigin + (-Box - m_.left) / m_.xScale,
               m_.yOrigin + (m_.bottom - Box) / m_.yScale};
        high = {m_.xOrigin + (Box - m_.left) / m_.xScale,
                m_.yOrigin + (m_.bottom + Box) / m_.yScale};
        return true;
    }

  private:
    Mapping m_;
};

Place FieldPoint(VantorSpecs::Point p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Cuts the segment a-b (field units) to the box [low, high]; false when nothing of it lies
// inside. The cut points come from the line's equation x dy - y dx = c, with c the cross
// product of the ends: products of the readers' single-precision values are exact in
// double precision, so a line between ends far out (1e30) is still placed to a fraction
// of a pixel, where a parameter along the segment would be far too coarse.
bool ClipToBox(Place& a, Place& b, Place low, Place high) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double c = a.x * b.y - a.y * b.x;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    if (dx == 0.0 && dy == 0.0)
        return a.x >= low.x && a.x <= high.x && a.y >= low.y && a.y <= high.y;
    // Along the major axis: the segment's range within the box, narrowed to where the
    // other coordinate lies within the box.
    const double major0 = xMajor ? a.x : a.y, major1 = xMajor ? b.x : b.y;
    const double dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
    const double minorLow = xMajor ? low.y : low.x, minorHigh = xMajor ? high.y : high.x;
    // The minor coordinate at a major one, and back (the sign of c follows the axes).
    const double sign = xMajor ? -1.0 : 1.0;
    const auto minorAt = [&](double major) { return (major * dMinor + sign * c) / dMajor; };
    const auto majorAt = [&](double minor) { return (minor * dMajor - sign * c) / dMinor; };
    double from = std::max(std::min(major0, major1), xMajor ? low.x : low.y);
    double to = std::min(std::max(major0, major1), xMajor ? high.x : high.y);
    if (dMinor != 0.0) {
        const double m0 = majorAt(minorLow), m1 = majorAt(minorHigh);
        from = std::max(from, std::min(m0, m1));
        to = std::min(to, std::max(m0, m1));
    } else if (minorAt(major0) < minorLow || minorAt(major0) > minorHigh) {
        return false;
    }
    if (!(from <= to)) return false;
    // The ends keep their order, so the line is drawn in its own direction.
    if (major0 > major1) std::swap(from, to);
    const auto point = [&](double major) {
        const double minor = minorAt(major);
        return xMajor ? Place{major, minor} : Place{minor, major};
    };
    a = point(from);
    b = point(to);
    return true;
}

// Whether a pixel place lies near enough for its rounded pixel to keep a line's direction.
bool Near(Place p) {
    constexpr double near = static_cast<double>(Limit) / 2;
    return std::abs(p.x) < near && std::abs(p.y) < near;
}

void Draw(platform::RasterPort& port, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    port.Move(static_cast<int>(x0), static_cast<int>(y0));
    port.Draw(static_cast<int>(x1), static_cast<int>(y1));
}

// A line between two field points. With both ends near, its ends are the pixels the plot
// would give them. An end far out would be held at the limit, which would turn the line;
// such a line is first cut to the box of field points around the bitmap.
void Segment(platform::RasterPort& port, const Pixels& pixels, Place a, Place b) {
    const Place pa = pixels.Exact(a), pb = pixels.Exact(b);
    if (Near(pa) && Near(pb)) {
        const auto point = [](Place p) {
            return VantorSpecs::Point{static_cast<float>(p.x), static_cast<float>(p.y)};
        };
        Draw(port, pixels.Column(point(a)), pixels.Row(point(a)), pixels.Column(point(b)),
             pixels.Row(point(b)));
        return;
    }
    Place low, high;
    if (!pixels.FieldBox(low, high) || !ClipToBox(a, b, low, high)) return;
    const Place ca = pixels.Exact(a), cb = pixels.Exact(b);
    Draw(port, Round(ca.x), Round(ca.y), Round(cb.x), Round(cb.y));
}

void Circle(platform::RasterPort& port, const Pixels& pixels, const Record& r) {
    const int64_t a = pixels.Width(r.size);
    const int64_t b = pixels.Height(r.size);
    if (a < 0 || b < 0 || a > MaxRadius || b > MaxRadius) return;
    port.DrawEllipse(static_cast<int>(pixels.Column(r.a)), static_cast<int>(pixels.Row(r.a)),
                     static_cast<int>(a), static_cast<int>(b));
}

// The arms are whole pixels either side of the centre's pixel, so the cross is even;
// with the centre or an arm far out the arms are lines between field points.
void Cross(platform::RasterPort& port, const Pixels& pixels, const Record& r) {
    const Place c = FieldPoint(r.a);
    const Place centre = pixels.Exact(c);
    const double size = r.size;
    if (Near(centre) && Near({pixels.Across(size), pixels.Up(size)})) {
        const int64_t x = pixels.Column(r.a), y = pixels.Row(r.a);
        const int64_t across = pixels.Width(r.size), up = pixels.Height(r.size);
        Draw(port, x - across, y, x + across, y);
        Draw(port, x, y - up, x, y + up);
        return;
    }
    Segment(port, pixels, {c.x - size, c.y}, {c.x + size, c.y});
    Segment(port, pixels, {c.x, c.y - size}, {c.x, c.y + size});
}

// Only the characters whose cells can reach the bitmap are drawn, so a long text far
// out costs nothing and no position overflows.
void Text(platform::RasterPort& port, const Pixels& pixels, const Record& r) {
    const platform::Bitmap& bitmap = *port.GetBitMap();
    const platform::Font& font = port.GetFont();
    const int64_t advance = font.Advance('x');
    const int64_t x = pixels.Column(r.a);
    const int64_t y = pixels.Row(r.a);
    const int64_t top = y - font.Baseline();
    if (advance <= 0 || top + font.Height() <= 0 || top >= bitmap.Height()) return;
    const int64_t length = static_cast<int64_t>(r.text.size());
    // Glyphs stay inside their cells: a character before `first` ends left of the bitmap.
    const int64_t first = x < 0 ? std::min(length, -x / advance) : 0;
    const int64_t start = x + first * advance;
    if (start >= bitmap.Width()) return;
    const int64_t count = std::min(length - first, (bitmap.Width() - start) / advance + 1);
    port.Move(static_cast<int>(start), static_cast<int>(y));
    port.Text(std::string_view(r.text).substr(static_cast<std::size_t>(first),
                                              static_cast<std::size_t>(count)));
}

} // namespace

Mapping FieldMapping() {
    const Obj::Object plot = VantorGraphics::GamePlot();
    const SimpleGraphics::GraphPlotPriv* p = SimpleGraphics::PlotPrivate(plot);
    Mapping m;
    m.left = SimpleGraphics::RgnCoordToAmgX(plot, 0);
    m.bottom = SimpleGraphics::RgnCoordToAmgY(plot, 0);
    m.xOrigin = p->xOrg;
    m.yOrigin = p->yOrg;
    m.xScale = p->xScale;
    m.yScale = p->yScale;
    for (std::size_t i = 0; i < m.pens.size(); ++i)
        m.pens[i] = static_cast<platform::Pen>(SimpleGraphics::PCColor(static_cast<uint32_t>(i)));
    return m;
}

void Paint(const platform::RasterPort& port, const Mapping& mapping,
           const DrawingLayers::Shapes& shapes, int choice) {
    if (port.GetBitMap() == nullptr) return;
    // A port of its own over the same bitmap, so the caller's pens, mode and font stay
    // (the graphics library keeps a cache of the pens its ports hold).
    platform::RasterPort own(port.GetBitMap());
    own.SetFont(nullptr);
    own.SetDrMd(platform::DrawMode::Jam1);
    const Pixels pixels(mapping);
    for (std::size_t i = 0; i < shapes.records.size(); ++i) {
        if (i < shapes.layers.size() && !DrawingLayers::Shows(choice, shapes.layers[i])) continue;
        const Record& r = shapes.records[i];
        const auto colour = static_cast<std::size_t>(r.colour);
        if (colour >= mapping.pens.size()) continue;
        own.SetAPen(mapping.pens[colour]);
        own.SetDrPt(0xFFFF);
        switch (r.kind) {
        case Kind::Circle: Circle(own, pixels, r); break;
        case Kind::Line: Segment(own, pixels, FieldPoint(r.a), FieldPoint(r.b)); break;
        case Kind::Cross: Cross(own, pixels, r); break;
        case Kind::Text: Text(own, pixels, r); break;
        case Kind::Log: break;
        }
    }
}

} // namespace DrawingPainter
