/*
 * Checks how a screen opens its window, lays out the inner area, keeps its pens and copies pixels
 * between window and buffers. A new screen is just a stored description; asking its size or
 * creating a region on it opens the window and allocates any buffers, the step called realising
 * here. Most tests create a screen, realise it through a region, compare private state and pixels,
 * then delete the region before the screen. Regions draw into whichever raster port is active, and
 * refused calls are recognised by their halt text.
 */
#include "graphics/Screen.h"

#include "GraphicsFixture.h"
#include "graphics/GraphRegion.h"
#include "graphics/IntuiSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using graphics_test::HaltMessage;
using namespace SimpleGraphics;

class ScreenTest : public graphics_test::GraphicsTest {
  protected:
    // The title array starts zeroed and at most its size less one is copied, so a title that is
    // too long is cut but still ends in a null byte.
    static ScreenSpec Describe(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               const char* title = "") {
        ScreenSpec spec{left, top, right, bottom, {}};
        std::strncpy(spec.title, title, sizeof spec.title - 1);
        return spec;
    }

    // Follows the window pointer unchecked, so the screen must be realised first.
    static platform::Window& WindowOf(Obj::Object screen) { return *ScreenPrivate(screen)->window; }

    // The index is used unchecked and must lie in 0 to numBuffers - 1; the -1 that means the
    // window in SetActive is not valid here. Entries are null until the window opens.
    static platform::RasterPort& Buffer(Obj::Object screen, int32_t n) {
        return Obj::Private<BufferedScreenPriv>(screen, BufferedScreenClass())->buffers[n]->port;
    }
};

// The edges are inclusive and describe the inner area, to which the window adds 10 pixels each
// way: 10 to 810 is 801 columns, so the window is 811 wide. In the cases where left equals right,
// that value picks a preset instead: 1 to 4 give a quarter of 512 + 10 by 384 + 10, while 0 and 5
// give the full 1034 by 778 window.
TEST_F(ScreenTest, WindowBoxFollowsTheScreenDescription) {
    struct Case {
        const char* what;
        bool hasSpec;
        ScreenSpec spec;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"no description", false, {}, 0, 10, 1034, 778},
        {"no geometry", true, Describe(0, 50, 0, 70), 0, 10, 1034, 778},
        {"quarter 1", true, Describe(1, 0, 1, 0), 512, 0, 522, 394},
        {"quarter 2", true, Describe(2, 0, 2, 0), 512, 384, 522, 394},
        {"quarter 3", true, Describe(3, 0, 3, 0), 0, 384, 522, 394},
        {"quarter 4", true, Describe(4, 0, 4, 0), 0, 0, 522, 394},
        {"undefined quarter", true, Describe(5, 0, 5, 0), 0, 10, 1034, 778},
        {"the viewer's", true, Describe(10, 10, 810, 810, "Game"), 10, 10, 811, 811},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Obj::Object screen = ScreenNew(0, c.hasSpec ? &c.spec : nullptr);
        EXPECT_FALSE(ScreenPrivate(screen)->realized);
        int32_t w = 0, h = 0, third = 0;
        ScreenOps::GetScrSize(screen, w, h, third); // Realizes the screen.
        ScreenPriv* priv = ScreenPrivate(screen);
        ASSERT_TRUE(priv->realized);
        const platform::Window& window = WindowOf(screen);
        EXPECT_EQ(window.LeftEdge(), c.left);
        EXPECT_EQ(window.TopEdge(), c.top);
        EXPECT_EQ(window.Width(), c.width);
        EXPECT_EQ(window.Height(), c.height);
        EXPECT_EQ(priv->width, c.width);
        EXPECT_EQ(priv->height, c.height);
        // The stored copy now holds the window's outer edges, so a requested right edge of 810 has
        // become 10 + 811 - 1 = 820.
        EXPECT_EQ(priv->specCopy.left, c.left);
        EXPECT_EQ(priv->specCopy.right, c.left + c.width - 1);
        EXPECT_EQ(priv->specCopy.bottom, c.top + c.height - 1);
        // The window gets no title at realisation, whatever the ScreenSpec holds.
        EXPECT_EQ(window.Title(), "");
        const ScreenFields& f = ScreenPublic(screen);
        // The inner limits are inclusive and leave 5 pixels on each side: a width of 811 gives 5
        // to 805, and the reported size is 805 - 5 + 1 = 801.
        EXPECT_EQ(f.xMin, 5);
        EXPECT_EQ(f.xMax, c.width - 6);
        EXPECT_EQ(f.yMin, 5);
        EXPECT_EQ(f.yMax, c.height - 6);
        EXPECT_EQ(w, c.width - 10);
        EXPECT_EQ(h, c.height - 10);
        EXPECT_EQ(third, -1);
        // The scale comes from fixed figures, so a quarter window has the same pixels per
        // millimetre as a full one.
        EXPECT_FLOAT_EQ(f.pixPerMmX, 1024.0f / 215.9f);
        EXPECT_FLOAT_EQ(f.pixPerMmY, 768.0f / 165.1f);
        ScreenDelete(screen);
        EXPECT_EQ(screen, nullptr);
    }
}

