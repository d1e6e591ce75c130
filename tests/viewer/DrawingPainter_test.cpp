// A player's shapes drawn on a small raster: every kind at its place and in its colour,
// the layer choice, and shapes partly or far off the raster clipped to what lies on it.
// The expected pixels come from the geometry of each kind, worked out here.

#include "viewer/DrawingPainter.h"

#include "platform/BuiltinFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using BotDrawing::Colour;
using BotDrawing::Kind;
using BotDrawing::Record;

constexpr int Width = 40, Height = 30;
// Field (0, 0) lies at column 2, row 27.
constexpr int Left = 2, Bottom = 27;
constexpr platform::Pen Background = 0;

DrawingPainter::Mapping Small() {
    DrawingPainter::Mapping m;
    m.left = Left;
    m.bottom = Bottom;
    for (std::size_t i = 0; i < m.pens.size(); ++i) m.pens[i] = static_cast<platform::Pen>(11 + i);
    return m;
}

platform::Pen PenOf(Colour c) {
    return static_cast<platform::Pen>(11 + static_cast<int>(c));
}

struct Dot {
    int x, y;
    int pen;
    bool operator==(const Dot& o) const { return x == o.x && y == o.y && pen == o.pen; }
    bool operator<(const Dot& o) const { return std::tie(y, x, pen) < std::tie(o.y, o.x, o.pen); }
};

std::ostream& operator<<(std::ostream& out, const Dot& d) {
    return out << "(" << d.x << "," << d.y << " pen " << d.pen << ")";
}

// Every pixel the shapes set, in row order; all in layer 0 unless `layers` says.
std::vector<Dot> Drawn(const std::vector<Record>& records, int choice = 0,
                       const DrawingPainter::Mapping& mapping = Small(),
                       std::vector<uint32_t> layers = {}) {
    std::unique_ptr<platform::Bitmap> bitmap = platform::AllocBitMap(Width, Height);
    platform::RasterPort port(bitmap.get());
    layers.resize(records.size(), 0);
    DrawingPainter::Paint(port, mapping, {records, layers}, choice);
    std::vector<Dot> dots;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (bitmap->Row(y)[x] != Background) dots.push_back({x, y, bitmap->Row(y)[x]});
    return dots;
}

// The pixels on the raster among `dots`, in row order.
std::vector<Dot> OnRaster(std::vector<Dot> dots) {
    std::erase_if(dots,
                  [](const Dot& d) { return d.x < 0 || d.y < 0 || d.x >= Width || d.y >= Height; });
    std::sort(dots.begin(), dots.end());
    dots.erase(std::unique(dots.begin(), dots.end()), dots.end());
    return dots;
}

Record Shape(Kind kind, Colour colour, VantorSpecs::Point a, VantorSpecs::Point b = {},
             float size = 0, std::string text = "") {
    Record r;
    r.turn = 1;
    r.kind = kind;
    r.colour = colour;
    r.layer = "a";
    r.a = a;
    r.b = b;
    r.size = size;
    r.text = std::move(text);
    return r;
}

