/*
 * Checks where GraphText puts its text, how it sizes its region and when it opens fonts. Each test
 * creates its text on the fixture's 200 by 100 screen, and Port, PixelsOf and ClearPort reach the
 * platform port through that text, so they can be used only after it exists. Computed positions
 * are compared as numbers, drawn results as sets of the dots that one pen left in the bitmap.
 * Texts on one screen share the port with its pen and font.
 */
#include "graphics/GraphText.h"

#include "GraphicsFixture.h"
#include "graphics/FontSupport.h"
#include "graphics/Screen.h"
#include "platform/BuiltinFont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using namespace SimpleGraphics;
using PixelSet = std::set<std::pair<int, int>>;

class GraphTextTest : public graphics_test::GraphicsTest {
  protected:
    void SetUp() override { screen = DrawingScreen(0, 0, 199, 99); }
    void TearDown() override {
        GraphTextDelete(text);
        BufferedScreenDelete(screen);
    }
    platform::RasterPort& Port() { return *GraphRegionOps::AccessHandle(text); }
    PixelSet PixelsOf(int pen) {
        PixelSet set;
        const platform::Bitmap& b = *Port().GetBitMap();
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Row(y)[x] == pen) set.insert({x, y});
        return set;
    }
    void ClearPort() {
        const platform::Bitmap& b = *Port().GetBitMap();
        Port().SetAPen(0);
        Port().SetDrMd(platform::DrawMode::Jam1);
        Port().RectFill(0, 0, b.Width() - 1, b.Height() - 1);
        // The pen was set without the library's knowledge. 0xFFFF is no colour index, so the next
        // drawing sets its own pen; a cache still naming that colour would let it draw in pen 0.
        ScreenPrivate(screen)->aPen = 0xFFFF; // The pen cache no longer holds.
    }

    Obj::Object screen = nullptr;
    Obj::Object text = nullptr;
};

TEST_F(GraphTextTest, SizedToItsTextWhenX1IsZero) {
    text = GraphTextNew("100", 10, 20, 0, 0, 0, screen);
    int32_t x0, y0, x1, y1;
    GraphRegionOps::GetSize(text, x0, y0, x1, y1);
    const platform::TextExtentInfo e = Port().TextExtent("100");
    EXPECT_EQ(e.width, 24); // The built-in font is the default: 8 pixels a character.
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 20);
    // Corners are inclusive, so x1 = 10 + 24 = 34 gives a region 25 columns wide, one more than
    // the text.
    EXPECT_EQ(x1, 10 + e.width);
    EXPECT_EQ(y1, 20 + e.height);
    char name[16] = {};
    GraphTextOps::IsA(text, name);
    EXPECT_STREQ(name, "GraphText");
    uint8_t attrs = 0;
    GraphRegionOps::GetAttributesSet(text, attrs);
    EXPECT_EQ(attrs & AttrClear, AttrClear);
    EXPECT_EQ(TextPrivate(text)->just, 7);
}