TEST_F(ScreenTest, RealisationSetsModePensAndTheColourTable) {
    const ScreenSpec spec = Describe(0, 0, 19, 19);
    Obj::Object screen = ScreenNew(0, &spec);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    ASSERT_TRUE(PCColorTableFilled());
    platform::RasterPort& rp = *ScreenPrivate(screen)->rastPort;
    EXPECT_EQ(rp.GetDrMd(), platform::DrawMode::Jam1);
    EXPECT_EQ(rp.GetAPen(), PCColor(Black));
    EXPECT_EQ(rp.GetBPen(), PCColor(White));
    // The port holds pen numbers from PCColor, while the screen's cache holds the colour indices
    // themselves.
    EXPECT_EQ(ScreenPrivate(screen)->aPen, Black);
    EXPECT_EQ(ScreenPrivate(screen)->bPen, White);
    EXPECT_EQ(ScreenPrivate(screen)->accessCount, 1);
    // The nine pens carry the table's colours.
    const platform::ColorMap& map = WindowOf(screen).GetColorMap();
    const platform::Rgb expected[NumColors] = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255},
                                               {0, 255, 0},   {0, 255, 255},   {255, 0, 0},
                                               {255, 0, 255}, {127, 127, 0},   {255, 255, 0}};
    for (uint32_t i = 0; i < NumColors; ++i) {
        // PCColor turns the colour index into the pen to look up. A channel may be off by 8, so
        // 127 passes as 119 to 135.
        const platform::Rgb got = map.GetRGB(PCColor(i));
        EXPECT_NEAR(got.r, expected[i].r, 8) << i;
        EXPECT_NEAR(got.g, expected[i].g, 8) << i;
        EXPECT_NEAR(got.b, expected[i].b, 8) << i;
    }
    GraphRegionDelete(region);
    ScreenDelete(screen);
}

// Title updates the stored description at any time but reaches the window only if it is open. A
// title given earlier has to be set again after realisation to show.
TEST_F(ScreenTest, TitleGoesToTheWindowOnceRealized) {
    const ScreenSpec spec = Describe(0, 0, 19, 19, "Ignored");
    Obj::Object screen = ScreenNew(0, &spec);
    ScreenOps::Title(screen, "Early");
    EXPECT_STREQ(ScreenPrivate(screen)->specCopy.title, "Early");
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    EXPECT_EQ(WindowOf(screen).Title(), "");
    ScreenOps::Title(screen, "Game");
    EXPECT_EQ(WindowOf(screen).Title(), "Game");
    const std::string longTitle(100, 'x');
    ScreenOps::Title(screen, longTitle);
    EXPECT_EQ(std::string(ScreenPrivate(screen)->specCopy.title), std::string(80, 'x'));
    GraphRegionDelete(region);
    ScreenDelete(screen);
}

TEST_F(ScreenTest, OnlyTypeZeroIsSupported) {
    EXPECT_EQ(HaltMessage([] { ScreenNew(1, nullptr); }), "Screen Type Not Yet Supported");
    EXPECT_EQ(DefaultScr(), nullptr); // The refused screen did not become the default.
    EXPECT_EQ(HaltMessage([] { BufferedScreenNew(7, 2, nullptr); }),
              "Screen Type Not Yet Supported");
}

