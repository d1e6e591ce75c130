/*
 * Hands out pens by reference count and keeps the table that turns them into screen colours.
 * ObtainBestPen searches the pens marked shared, takes a free one when none is close enough, and
 * raises the pen's user count; ReleasePen lowers it again and frees the pen at zero. The count and
 * the shared mark are separate because the fixed pens stay shared even with no users. Colour
 * changes go through SetRGB, whose counter tells windows to repaint.
 */
#include "platform/ColorMap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// The classic desktop's first eight pens.
constexpr Rgb DefaultPalette[ColorMap::NumFixedPens] = {
    {0xAA, 0xAA, 0xAA}, // grey, the background
    {0x00, 0x00, 0x00}, // black
    {0xFF, 0xFF, 0xFF}, // white
    {0x66, 0x88, 0xBB}, // blue
    {0x99, 0x99, 0x99}, // dark grey
    {0xBB, 0xBB, 0xBB}, // light grey
    {0xBB, 0xAA, 0x99}, // beige
    {0xFF, 0xBB, 0xAA}, // pink
};

int Tolerance(Precision precision) {
    switch (precision) {
    case Precision::Exact: return 0;
    case Precision::Image: return 8;
    case Precision::Icon: return 32;
    case Precision::Gui: return 64;
    }
    return 0;
}

int Distance(Rgb x, Rgb y) {
    const int dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
    return dr * dr + dg * dg + db * db;
}

int MaxComponentDifference(Rgb x, Rgb y) {
    return std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
}

} // namespace

ColorMap::ColorMap() {
    for (int pen = 0; pen < NumFixedPens; ++pen) {
        colors_[pen] = DefaultPalette[pen];
        shared_[pen] = true;
    }
}

void ColorMap::SetRGB(int pen, Rgb color) {
    if (pen < 0 || pen >= NumPens) return;
    colors_[pen] = color;
    ++changes_;
}

int ColorMap::ObtainBestPen(uint32_t r32, uint32_t g32, uint32_t b32, Precision precision) {
    // Only the top byte counts: 0x66FFFFFF gives 0x66.
    const Rgb wanted{static_cast<uint8_t>(r32 >> 24), static_cast<uint8_t>(g32 >> 24),
                     static_cast<uint8_t>(b32 >> 24)};
    const int tolerance = Tolerance(precision);
    // The nearest shared pen, the lowest pen among equals.
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int pen = 0; pen < NumPens; ++pen) {
        if (!shared_[pen]) continue;
        const int d = Distance(colors_[pen], wanted);
        if (d < bestDistance) {
            best = pen;
            bestDistance = d;
        }
    }
    // The nearest pen is found by squared distance but accepted by its largest component
    // difference. With Image, a difference of 8 in all three components passes at distance 192,
    // while 9 in one component fails at distance 81.
    if (best >= 0 && MaxComponentDifference(colors_[best], wanted) <= tolerance) {
        ++users_[best];
        return best;
    }
    for (int pen = NumFixedPens; pen < NumPens; ++pen) {
        if (shared_[pen]) continue;
        shared_[pen] = true;
        users_[pen] = 1;
        // Going through SetRGB raises the change counter, so windows learn of the new colour.
        SetRGB(pen, wanted);
        return pen;
    }
    if (precision == Precision::Exact || best < 0) return -1;
    ++users_[best];
    return best;
}

bool ColorMap::ReleasePen(int pen) {
    if (pen < 0 || pen >= NumPens || users_[pen] == 0) return false;
    // A freed pen keeps its old colour in the table until it is obtained again.
    if (--users_[pen] == 0 && pen >= NumFixedPens) shared_[pen] = false;
    return true;
}

int ColorMap::Users(int pen) const {
    return pen >= 0 && pen < NumPens ? users_[pen] : 0;
}

bool ColorMap::IsFree(int pen) const {
    return pen >= NumFixedPens && pen < NumPens && !shared_[pen];
}

std::array<uint32_t, ColorMap::NumPens> ColorMap::Table() const {
    std::array<uint32_t, NumPens> table{};
    for (int pen = 0; pen < NumPens; ++pen) {
        // Pen 3 of the default palette gives 0x006688BB.
        table[pen] =
            uint32_t{colors_[pen].r} << 16 | uint32_t{colors_[pen].g} << 8 | colors_[pen].b;
    }
    return table;
}

} // namespace platform