// Region (10, 20)..(110, 60); text "abc" in the built-in font: w 24, h 8, descent 2.
struct JustCase {
    uint8_t just;
    int32_t cx, cy, dy;
};
TEST_F(GraphTextTest, JustificationTable) {
    text = GraphTextNew("abc", 10, 20, 110, 60, 0, screen);
    // cx is the middle of the text: 10 + 12 = 22 at the left edge, 60 in the centre and 110 - 12 =
    // 98 at the right. cy and dy are 40 and -4 for the middle, 60 - 4 = 56 and -4 for the top, 20
    // + 4 = 24 and 0 for the bottom, and 40 + 1 = 41 and -1 for the baseline, where 1 is half the
    // descent.
    const JustCase cases[] = {
        {0, 22, 40, -4}, {1, 60, 40, -4}, {2, 98, 40, -4},  {3, 60, 56, -4},
        {4, 60, 41, -1}, {5, 60, 24, 0},  {6, 22, 56, -4},  {7, 22, 41, -1},
        {8, 22, 24, 0},  {9, 98, 56, -4}, {10, 98, 41, -1}, {11, 98, 24, 0},
    };
    for (const JustCase& c : cases) {
        GraphTextOps::SetJust(text, c.just);
        int32_t cx, cy, w, h, dx, dy;
        GetTextPosition(text, false, cx, cy, w, h, dx, dy);
        EXPECT_EQ(cx, c.cx) << int(c.just);
        EXPECT_EQ(cy, c.cy) << int(c.just);
        EXPECT_EQ(dy, c.dy) << int(c.just);
        EXPECT_EQ(dx, -12);
        EXPECT_EQ(w, 24);
        EXPECT_EQ(h, 8);
        // With the baseline flag only the vertical part changes, to baseline middle.
        int32_t bcx, bcy, bw, bh, bdx, bdy;
        GetTextPosition(text, true, bcx, bcy, bw, bh, bdx, bdy);
        EXPECT_EQ(bcx, c.cx) << int(c.just);
        EXPECT_EQ(bcy, 41) << int(c.just);
        EXPECT_EQ(bdy, -1) << int(c.just);
    }
    GraphTextOps::SetJust(text, 200); // Outside the codes: the default.
    EXPECT_EQ(TextPrivate(text)->just, 7);
}

TEST_F(GraphTextTest, TextAsTallAsItsRegionSitsOnTheDescentWhateverTheCode) {
    text = GraphTextNew("Hg", 30, 40, 0, 0, 0, screen);
    // The expected dots: the text drawn directly with its baseline at row y0 + descent.
    const int32_t pen = PCColor(Black);
    ClearPort();
    Port().SetAPen(static_cast<platform::Pen>(pen));
    Port().Move(ScrCoordToAmgX(text, 30), ScrCoordToAmgY(text, 40 + 2));
    Port().Text("Hg");
    const PixelSet expected = PixelsOf(pen);
    // An empty set would match a refresh that draws nothing, and the loop below would prove
    // nothing.
    ASSERT_FALSE(expected.empty());
    for (uint8_t just = 0; just < NumJustCodes; ++just) {
        ClearPort();
        GraphTextOps::SetJust(text, just);
        GraphRegionOps::Refresh(text);
        EXPECT_EQ(PixelsOf(pen), expected) << int(just);
    }
    // A taller region follows the code: top and bottom differ.
    GraphRegionOps::Resize(text, 30, 40, 46, 70);
    ClearPort();
    GraphTextOps::SetJust(text, 6);
    GraphRegionOps::Refresh(text);
    const PixelSet top = PixelsOf(pen);
    ClearPort();
    GraphTextOps::SetJust(text, 8);
    GraphRegionOps::Refresh(text);
    EXPECT_NE(PixelsOf(pen), top);
    EXPECT_NE(PixelsOf(pen), expected);
}

TEST_F(GraphTextTest, FarOutRegionsComputeWithoutOverflow) {
    // x0 + x1 is 4100000000 and so is y1 - y0, both above the int32_t maximum of 2147483647, so
    // neither a midpoint nor a height can be computed directly in int32_t.
    text = GraphTextNew("ab", 2000000000, -2000000000, 2100000000, 2100000000, 0, screen);
    for (uint8_t just = 0; just < NumJustCodes; ++just) {
        GraphTextOps::SetJust(text, just);
        int32_t cx, cy, w, h, dx, dy;
        GetTextPosition(text, false, cx, cy, w, h, dx, dy);
        EXPECT_LE(cx, CoordLimit);
        EXPECT_GE(cy, -CoordLimit);
        GraphRegionOps::Refresh(text); // Off every bitmap: nothing to draw.
        FitSizeToText(text);
    }
}

TEST_F(GraphTextTest, RefreshClearsTheRegionFirst) {
    text = GraphTextNew("", 20, 20, 60, 50, 0, screen);
    GraphRegionOps::SetRect(text, 0, 0, 40, 30, RedColor);
    GraphRegionOps::Refresh(text);
    // Platform rows count downwards, so the upper screen edge y = 50 gives the first row of the
    // scan and y = 20 the last. The red rectangle covered all 41 * 31 pixels of it.
    const int left = ScrCoordToAmgX(text, 20), right = ScrCoordToAmgX(text, 60);
    const int top = ScrCoordToAmgY(text, 50), bottom = ScrCoordToAmgY(text, 20);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) ASSERT_EQ(Port().ReadPixel(x, y), PCColor(White));
}

