/*
 * Checks the GraphRegion operations against the pixels they leave in an off-screen window. SetUp
 * makes a 20 by 20 screen before each test and TearDown deletes it, so a test creates its regions
 * on that screen and deletes them before it ends. Drawing goes through GraphRegionOps, and the
 * result is read back from the platform port behind the same screen, one pixel at a time through
 * At or as a whole copy through Pixels.
 */
#include "graphics/GraphRegion.h"

#include "GraphicsFixture.h"
#include "graphics/Screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using graphics_test::HaltMessage;
using namespace SimpleGraphics;

// A 20 by 20 inner area: window 30 by 30, inner columns and rows 5..24. Screen
// coordinate (x, y) is platform position (x + 5, 24 - y).
class GraphRegionTest : public graphics_test::GraphicsTest {
  protected:
    void SetUp() override {
        const ScreenSpec spec{0, 0, 19, 19, {}};
        screen = ScreenNew(0, &spec);
    }
    void TearDown() override { ScreenDelete(screen); }

    platform::RasterPort& Port() { return *ScreenPrivate(screen)->rastPort; }
    int At(int sx, int sy) { return Port().ReadPixel(sx + 5, 24 - sy); }

    // Returns a copy, so that a picture taken before an operation stays as it was while the bitmap
    // changes. The bitmap is read as Width times Height bytes in one run.
    std::vector<uint8_t> Pixels() {
        const platform::Bitmap& b = *Port().GetBitMap();
        return std::vector<uint8_t>(b.Data(),
                                    b.Data() + static_cast<ptrdiff_t>(b.Width()) * b.Height());
    }

    Obj::Object screen = nullptr;
};

TEST_F(GraphRegionTest, ZeroUpperColumnMeansTheWholeInnerArea) {
    // The 0 in third place is x1, and it makes the constructor drop the other corners too: 7, 3
    // and 11 do not appear in the size read back.
    Obj::Object region = GraphRegionNew(7, 3, 0, 11, AttrFrame, screen);
    int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    GraphRegionOps::GetSize(region, x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 19);
    EXPECT_EQ(y1, 19);
    uint8_t attrs = 0;
    GraphRegionOps::GetAttributesSet(region, attrs);
    EXPECT_EQ(attrs, AttrFrame);
    EXPECT_TRUE(RegionPrivate(region)->changed);
    GraphRegionDelete(region);
    EXPECT_EQ(region, nullptr);
}