TEST_F(ScreenTest, AWindowThatCannotBeOpenedHalts) {
    // Larger than any bitmap can be.
    const ScreenSpec huge = Describe(0, 0, 20000, 100);
    // Creation succeeds because the size, here 20001 + 10 columns, is not tried until the window
    // is opened.
    Obj::Object screen = ScreenNew(0, &huge);
    int32_t w = 0, h = 0, third = 0;
    EXPECT_EQ(HaltMessage([&] { ScreenOps::GetScrSize(screen, w, h, third); }),
              "CreateWindow FAIL");
    EXPECT_EQ(HaltMessage([&] { GraphRegionNew(0, 0, 0, 0, 0, screen); }), "CreateWindow FAIL");
    // After both failures the screen is still unrealised, the refused region was not counted, and
    // the screen can be deleted as usual.
    EXPECT_FALSE(ScreenPrivate(screen)->realized);
    EXPECT_EQ(ScreenPrivate(screen)->accessCount, 0);
    ScreenDelete(screen);

    // No window number left.
    for (int i = 0; i < IntuiSupport::MaxWindows; ++i) {
        int32_t num = 0;
        bool error = false;
        IntuiSupport::GetWindowNum(num, error);
    }
    // The default size is not the obstacle here; the halt comes from the used-up window numbers.
    screen = ScreenNew(0, nullptr);
    EXPECT_EQ(HaltMessage([&] { ScreenOps::GetScrSize(screen, w, h, third); }),
              "CreateWindow FAIL");
    ScreenDelete(screen);
}

// A screen becomes the default if none is recorded when it is created. Deleting the default clears
// the record and does not promote the surviving second screen, so the next one created takes its
// place.
TEST_F(ScreenTest, TheFirstScreenIsTheDefaultUntilDeleted) {
    EXPECT_EQ(DefaultScr(), nullptr);
    Obj::Object first = ScreenNew(0, nullptr);
    Obj::Object second = BufferedScreenNew(0, 2, nullptr);
    EXPECT_EQ(DefaultScr(), first);
    ScreenDelete(first);
    EXPECT_EQ(DefaultScr(), nullptr);
    Obj::Object third = ScreenNew(0, nullptr);
    EXPECT_EQ(DefaultScr(), third);
    ScreenDelete(third);
    BufferedScreenDelete(second);
}

TEST_F(ScreenTest, PaletteAndBufferAddressAreNotImplemented) {
    Obj::Object screen = BufferedScreenNew(0, 2, nullptr);
    std::array<uint32_t, 4> colours{};
    EXPECT_EQ(HaltMessage([&] { ScreenOps::SetPalette(screen, 0, 4, colours); }),
              "DoSetPalette NYI for Amiga");
    EXPECT_EQ(HaltMessage([&] { ScreenOps::GetPalette(screen, 0, 4, colours); }),
              "DoGetPalette NYI for Amiga");
    void* address = nullptr;
    EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::GetBufAdr(screen, -2, address); }),
              "Bad BufNum in DoGetBufAdr");
    EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::GetBufAdr(screen, 2, address); }),
              "Bad BufNum in DoGetBufAdr");
    // With two buffers, -1 passes the range check and reaches the unimplemented part, whereas -2
    // and 2 lie just outside it.
    EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::GetBufAdr(screen, -1, address); }),
              "DoGetBufAdr NYI");
    BufferedScreenDelete(screen);
}

TEST_F(ScreenTest, BufferCountIsAtLeastOneAndBuffersHaveTheWindowsSize) {
    const ScreenSpec spec = Describe(0, 0, 19, 29);
    Obj::Object screen = BufferedScreenNew(0, 0, &spec);
    auto* bp = Obj::Private<BufferedScreenPriv>(screen, BufferedScreenClass());
    // A requested count of 0 is raised to 1, so there is a slot to fill when the window opens.
    EXPECT_EQ(bp->numBuffers, 1u);
    EXPECT_EQ(bp->active, -1);
    EXPECT_EQ(bp->buffers[0], nullptr); // Buffers come with the window.
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    ASSERT_NE(bp->buffers[0], nullptr);
    const platform::RasterPort& port = Buffer(screen, 0);
    // Buffers match the outer window, margins included: 20 + 10 columns by 30 + 10 rows.
    EXPECT_EQ(port.GetBitMap()->Width(), 30);
    EXPECT_EQ(port.GetBitMap()->Height(), 40);
    EXPECT_EQ(port.GetDrMd(), platform::DrawMode::Jam1);
    EXPECT_EQ(port.GetAPen(), PCColor(Black));
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

TEST_F(ScreenTest, SetActiveChoosesTheRasterPortDrawnInto) {
    const ScreenSpec spec = Describe(0, 0, 19, 19);
    Obj::Object screen = BufferedScreenNew(0, 2, &spec);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    EXPECT_EQ(BufferedScreenOps::GetActive(screen), -1);
    EXPECT_EQ(GraphRegionOps::AccessHandle(region), ScreenPrivate(screen)->rastPort);
    BufferedScreenOps::SetActive(screen, 1);
    EXPECT_EQ(BufferedScreenOps::GetActive(screen), 1);
    // The region finds its port anew through the screen, so it follows a later SetActive without
    // being recreated.
    EXPECT_EQ(GraphRegionOps::AccessHandle(region), &Buffer(screen, 1));

    // A pixel drawn now lands in buffer 1 only.
    GraphRegionOps::SetPixel(region, 3, 4, RedColor);
    // Region y runs upwards, port y downwards. With xMin 5 and yMax 24, region point (3, 4) is
    // port pixel (8, 20).
    const int x = 3 + 5, y = 24 - 4;
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(x, y), PCColor(RedColor));
    EXPECT_NE(Buffer(screen, 0).ReadPixel(x, y), PCColor(RedColor));
    EXPECT_NE(ScreenPrivate(screen)->rastPort->ReadPixel(x, y), PCColor(RedColor));

    BufferedScreenOps::SetActive(screen, -1); // Straight into the window.
    EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::SetActive(screen, 2); }),
              "Bad BufNum in DoSetActive");
    EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::SetActive(screen, -2); }),
              "Bad BufNum in DoSetActive");
    // A refused number leaves the previous choice in place.
    EXPECT_EQ(BufferedScreenOps::GetActive(screen), -1);
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

