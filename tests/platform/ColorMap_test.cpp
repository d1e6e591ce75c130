/*
 * Checks how a map of pens hands out colours: a request shares a pen that is close enough for its
 * precision, otherwise takes a free one, and in a full map fails or gets the nearest. Every
 * obtained pen counts a user, and ReleasePen must be called once for each before a pen becomes
 * free again. Tests start with a fresh map, so the expected pen numbers follow from the order of
 * requests.
 */
#include "platform/ColorMap.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr uint32_t Full = 0xFFFFFFFF;
constexpr uint32_t Half = 0x7FFFFFFF;

// Fills the lower 24 bits with ones under the component, so Left(10) is 0x0AFFFFFF. The map must
// go by the top byte alone to give back 10.
uint32_t Left(uint8_t component) {
    return uint32_t{component} << 24 | 0x00FFFFFF;
}

TEST(ColorMap, DefaultPaletteOnTheFirstPens) {
    ColorMap map;
    EXPECT_EQ(map.GetRGB(0), (Rgb{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(map.GetRGB(1), (Rgb{0, 0, 0}));
    EXPECT_EQ(map.GetRGB(2), (Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(map.GetRGB(3), (Rgb{0x66, 0x88, 0xBB}));
    EXPECT_FALSE(map.IsFree(3));
    EXPECT_TRUE(map.IsFree(8));
    EXPECT_EQ(map.Table()[2], 0xFFFFFFu & 0xFFFFFF);
    EXPECT_EQ(map.Table()[3], 0x6688BBu);
}

TEST(ColorMap, TheLibrarysNineColours) {
    // Black and white exactly, the others by best match, as the colour table asks.
    ColorMap map;
    EXPECT_EQ(map.ObtainBestPen(0, 0, 0, Precision::Exact), 1);
    EXPECT_EQ(map.ObtainBestPen(Full, Full, Full, Precision::Exact), 2);
    const int blue = map.ObtainBestPen(0, 0, Full);
    const int green = map.ObtainBestPen(0, Full, 0);
    const int darkYellow = map.ObtainBestPen(Half, Half, 0);
    // Pens 0 to 7 belong to the palette, so new colours take 8, 9 and 10 in the order asked.
    EXPECT_EQ(blue, 8);
    EXPECT_EQ(green, 9);
    EXPECT_EQ(darkYellow, 10);
    EXPECT_EQ(map.GetRGB(blue), (Rgb{0, 0, 0xFF}));
    EXPECT_EQ(map.GetRGB(darkYellow), (Rgb{0x7F, 0x7F, 0}));
    EXPECT_EQ(map.Users(blue), 1);
    EXPECT_EQ(map.Users(1), 1);
}

TEST(ColorMap, SharingWithinThePrecision) {
    ColorMap map;
    const int pen = map.ObtainBestPen(Left(10), Left(200), Left(30));
    struct Case {
        uint8_t r, g, b;
        Precision precision;
        bool shared;
    };
    // The limit holds for the components separately: at Image, (18, 192, 30) is 8 off in both red
    // and green and still shares, while 19 is 9 off in red alone and does not.
    const Case cases[] = {
        {10, 200, 30, Precision::Exact, true}, {10, 200, 31, Precision::Exact, false},
        {18, 192, 30, Precision::Image, true}, {19, 200, 30, Precision::Image, false},
        {40, 200, 30, Precision::Icon, true},  {43, 200, 30, Precision::Icon, false},
        {74, 200, 30, Precision::Gui, true},   {75, 200, 30, Precision::Gui, false},
    };
    for (const Case& c : cases) {
        const int got = map.ObtainBestPen(Left(c.r), Left(c.g), Left(c.b), c.precision);
        ASSERT_GE(got, 0);
        EXPECT_EQ(got == pen, c.shared) << int{c.r} << "," << int{c.g} << "," << int{c.b};
        if (got != pen) {
            EXPECT_EQ(map.GetRGB(got), (Rgb{c.r, c.g, c.b}));
        }
        // Without this, the pen made for (19, 200, 30) would stay and lie closer to (40, 200, 30)
        // than the pen under test.
        map.ReleasePen(got);
    }
    EXPECT_EQ(map.Users(pen), 1);
}

TEST(ColorMap, ReleaseGivesPensBack) {
    ColorMap map;
    const int a = map.ObtainBestPen(Full, 0, 0);
    EXPECT_EQ(map.ObtainBestPen(Full, 0, 0), a);
    EXPECT_EQ(map.Users(a), 2);
    EXPECT_TRUE(map.ReleasePen(a));
    EXPECT_FALSE(map.IsFree(a));
    EXPECT_TRUE(map.ReleasePen(a));
    EXPECT_TRUE(map.IsFree(a));
    EXPECT_FALSE(map.ReleasePen(a)); // nobody holds it
    EXPECT_FALSE(map.ReleasePen(-1));
    EXPECT_FALSE(map.ReleasePen(256));
    // A freed pen is handed out again for the next new colour.
    EXPECT_EQ(map.ObtainBestPen(0, Full, 0), a);
    // The palette's pens are shared but never become free.
    EXPECT_EQ(map.ObtainBestPen(Full, Full, Full), 2);
    EXPECT_TRUE(map.ReleasePen(2));
    EXPECT_FALSE(map.IsFree(2));
    EXPECT_EQ(map.GetRGB(2), (Rgb{0xFF, 0xFF, 0xFF}));
}

TEST(ColorMap, FullMapFailsExactButGivesTheNearestOtherwise) {
    ColorMap map;
    for (int i = 0; i < ColorMap::NumPens - ColorMap::NumFixedPens; ++i) {
        const int pen =
            map.ObtainBestPen(Left(static_cast<uint8_t>(i)), Left(7), Left(250), Precision::Exact);
        ASSERT_EQ(pen, ColorMap::NumFixedPens + i);
    }
    EXPECT_EQ(map.ObtainBestPen(Left(1), Left(2), Left(3), Precision::Exact), -1);
    EXPECT_EQ(map.ObtainBestPen(Left(1), Left(2), Left(3), Precision::Image), 1); // black
    // Reds 92 to 108 are all within Image's limit of 8, so getting the pen for red 100 shows that
    // the closest wins, not the first that fits.
    const int nearest = map.ObtainBestPen(Left(100), Left(9), Left(250), Precision::Image);
    EXPECT_EQ(nearest, ColorMap::NumFixedPens + 100);
    EXPECT_EQ(map.Users(nearest), 2);
}

TEST(ColorMap, ColourChangesAreCounted) {
    ColorMap map;
    const uint64_t before = map.Changes();
    map.ObtainBestPen(0, 0, 0, Precision::Exact); // shares pen 1: no colour changes
    EXPECT_EQ(map.Changes(), before);
    map.ObtainBestPen(Full, 0, Full);
    EXPECT_GT(map.Changes(), before);
    // Pen 300 would be 44 if cut to one byte, so the next line checks that pen 44 kept its colour.
    map.SetRGB(300, Rgb{1, 2, 3}); // ignored
    EXPECT_EQ(map.GetRGB(44), (Rgb{0, 0, 0}));
}

} // namespace