TEST_F(GraphRegionTest, ColoursStartBlackOnWhiteAndOutOfRangeIndicesAreReplaced) {
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    uint32_t fore = 99, back = 99;
    GraphRegionOps::GetForeColor(region, fore);
    GraphRegionOps::GetBackColor(region, back);
    EXPECT_EQ(fore, Black);
    EXPECT_EQ(back, White);
    struct Case {
        uint32_t given, fore, back;
    };
    // 8 is the highest index kept as given. 9 and 0xFFFFFFFF lie above it and become 1 as
    // foreground but 0 as background; the larger one would pass for -1 in a signed comparison.
    for (const Case& c : {Case{8, 8, 8}, Case{9, 1, 0}, Case{0xFFFFFFFF, 1, 0}, Case{3, 3, 3}}) {
        GraphRegionOps::SetForeColor(region, c.given);
        GraphRegionOps::SetBackColor(region, c.given);
        GraphRegionOps::GetForeColor(region, fore);
        GraphRegionOps::GetBackColor(region, back);
        EXPECT_EQ(fore, c.fore) << c.given;
        EXPECT_EQ(back, c.back) << c.given;
    }
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, ClearPaintsExactlyTheRegionAndLeavesThePenInTheBackgroundColour) {
    Obj::Object region = GraphRegionNew(2, 3, 6, 8, 0, screen);
    GraphRegionOps::SetForeColor(region, RedColor);
    GraphRegionOps::SetBackColor(region, GreenColor);
    GraphRegionOps::Clear(region);
    // The scan goes one pixel past the inner area on each side. Screen -1 and 20 are platform
    // columns 4 and 25, still inside the 30 pixel window, so paint spilling over the border would
    // be seen.
    for (int y = -1; y <= 20; ++y) {
        for (int x = -1; x <= 20; ++x) {
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 8;
            EXPECT_EQ(At(x, y) == PCColor(GreenColor), inside) << x << "," << y;
        }
    }
    uint32_t fore = 0;
    GraphRegionOps::GetForeColor(region, fore);
    EXPECT_EQ(fore, RedColor);
    // The platform pen still holds the background colour, and the cache says so.
    EXPECT_EQ(Port().GetAPen(), PCColor(GreenColor));
    // The cache keeps the colour index while the port keeps the pen that PCColor makes of it. The
    // two have to agree, or later drawing could skip a pen change it needs.
    EXPECT_EQ(ScreenPrivate(screen)->aPen, GreenColor);
    // The next drawing sets the pen it needs.
    GraphRegionOps::SetRect(region, 0, 0, 0, 0, RedColor);
    EXPECT_EQ(Port().GetAPen(), PCColor(RedColor));
    EXPECT_EQ(At(2, 3), PCColor(RedColor));
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, PixelsAndRectanglesUseRegionCoordinates) {
    Obj::Object region = GraphRegionNew(4, 5, 15, 16, 0, screen);
    GraphRegionOps::SetPixel(region, 0, 0, CyanColor);
    EXPECT_EQ(At(4, 5), PCColor(CyanColor));
    EXPECT_EQ(Port().ReadPixel(4 + 5, 24 - 5), PCColor(CyanColor));
    // GetPixel returns the platform pen, not the colour index given to SetPixel. Starting from -1
    // shows that the call wrote a result.
    int32_t pen = -1;
    GraphRegionOps::GetPixel(region, 0, 0, pen);
    EXPECT_EQ(pen, PCColor(CyanColor));
    uint32_t fore = 0;
    GraphRegionOps::GetForeColor(region, fore);
    EXPECT_EQ(fore, Black); // The colour given is used for the pixel only.

    // Corners in either order give the same rectangle.
    GraphRegionOps::SetRect(region, 3, 2, 1, 1, MagentaColor);
    for (int y = 0; y <= 3; ++y) {
        for (int x = 0; x <= 4; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(At(4 + x, 5 + y) == PCColor(MagentaColor), inside) << x << "," << y;
        }
    }
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, ReadingOutsideTheRasterGivesZero) {
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    // With the region at the screen origin, x = 25 is platform column 30, the first one right of
    // the window, and y = 25 is row 24 - 25 = -1, just above it. The other pairs lie far outside.
    for (auto [x, y] : {std::pair{-100, 0}, {0, -100}, {25, 0}, {0, 25}, {1000, 1000}}) {
        int32_t pen = -1;
        GraphRegionOps::GetPixel(region, x, y, pen);
        EXPECT_EQ(pen, 0) << x << "," << y;
    }
    // Writing there changes nothing.
    const std::vector<uint8_t> before = Pixels();
    GraphRegionOps::SetPixel(region, -100, 40, RedColor);
    EXPECT_EQ(Pixels(), before);
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, ResizeStopsAtTheInnerArea) {
    Obj::Object region = GraphRegionNew(0, 0, 5, 5, 0, screen);
    // Construction sets the flag, so it is cleared here to show that Resize sets it again.
    RegionPrivate(region)->changed = false;
    GraphRegionOps::Resize(region, -3, -4, 50, 60);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GraphRegionOps::GetSize(region, x0, y0, x1, y1);
    EXPECT_EQ(x0, -3); // The lower corner is not checked.
    EXPECT_EQ(y0, -4);
    EXPECT_EQ(x1, 19);
    EXPECT_EQ(y1, 19);
    EXPECT_TRUE(RegionPrivate(region)->changed);
    GraphRegionOps::Resize(region, 1, 2, 3, 4);
    GraphRegionOps::GetSize(region, x0, y0, x1, y1);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(y1, 4);
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, RefreshClearsAndFramesAsTheAttributesSay) {
    Obj::Object region = GraphRegionNew(2, 2, 8, 6, 0, screen);
    GraphRegionOps::SetBackColor(region, YellowColor);
    GraphRegionOps::SetForeColor(region, RedColor);
    // No attributes: only the custom hook, which does nothing by default.
    const std::vector<uint8_t> before = Pixels();
    GraphRegionOps::Refresh(region);
    EXPECT_EQ(Pixels(), before);

    GraphRegionOps::AddAttributesSet(region, AttrClear | AttrFrame);
    GraphRegionOps::Refresh(region);
    // The frame covers the outermost pixels of the region and has to be drawn after the clear,
    // which would otherwise wipe it. It is Black although the foreground is red.
    for (int y = 2; y <= 6; ++y) {
        for (int x = 2; x <= 8; ++x) {
            const bool border = x == 2 || x == 8 || y == 2 || y == 6;
            EXPECT_EQ(At(x, y), PCColor(border ? Black : YellowColor)) << x << "," << y;
        }
    }
    EXPECT_NE(At(1, 2), PCColor(Black));
    EXPECT_NE(At(9, 6), PCColor(Black));
    uint32_t fore = 0;
    GraphRegionOps::GetForeColor(region, fore);
    EXPECT_EQ(fore, RedColor);

    GraphRegionOps::RemAttributesSet(region, AttrFrame);
    uint8_t attrs = 0;
    GraphRegionOps::GetAttributesSet(region, attrs);
    EXPECT_EQ(attrs, AttrClear);
    GraphRegionOps::Refresh(region);
    EXPECT_EQ(At(2, 2), PCColor(YellowColor));
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, CoordinateConversions) {
    Obj::Object region = GraphRegionNew(3, 4, 10, 12, 0, screen);
    EXPECT_EQ(ScrCoordToAmgX(region, 0), 5);
    EXPECT_EQ(ScrCoordToAmgY(region, 0), 24);
    // Region (2, 2) is screen (5, 6) here, hence platform column 5 + 5 = 10 and row 24 - 6 = 18.
    EXPECT_EQ(RgnCoordToAmgX(region, 2), 3 + 2 + 5);
    EXPECT_EQ(RgnCoordToAmgY(region, 2), 24 - (4 + 2));
    EXPECT_EQ(AmgCoordToScrX(region, 5), 0);
    EXPECT_EQ(AmgCoordToScrY(region, 5), 0); // Bounds counted upwards: no flip.
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, UnimplementedOperationsHalt) {
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    RefreshProc proc = nullptr;
    Obj::Object part = nullptr;
    // A halt arrives as an exception that HaltMessage catches, so the same region serves for all
    // five calls and can still be deleted at the end.
    EXPECT_EQ(HaltMessage([&] { SetCustomRefreshProc(region, &NullRefresh); }),
              "CustomRefresh NYI for Amiga");
    EXPECT_EQ(HaltMessage([&] { GetCustomRefreshProc(region, proc); }),
              "CustomRefresh NYI for Amiga");
    EXPECT_EQ(HaltMessage([&] { ClrCustomRefreshProc(region); }), "CustomRefresh NYI for Amiga");
    EXPECT_EQ(HaltMessage([&] { SetClipping(region, true); }), "SetClipping NYI on Amiga");
    EXPECT_EQ(HaltMessage([&] { Subdivide(region, part, 1, 2, 3); }), "Subdivide NYI for Amiga");
    GraphRegionDelete(region);
}