// The number -1 selects the window for drawing, but a copy already has the window as its other
// side and needs a real buffer, so -1 is refused in both directions.
TEST_F(ScreenTest, UpdateRejectsTheWindowAsBufferAndBadNumbers) {
    Obj::Object screen = BufferedScreenNew(0, 2, nullptr);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    const ScreenRect all{0, 0, 0, 0};
    for (int32_t n : {-1, 2, 100}) {
        EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::UpdScreen(screen, n, &all); }),
                  "Bad BufNum in DoBitBlt")
            << n;
        EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::ReadScreen(screen, n, &all); }),
                  "Bad BufNum in DoBitBlt")
            << n;
    }
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

// Fills a whole raster port with one pen.
void Fill(platform::RasterPort& port, int pen) {
    // This sets the port's pen directly and bypasses the screen's pen cache, so a region drawing
    // afterwards could find the two out of step.
    port.SetAPen(static_cast<platform::Pen>(pen));
    port.SetDrMd(platform::DrawMode::Jam1);
    port.RectFill(0, 0, port.GetBitMap()->Width() - 1, port.GetBitMap()->Height() - 1);
}

// Four zeros mean the whole picture, not the single pixel (0, 0). The copy starts at the port's
// corner, so it takes in the left and top margins, but it stops at xMax and yMax: columns and rows
// 25 to 29 keep 200.
TEST_F(ScreenTest, UpdateOfAnAllZeroRectangleCopiesFromTheOriginToTheInnerLimits) {
    const ScreenSpec spec = Describe(0, 0, 19, 19); // 30 by 30 outer, xMax = yMax = 24.
    Obj::Object screen = BufferedScreenNew(0, 2, &spec);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    platform::RasterPort& window = *ScreenPrivate(screen)->rastPort;
    Fill(window, 200);
    Fill(Buffer(screen, 1), 77);
    const ScreenRect all{0, 0, 0, 0};
    BufferedScreenOps::UpdScreen(screen, 1, &all);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            EXPECT_EQ(window.ReadPixel(x, y), x <= 24 && y <= 24 ? 77 : 200) << x << "," << y;
        }
    }
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

// A ScreenRect lists left, right, top, bottom, unlike the ScreenSpec order, and includes both
// ends. It is in port coordinates, so neither the 5 pixel margin nor the upward y of regions
// applies.
TEST_F(ScreenTest, UpdateAndReadCopyExactlyTheRectangle) {
    const ScreenSpec spec = Describe(0, 0, 19, 19);
    Obj::Object screen = BufferedScreenNew(0, 2, &spec);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    platform::RasterPort& window = *ScreenPrivate(screen)->rastPort;
    Fill(window, 200);
    Fill(Buffer(screen, 0), 77);
    const ScreenRect rect{2, 5, 3, 4}; // Columns 2..5, rows 3..4.
    BufferedScreenOps::UpdScreen(screen, 0, &rect);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
            EXPECT_EQ(window.ReadPixel(x, y), inside ? 77 : 200) << x << "," << y;
        }
    }
    // Reading copies the other way, into the given buffer only.
    Fill(Buffer(screen, 1), 9);
    // The right edge of 1 keeps this from being the all-zero rectangle. It covers two pixels of
    // row 0, where the window still has 200 because the update above began at row 3.
    const ScreenRect corner{0, 1, 0, 0};
    BufferedScreenOps::ReadScreen(screen, 1, &corner);
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(0, 0), 200);
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(1, 0), 200);
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(2, 0), 9);
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(0, 1), 9);
    EXPECT_EQ(Buffer(screen, 0).ReadPixel(0, 0), 77);
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