TEST_F(GraphTextTest, SameFontOrSizeDoesNotReopen) {
    text = GraphTextNew("x", 10, 10, 0, 0, 0, screen);
    const platform::Font* handle = TextPrivate(text)->fontHandle;
    ASSERT_NE(handle, nullptr);
    const int32_t uses = FontSupport::FontUseCount(handle);
    GraphTextOps::SetFont(text, 1);
    GraphTextOps::SetSize(text, 2);
    EXPECT_EQ(FontSupport::FontUseCount(handle), uses);
    EXPECT_EQ(TextPrivate(text)->fontHandle, handle);
    // Font index 2 is the serif family: at size index 2 it is 15 pixels tall, and the
    // text is measured in it even after another text put its font on the shared port.
    GraphTextOps::SetFont(text, 2);
    const platform::Font* serif = TextPrivate(text)->fontHandle;
    ASSERT_NE(serif, handle);
    EXPECT_EQ(serif->Height(), 15);
    Obj::Object other = GraphTextNew("y", 50, 50, 0, 0, 0, screen);
    // The other text has put the default font on the port, so a GetTextPosition that relied on the
    // port's font would report a height of 8, not 15.
    EXPECT_EQ(&Port().GetFont(), handle);
    int32_t cx, cy, w, h, dx, dy;
    GetTextPosition(text, false, cx, cy, w, h, dx, dy);
    EXPECT_EQ(h, 15);
    EXPECT_EQ(w, serif->Advance('x'));
    GraphTextDelete(other);
    GraphTextOps::SetFont(text, 0); // No family: taken as index 1.
    EXPECT_EQ(TextPrivate(text)->font, 1);
}

TEST_F(GraphTextTest, TextFitAndPositionAndDefaults) {
    text = GraphTextNew("abcd", 10, 10, 90, 50, 0, screen);
    PutText(text, "ab");
    char out[8] = {};
    GetText(text, out);
    EXPECT_STREQ(out, "ab");
    GraphTextOps::SetJust(text, 1); // Centre, middle: cx 50, cy 30.
    // The text is "ab" by now, 16 by 8, so the fitted box runs from 50 - 8 = 42 to 58 and from 30
    // - 4 = 26 to 34.
    FitSizeToText(text);
    int32_t x0, y0, x1, y1;
    GraphRegionOps::GetSize(text, x0, y0, x1, y1);
    EXPECT_EQ(x0, 42);
    EXPECT_EQ(x1, 58);
    EXPECT_EQ(y0, 26);
    EXPECT_EQ(y1, 34);
    Obj::Object region = GraphRegionNew(5, 7, 50, 50, 0, screen);
    // The offset counts from the region's lower corner: 5 + 3 = 8 and 7 + 4 = 11. Both corners of
    // the text land on that point, so its earlier size is lost.
    PositionInRegion(text, region, 3, 4);
    GraphRegionOps::GetSize(text, x0, y0, x1, y1);
    EXPECT_EQ(x0, 8);
    EXPECT_EQ(x1, 8);
    EXPECT_EQ(y0, 11);
    EXPECT_EQ(y1, 11);
    GraphRegionDelete(region);
    uint8_t size = 0;
    EXPECT_EQ(GetDefaultFont(size), 1);
    EXPECT_EQ(size, 2);
    SetDefaultFont(2, 9); // Sizes beyond the table are held at the largest.
    EXPECT_EQ(GetDefaultFont(size), 2);
    EXPECT_EQ(size, 4);
    // The default is not tied to a text, so it is put back to the values found above; a text
    // created later would otherwise start with font 2 at size 4.
    SetDefaultFont(1, 2);
}

} // namespace