TEST_F(GraphRegionTest, ARegionWithoutScreenUsesTheDefaultOrMakesOne) {
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, nullptr);
    Obj::Object s = nullptr;
    GetScreen(region, s);
    EXPECT_EQ(s, screen); // The fixture's screen is the default.
    GraphRegionDelete(region);

    Obj::Object keep = screen;
    ScreenDelete(screen); // No default screen now.
    ASSERT_EQ(DefaultScr(), nullptr);
    // With no default left, the constructor makes and realizes a screen that becomes the default.
    // Its inner area is 1024 by 768, which the zero x1 passes on to the region.
    region = GraphRegionNew(0, 0, 0, 0, 0, nullptr);
    GetScreen(region, s);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(s, DefaultScr());
    EXPECT_TRUE(ScreenPrivate(s)->realized);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GraphRegionOps::GetSize(region, x0, y0, x1, y1);
    EXPECT_EQ(x1, 1023);
    EXPECT_EQ(y1, 767);
    GraphRegionDelete(region);
    // Deleting the region does not delete the screen made for it, so the handle is passed on to
    // TearDown.
    screen = s; // The fixture deletes it.
    (void)keep;
}

TEST_F(GraphRegionTest, AScreenArgumentMustBeAScreen) {
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    EXPECT_EQ(HaltMessage([&] { GraphRegionNew(0, 0, 0, 0, 0, region); }), "oo FAIL");
    GraphRegionDelete(region);
}

} // namespace