// One cached colour serves all of the screen's ports, while each port has its own pen. A draw sets
// the pen only when the wanted colour differs from the cached one, and SetActive changes the port
// without touching the cache.
TEST_F(ScreenTest, ThePenCacheBelongsToTheScreenNotToTheBuffer) {
    const ScreenSpec spec = Describe(0, 0, 19, 19);
    Obj::Object screen = BufferedScreenNew(0, 2, &spec);
    BufferedScreenOps::SetActive(screen, 0);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    GraphRegionOps::SetPixel(region, 1, 1, RedColor);
    EXPECT_EQ(ScreenPrivate(screen)->aPen, RedColor);
    BufferedScreenOps::SetActive(screen, 1);
    // The cache says red is set, so buffer 1's pen (black since realisation) is used.
    GraphRegionOps::SetPixel(region, 1, 1, RedColor);
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(1 + 5, 24 - 1), PCColor(Black));
    GraphRegionOps::SetPixel(region, 2, 1, BlueColor);
    EXPECT_EQ(Buffer(screen, 1).ReadPixel(2 + 5, 24 - 1), PCColor(BlueColor));
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

// Deleting a screen leaves its regions allocated but cut off: they halt on drawing and report a
// null screen, and the caller still has to delete them.
TEST_F(ScreenTest, RegionsOfADeletedScreenRefuseToDraw) {
    Obj::Object screen = BufferedScreenNew(0, 2, nullptr);
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    Obj::Object other = GraphRegionNew(0, 0, 10, 10, 0, screen);
    GraphRegionDelete(other);                         // Leaves the screen's list.
    EXPECT_EQ(ScreenPrivate(screen)->accessCount, 2); // Not lowered by a removal.
    ScreenDelete(screen);                             // Gives back the buffers too.
    EXPECT_EQ(HaltMessage([&] { GraphRegionOps::Clear(region); }), "GraphRegion: screen deleted");
    EXPECT_EQ(HaltMessage([&] { GraphRegionOps::SetPixel(region, 0, 0, 1); }),
              "GraphRegion: screen deleted");
    Obj::Object none = screen;
    GetScreen(region, none);
    EXPECT_EQ(none, nullptr);
    GraphRegionDelete(region);
}

// SetActive checks the number against the buffer count, not whether the buffer exists; that is
// found out when a handle is requested.
TEST_F(ScreenTest, AnActiveBufferNeedsTheWindowAndARegionIsRegisteredOnce) {
    Obj::Object screen = BufferedScreenNew(0, 2, nullptr);
    BufferedScreenOps::SetActive(screen, 1); // Accepted before the buffers exist ...
    EXPECT_EQ(HaltMessage([&] { BufferedScreenOps::AccessHandle(screen); }),
              "Bad AccessHandleBufferedScreen"); // ... but there is nothing to draw into yet.
    Obj::Object region = GraphRegionNew(0, 0, 0, 0, 0, screen);
    EXPECT_EQ(BufferedScreenOps::AccessHandle(screen), &Buffer(screen, 1));
    // Creating the region already registered it, so registering the pair again halts.
    EXPECT_EQ(HaltMessage([&] { ScreenRegister(screen, region); }), "ScreenRegister FAIL");
    GraphRegionDelete(region);
    BufferedScreenDelete(screen);
}

// Unlike a size query, a copy does not open the window. On this path it returns without needing a
// rectangle.
TEST_F(ScreenTest, UpdatingAnUnrealizedScreenCopiesNothing) {
    Obj::Object screen = BufferedScreenNew(0, 2, nullptr);
    BufferedScreenOps::UpdScreen(screen, 0, nullptr);
    BufferedScreenOps::ReadScreen(screen, 1, nullptr);
    EXPECT_FALSE(ScreenPrivate(screen)->realized);
    BufferedScreenDelete(screen);
}

} // namespace
