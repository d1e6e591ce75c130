#pragma once
// Draws a player's shapes (docs/BOT_DRAWINGS.md) over the field: a circle as its outline,
// a line, a cross as a horizontal and a vertical line through its centre (each arm SIZE
// long), a text in the built-in font with its baseline starting at the point; each in
// its record's colour, one pixel wide. Positions and sizes go through the field's own
// mapping, so the shapes scale with the picture as the pieces do. Everything is clipped
// to the bitmap: a shape far off the field costs no more than its visible part, and a
// circle too large to draw exactly (a radius above MaxRadius pixels) is left out.

#include "platform/RasterPort.h"
#include "viewer/DrawingLayers.h"

#include <array>
#include <cstdint>

namespace DrawingPainter {

// From field units to the pixels of a bitmap: a field point (x, y) lies at column
// left + round((x - xOrigin) * xScale) and row bottom - round((y - yOrigin) * yScale).
struct Mapping {
    int left = 0;
    int bottom = 0;
    float xOrigin = 0.0f, yOrigin = 0.0f;
    float xScale = 1.0f, yScale = 1.0f;
    // The pen of each colour, in the order of BotDrawing::Colour.
    std::array<platform::Pen, 9> pens{};
};

inline constexpr int64_t MaxRadius = int64_t{1} << 24;

// The game screen's mapping: its plot's (after the pieces of a frame have been drawn, so
// that the plot's scale is current) and the pens of the graphics library's colour table.
Mapping FieldMapping();

// Draws the shapes of `shapes` whose layer `choice` shows (DrawingLayers::Shows) into the
// bitmap of `port`, in file order. The port's own drawing state is left as it was.
void Paint(const platform::RasterPort& port, const Mapping& mapping,
           const DrawingLayers::Shapes& shapes, int choice);

} // namespace DrawingPainter
