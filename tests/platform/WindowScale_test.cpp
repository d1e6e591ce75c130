// Where a bitmap lies in a window of another size, how a pointer position maps back to
// it, and where a window too large for the screen opens.

#include "platform/WindowScale.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(WindowScale, PlacesTheBitmapAtTheLargestScaleThatFitsCentred) {
    struct Case {
        int width, height, shownWidth, shownHeight;
        Area field;
        int factor;
    };
    const Case cases[] = {
        {810, 810, 810, 810, {0, 0, 810, 810}, 1},       // its own size
        {810, 810, 1620, 1620, {0, 0, 1620, 1620}, 2},   // twice: pixel blocks
        {810, 810, 1600, 1600, {0, 0, 1600, 1600}, 0},   // not a whole number
        {810, 810, 1620, 1000, {310, 0, 1000, 1000}, 0}, // wide: bars left and right
        {810, 810, 1620, 1700, {0, 40, 1620, 1620}, 2},  // tall: bars above and below
        {810, 810, 600, 600, {0, 0, 600, 600}, 0},       // smaller than the bitmap
        {100, 50, 300, 300, {0, 75, 300, 150}, 3},       // not square
        {810, 810, 0, 600, {0, 0, 0, 0}, 0},             // a window of no size
    };
    for (const Case& c : cases) {
        const Placement p = PlaceBitmap(c.width, c.height, c.shownWidth, c.shownHeight);
        EXPECT_EQ(p.field, c.field) << c.shownWidth << "x" << c.shownHeight;
        EXPECT_EQ(p.factor, c.factor) << c.shownWidth << "x" << c.shownHeight;
    }
}

TEST(WindowScale, APointerPositionNamesTheBitmapPixelShownThere) {
    struct Case {
        int shown, fieldStart, fieldSize, bitmapSize, expected;
    };
    const Case cases[] = {
        {0, 0, 1620, 810, 0},      {1, 0, 1620, 810, 0},      {2, 0, 1620, 810, 1},
        {1619, 0, 1620, 810, 809}, {599, 0, 600, 810, 808},   {300, 0, 600, 810, 405},
        {310, 310, 1000, 810, 0},  {309, 310, 1000, 810, -1}, {1310, 310, 1000, 810, 810},
        {42, 0, 810, 810, 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapCoordinate(c.shown, c.fieldStart, c.fieldSize, c.bitmapSize), c.expected)
            << c.shown << " in a field at " << c.fieldStart << " of " << c.fieldSize;
    }
}

TEST(WindowScale, AWindowLargerThanTheScreenOpensSmallerAndInside) {
    struct Case {
        Area wanted, usable, expected;
    };
    const Case cases[] = {
        {{10, 10, 810, 810}, {0, 0, 2400, 1000}, {10, 10, 810, 810}}, // fits as asked
        {{10, 10, 810, 810}, {0, 0, 1024, 600}, {10, 0, 600, 600}},   // a laptop screen
        {{10, 10, 810, 810}, {0, 30, 1366, 738}, {10, 30, 738, 738}}, // below a panel
        {{10, 10, 810, 810}, {0, 0, 1024, 815}, {10, 5, 810, 810}},   // moved up to fit
        {{900, 100, 200, 100}, {0, 0, 1024, 768}, {824, 100, 200, 100}},
        {{10, 10, 810, 810}, {0, 0, 0, 0}, {10, 10, 810, 810}}, // no screen known
    };
    for (const Case& c : cases) {
        const Area fitted = FitWindow(c.wanted, c.usable);
        EXPECT_EQ(fitted, c.expected)
            << c.usable.width << "x" << c.usable.height << " gives " << fitted.x << "," << fitted.y
            << " " << fitted.width << "x" << fitted.height;
    }
}