// Pixels of field points: column Left + x, row Bottom - y.
std::vector<Dot> Row(int x0, int x1, int y, Colour c) {
    std::vector<Dot> dots;
    for (int x = x0; x <= x1; ++x) dots.push_back({Left + x, Bottom - y, PenOf(c)});
    return dots;
}
std::vector<Dot> Column(int x, int y0, int y1, Colour c) {
    std::vector<Dot> dots;
    for (int y = y0; y <= y1; ++y) dots.push_back({Left + x, Bottom - y, PenOf(c)});
    return dots;
}
std::vector<Dot> Diagonal(int x0, int x1, Colour c) {
    std::vector<Dot> dots;
    for (int x = x0; x <= x1; ++x) dots.push_back({Left + x, Bottom - x, PenOf(c)});
    return dots;
}
std::vector<Dot> Join(std::vector<Dot> a, const std::vector<Dot>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The outline of a circle of radius r about a field point: the pixels of its disc (those
// strictly inside radius r + 1/2) that have a 4-neighbour outside it.
std::vector<Dot> Ring(int cx, int cy, int r, Colour c) {
    const auto inside = [r](int dx, int dy) {
        return 4 * (dx * dx + dy * dy) < (2 * r + 1) * (2 * r + 1);
    };
    std::vector<Dot> dots;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (inside(dx, dy) && (!inside(dx - 1, dy) || !inside(dx + 1, dy) ||
                                   !inside(dx, dy - 1) || !inside(dx, dy + 1)))
                dots.push_back({Left + cx + dx, Bottom - cy - dy, PenOf(c)});
    return dots;
}

// The built-in font's dots of `text` with the baseline starting at a field point.
std::vector<Dot> Glyphs(int x, int y, const std::string& text, Colour c) {
    const platform::Font& font = platform::BuiltinFont();
    std::vector<Dot> dots;
    int left = Left + x;
    const int top = Bottom - y - font.Baseline();
    for (const char ch : text) {
        const platform::Glyph g = font.GetGlyph(static_cast<unsigned char>(ch));
        for (int row = 0; row < font.Height(); ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.dots[row * g.width + col] != 0)
                    dots.push_back({left + g.left + col, top + row, PenOf(c)});
        left += g.advance;
    }
    return dots;
}

TEST(DrawingPainter, EachKindAtItsPlaceInItsColour) {
    struct Case {
        const char* what;
        std::vector<Record> records;
        std::vector<Dot> dots;
    };
    const Case cases[] = {
        {"a level line",
         {Shape(Kind::Line, Colour::Red, {3, 4}, {10, 4})},
         Row(3, 10, 4, Colour::Red)},
        {"an upright line drawn downwards",
         {Shape(Kind::Line, Colour::Blue, {6, 9}, {6, 2})},
         Column(6, 2, 9, Colour::Blue)},
        {"a diagonal line",
         {Shape(Kind::Line, Colour::Cyan, {0, 0}, {5, 5})},
         Diagonal(0, 5, Colour::Cyan)},
        {"a cross: a level and an upright arm, SIZE each way",
         {Shape(Kind::Cross, Colour::Yellow, {10, 10}, {}, 3)},
         Join(Row(7, 13, 10, Colour::Yellow), Column(10, 7, 13, Colour::Yellow))},
        {"a circle's outline",
         {Shape(Kind::Circle, Colour::Green, {12, 12}, {}, 5)},
         Ring(12, 12, 5, Colour::Green)},
        {"a circle of radius 0 is one dot",
         {Shape(Kind::Circle, Colour::Magenta, {4, 20}, {}, 0)},
         Row(4, 4, 20, Colour::Magenta)},
        {"a text, its baseline from the point",
         {Shape(Kind::Text, Colour::White, {5, 10}, {}, 0, "Ab")},
         Glyphs(5, 10, "Ab", Colour::White)},
        // 2.5 rounds away from zero to 3, 3.49 to 3, 6.4 to 6 and 3.5 to 4: the ends'
        // rows differ by one, so the line steps up half-way.
        {"reals rounded as the plot rounds them",
         {Shape(Kind::Line, Colour::Black, {2.5f, 3.49f}, {6.4f, 3.5f})},
         Join(Row(3, 4, 3, Colour::Black), Row(5, 6, 4, Colour::Black))},
        {"later records on top",
         {Shape(Kind::Line, Colour::Red, {0, 1}, {4, 1}),
          Shape(Kind::Line, Colour::DarkYellow, {2, 1}, {6, 1})},
         Join(Row(0, 1, 1, Colour::Red), Row(2, 6, 1, Colour::DarkYellow))},
    };
    for (const Case& c : cases) EXPECT_EQ(Drawn(c.records), OnRaster(c.dots)) << c.what;
}

TEST(DrawingPainter, TheColoursAreThoseOfTheTableInOrder) {
    std::vector<Record> records;
    std::vector<Dot> dots;
    for (int i = 0; i < 9; ++i) {
        const auto colour = static_cast<Colour>(i);
        records.push_back(Shape(Kind::Circle, colour, {static_cast<float>(2 * i), 0}, {}, 0));
        dots.push_back({Left + 2 * i, Bottom, 11 + i});
    }
    EXPECT_EQ(Drawn(records), OnRaster(dots));
}

TEST(DrawingPainter, TheLayerChoiceShowsAllOneLayerOrNone) {
    const std::vector<Record> records = {Shape(Kind::Line, Colour::Red, {0, 1}, {3, 1}),
                                         Shape(Kind::Line, Colour::Blue, {0, 5}, {3, 5}),
                                         Shape(Kind::Line, Colour::Green, {0, 9}, {3, 9})};
    const std::vector<uint32_t> layers = {0, 1, 0};
    const std::vector<Dot> first = Join(Row(0, 3, 1, Colour::Red), Row(0, 3, 9, Colour::Green));
    const std::vector<Dot> second = Row(0, 3, 5, Colour::Blue);
    struct Case {
        int choice;
        std::vector<Dot> dots;
    };
    const Case cases[] = {{0, Join(first, second)}, {1, first}, {2, second}, {3, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(Drawn(records, c.choice, Small(), layers), OnRaster(c.dots))
            << "choice " << c.choice;
}

// Off the raster: only what lies on it is drawn, however far out the rest lies, and a
// shape that cannot reach it draws nothing.
TEST(DrawingPainter, ShapesOffTheRasterAreClippedToIt) {
    const float far = 1e30f;
    // The line x = y through field (0, 0) crosses the raster from column 0 to 29.
    const std::vector<Dot> diagonal = Diagonal(-Left, Height - 1 - Left, Colour::Red);
    struct Case {
        const char* what;
        Record record;
        std::vector<Dot> dots;
    };
    const Case cases[] = {
        {"a line across", Shape(Kind::Line, Colour::Blue, {-500, 5}, {500, 5}),
         Row(-Left, Width - Left - 1, 5, Colour::Blue)},
        {"a line with ends far out", Shape(Kind::Line, Colour::Blue, {-far, 5}, {far, 5}),
         Row(-Left, Width - Left - 1, 5, Colour::Blue)},
        {"a slanting line with ends far out",
         Shape(Kind::Line, Colour::Red, {-1e12f, -1e12f}, {1e12f, 1e12f}), diagonal},
        {"a line wholly outside", Shape(Kind::Line, Colour::Red, {-far, 100}, {far, 100}), {}},
        {"a cross about a point outside", Shape(Kind::Cross, Colour::Green, {-4, 5}, {}, 6),
         Join(Row(-10, 2, 5, Colour::Green), Column(-4, -1, 11, Colour::Green))},
        {"a cross with arms far out", Shape(Kind::Cross, Colour::Green, {5, 5}, {}, far),
         Join(Row(-Left, Width - Left - 1, 5, Colour::Green),
              Column(5, Bottom - Height + 1, Bottom, Colour::Green))},
        {"a circle cut by the edge", Shape(Kind::Circle, Colour::Cyan, {0, 3}, {}, 6),
         Ring(0, 3, 6, Colour::Cyan)},
        {"a circle too large to draw", Shape(Kind::Circle, Colour::Cyan, {5, 5}, {}, far), {}},
        {"a circle far out", Shape(Kind::Circle, Colour::Cyan, {far, -far}, {}, 3), {}},
        {"a text that starts left of the raster",
         Shape(Kind::Text, Colour::Yellow, {-13, 4}, {}, 0, "ABCDEFGHIJ"),
         Glyphs(-13, 4, "ABCDEFGHIJ", Colour::Yellow)},
        {"a text far out",
         Shape(Kind::Text, Colour::Yellow, {-far, 4}, {}, 0, std::string(999, 'x')),
         {}},
        {"a text below the raster", Shape(Kind::Text, Colour::Yellow, {4, -9}, {}, 0, "A"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Drawn({c.record}), OnRaster(c.dots)) << c.what;
    // A circle whose centre lies far out passes the raster with its leftmost point at
    // field (10, 10); what it shows of itself there is a column.
    const std::vector<Dot> arc =
        Drawn({Shape(Kind::Circle, Colour::Cyan, {1e6f, 10}, {}, 1e6f - 10)});
    EXPECT_EQ(arc, OnRaster(Column(10, Bottom - Height + 1, Bottom, Colour::Cyan)));
}

// The mapping's scale and origin place and size the shapes as the field's pieces are.
TEST(DrawingPainter, ShapesFollowTheMappingsScale) {
    DrawingPainter::Mapping twice = Small();
    twice.xScale = twice.yScale = 2.0f;
    twice.xOrigin = 1.0f;
    const std::vector<Record> records = {Shape(Kind::Cross, Colour::Red, {4, 5}, {}, 2)};
    // Centre (4 - 1) * 2 = 6, 5 * 2 = 10 pixels from the corner; arms of 4 pixels.
    std::vector<Dot> dots;
    for (int x = 2; x <= 10; ++x) dots.push_back({Left + x, Bottom - 10, PenOf(Colour::Red)});
    for (int y = 6; y <= 14; ++y) dots.push_back({Left + 6, Bottom - y, PenOf(Colour::Red)});
    EXPECT_EQ(Drawn(records, 0, twice), OnRaster(dots));
}

} // namespace
