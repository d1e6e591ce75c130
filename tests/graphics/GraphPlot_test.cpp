/*
 * Checks plots by drawing on small buffered screens and comparing the exact set of pixels that
 * hold a pen with a set worked out by hand or drawn directly through the platform. World
 * coordinates are scaled to the region, then shifted by the border of 5 pixels and turned upside
 * down to reach bitmap positions. The plot keeps its own mode, style and scale, while the raster
 * port it draws through belongs to the screen's active buffer, so several tests look at both
 * sides. The last tests feed the plot from an iterator class registered here, and then draw a
 * complete frame and copy it to the window.
 */
#include "graphics/GraphPlot.h"

#include "GraphicsFixture.h"
#include "graphics/Screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using graphics_test::HaltMessage;
using namespace SimpleGraphics;

using PixelSet = std::set<std::pair<int, int>>;

class GraphPlotTest : public graphics_test::GraphicsTest {
  protected:
    // A screen whose inner area is `columns` by `rows` pixels (platform positions
    // 5 .. 4 + columns), drawn into buffer 0.
    void MakeScreen(int32_t columns, int32_t rows) {
        screen = DrawingScreen(0, 0, columns - 1, rows - 1);
    }
    // A test may stop before either object exists, hence the checks. The plot is deleted first
    // because it was made on the screen.
    void TearDown() override {
        if (plot != nullptr) GraphPlotDelete(plot);
        if (screen != nullptr) BufferedScreenDelete(screen);
    }

    // Looks the port up on each call, because the answer changes when another buffer is made
    // active.
    platform::RasterPort& Port() { return *GraphRegionOps::AccessHandle(plot); }
    // Reaches a given buffer's port whether or not it is active, so a test can see what a call
    // left alone.
    platform::RasterPort& BufferPort(int32_t n) {
        return Obj::Private<BufferedScreenPriv>(screen, BufferedScreenClass())->buffers[n]->port;
    }

    // The positions of the port's bitmap that hold `pen`.
    static PixelSet PixelsOf(const platform::RasterPort& port, int pen) {
        PixelSet set;
        const platform::Bitmap& b = *port.GetBitMap();
        for (int y = 0; y < b.Height(); ++y) {
            for (int x = 0; x < b.Width(); ++x) {
                if (b.Row(y)[x] == pen) set.insert({x, y});
            }
        }
        return set;
    }

    // What the platform's area fill gives for one ellipse, as positions.
    static PixelSet ReferenceDisc(int width, int height, int cx, int cy, int a, int b) {
        // The pen used here need not match the plot's colour, since only positions are returned
        // and compared. The bitmap must be as large as the plot's for the positions to agree.
        platform::Bitmap bitmap(width, height);
        platform::RasterPort port(&bitmap);
        platform::AreaInfo info;
        std::vector<uint8_t> buffer(320);
        platform::InitArea(info, buffer.data(), 320);
        std::vector<uint8_t> raster(static_cast<size_t>(width * height));
        platform::TmpRas tmpRas;
        platform::InitTmpRas(tmpRas, raster.data(), raster.size());
        port.SetAreaInfo(&info);
        port.SetTmpRas(&tmpRas);
        port.SetAPen(9);
        // This only queues the ellipse in the area buffer; the dots appear when AreaEnd fills what
        // was queued, using the temporary raster.
        port.AreaEllipse(cx, cy, a, b);
        port.AreaEnd();
        return PixelsOf(port, 9);
    }

    // Copies the bytes, so that a picture taken before a call can be compared with the one after
    // it.
    std::vector<uint8_t> Pixels() {
        const platform::Bitmap& b = *Port().GetBitMap();
        return std::vector<uint8_t>(b.Data(),
                                    b.Data() + static_cast<ptrdiff_t>(b.Width()) * b.Height());
    }

    Obj::Object screen = nullptr;
    Obj::Object plot = nullptr;
};

TEST_F(GraphPlotTest, WorldBoxSpansTheRegionFromFirstToLastColumn) {
    MakeScreen(803, 803); // A region whose x1 - x0 is 802.
    plot = GraphPlotNew(Obj::oo(screen, ScreenClass()), 0.0f, 0.0f, 800.0f, 800.0f);
    // The scale is 802 / 800 = 1.0025 pixels for a world unit, so 400 becomes 401. On the platform
    // the border of 5 is added: world 800 gives 802 + 5 = 807.
    EXPECT_EQ(TransX(plot, 400.0f), 401);
    EXPECT_EQ(TransX(plot, 0.0f), 0);
    EXPECT_EQ(TransX(plot, 800.0f), 802);
    EXPECT_EQ(TransY(plot, 400.0f), 401);
    EXPECT_EQ(AmgTransX(plot, 0.0f), 5);
    EXPECT_EQ(AmgTransX(plot, 800.0f), 807);
    // World y grows upwards: a larger y is a smaller platform row.
    EXPECT_EQ(AmgTransY(plot, 0.0f), 807);
    EXPECT_EQ(AmgTransY(plot, 800.0f), 5);
    EXPECT_LT(AmgTransY(plot, 200.0f), AmgTransY(plot, 100.0f));
    EXPECT_FLOAT_EQ(invTransX(plot, 401), 400.0f);
    EXPECT_FLOAT_EQ(invTransY(plot, 802), 800.0f);
    float mmX = 0, mmY = 0;
    GetMillimeter(plot, mmX, mmY);
    // The divisor is the number of pixels in a world unit, so the millimetre comes back in world
    // units and can be added directly to world coordinates.
    EXPECT_FLOAT_EQ(mmX, (1024.0f / 215.9f) / (802.0f / 800.0f));
    EXPECT_FLOAT_EQ(mmY, (768.0f / 165.1f) / (802.0f / 800.0f));
}

TEST_F(GraphPlotTest, FarAwayWorldValuesStayWithinTheCoordinateLimit) {
    MakeScreen(11, 11);
    plot = GraphPlotNew(screen, 0, 0, 10, 10);
    EXPECT_EQ(TransX(plot, 1e30f), CoordLimit);
    EXPECT_EQ(TransY(plot, -1e30f), -CoordLimit);
    // NaN has no place on the scale and ends at the lower limit.
    EXPECT_EQ(TransX(plot, std::numeric_limits<float>::quiet_NaN()), -CoordLimit);
    // The limit changes sign here because platform rows grow downwards: a point far below the
    // field is a very large row.
    EXPECT_EQ(AmgTransY(plot, -1e30f), CoordLimit);
    // A line between far-away points still crosses the field along its row.
    GraphPlotOps::SetForeColor(plot, RedColor);
    GraphPlotOps::Line(plot, -1e30f, 4, 1e30f, 4);
    PixelSet expected;
    // The bitmap is 11 + 2 * 5 = 21 pixels wide and the line fills all of them. Drawing is
    // therefore cut at the bitmap's edge and not at the region's, and the border is drawn on too.
    for (int x = 0; x < 21; ++x) expected.insert({x, 15 - 4});
    EXPECT_EQ(PixelsOf(Port(), PCColor(RedColor)), expected);
}

TEST_F(GraphPlotTest, TheViewersFieldMapsOneToOne) {
    MakeScreen(801, 801);
    plot = GraphPlotNew(Obj::oo(screen, ScreenClass()), 0.0f, 0.0f, 800.0f, 800.0f);
    for (float w : {0.0f, 0.4f, 0.5f, 1.5f, 399.5f, 800.0f}) {
        EXPECT_EQ(TransX(plot, w), std::lround(w)) << w; // Halves away from 0.
    }
    // A cast after adding 0.5 would give 0 here; rounding away from zero gives -1.
    EXPECT_EQ(TransX(plot, -0.5f), -1);
    EXPECT_EQ(AmgTransX(plot, 400.0f), 405);
    EXPECT_EQ(AmgTransY(plot, 400.0f), 405);
}

TEST_F(GraphPlotTest, ScaleNeedsARange) {
    MakeScreen(20, 20);
    plot = GraphPlotNew(screen, 0, 0, 1, 1);
    EXPECT_EQ(HaltMessage([&] { GraphPlotOps::SetScale(plot, 5, 0, 5, 1); }),
              "SetScale: max == min");
    EXPECT_EQ(HaltMessage([&] { GraphPlotOps::SetScale(plot, 0, 2, 1, 2); }),
              "SetScale: max == min");
    EXPECT_EQ(HaltMessage([&] { GraphPlotNew(screen, 0, 0, 0, 1); }), "SetScale: max == min");
    float a = 0, b = 0, c = 0, d = 0;
    // A refused scale must leave the old one in place. Had either failing call stored its values,
    // the first corner would read 5 or the last one 2.
    GraphPlotOps::GetScale(plot, a, b, c, d);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(d, 1.0f);
}

TEST_F(GraphPlotTest, ScaleFollowsResizeAtOnceOrLazily) {
    MakeScreen(101, 101);
    plot = GraphPlotNew(screen, 0, 0, 100, 100);
    EXPECT_EQ(TransX(plot, 100), 100);
    GraphPlotOps::Resize(plot, 0, 0, 50, 20);
    EXPECT_EQ(TransX(plot, 100), 50);
    EXPECT_EQ(TransY(plot, 100), 20);
    EXPECT_FALSE(RegionPrivate(plot)->changed);
    // The region's own resize only marks the change; the next drawing re-scales.
    GraphRegionOps::Resize.Get(GraphRegionClass())(plot, 0, 0, 10, 10);
    EXPECT_TRUE(RegionPrivate(plot)->changed);
    EXPECT_EQ(TransX(plot, 100), 50);
    // The line has no length to speak of; it is there because drawing notices the changed mark and
    // scales again. TransX alone does not, as the stale 50 just before shows.
    GraphPlotOps::Line(plot, 0, 0, 0, 0);
    EXPECT_EQ(TransX(plot, 100), 10);
    EXPECT_FALSE(RegionPrivate(plot)->changed);
}

TEST_F(GraphPlotTest, ConstructionAppliesModeZeroAndTheSolidStyle) {
    MakeScreen(20, 20);
    plot = GraphPlotNew(screen, 0, 0, 1, 1);
    // Starting from 9 proves that the getters really wrote the 0 that is expected.
    uint8_t mode = 9, style = 9;
    GraphPlotOps::GetDrwMode(plot, mode);
    GraphPlotOps::GetLineStyle(plot, style);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(BufferPort(0).GetDrMd(), platform::DrawMode::Jam2);
    EXPECT_EQ(BufferPort(0).GetDrPt(), 0xFFFF);
    EXPECT_EQ(PlotPrivate(plot)->iterator, nullptr);
}

TEST_F(GraphPlotTest, DrawingModesAndLineStylesMapToThePlatform) {
    MakeScreen(20, 20);
    plot = GraphPlotNew(screen, 0, 0, 1, 1);
    // The order matters, because a mode equal to the current one is not applied. Mode 3 follows
    // Complement and so does 200, so the Jam1 and Jam2 they give cannot be left over from the
    // entry before. Any leftover would show as Complement.
    const std::pair<uint8_t, platform::DrawMode> modes[] = {
        {1, platform::DrawMode::InverseVideo}, {2, platform::DrawMode::Jam1},
        {4, platform::DrawMode::Complement},   {3, platform::DrawMode::Jam1},
        {0, platform::DrawMode::Jam2},         {4, platform::DrawMode::Complement},
        {200, platform::DrawMode::Jam2},
    };
    for (auto [mode, expected] : modes) {
        GraphPlotOps::SetDrwMode(plot, mode);
        EXPECT_EQ(BufferPort(0).GetDrMd(), expected) << int{mode};
    }
    const std::pair<uint8_t, uint16_t> styles[] = {
        {1, 0xFF00}, {2, 0xF0F0}, {3, 0xFF3C}, {0, 0xFFFF}};
    for (auto [style, pattern] : styles) {
        GraphPlotOps::SetLineStyle(plot, style);
        EXPECT_EQ(BufferPort(0).GetDrPt(), pattern) << int{style};
        // Setting a style also restarts the 16-bit pattern, so that the next line begins with the
        // pattern's first dot and not somewhere in the middle.
        EXPECT_TRUE(BufferPort(0).FirstDot());
        EXPECT_EQ(BufferPort(0).PatternCount(), 15);
    }
    // There is no style 4: the current one stays.
    GraphPlotOps::SetLineStyle(plot, 2);
    GraphPlotOps::SetLineStyle(plot, 4);
    uint8_t style = 0;
    GraphPlotOps::GetLineStyle(plot, style);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(BufferPort(0).GetDrPt(), 0xF0F0);
}

TEST_F(GraphPlotTest, AnUnchangedModeOrStyleIsNotAppliedEvenToAnotherBuffer) {
    MakeScreen(20, 20);
    plot = GraphPlotNew(screen, 0, 0, 1, 1);
    GraphPlotOps::SetDrwMode(plot, 4);
    GraphPlotOps::SetLineStyle(plot, 1);
    // The plot compares a new mode or style with the one it remembers, not with the port. After a
    // change of buffer, setting the same value again therefore does nothing, and the new buffer
    // keeps its own settings.
    BufferedScreenOps::SetActive(screen, 1);
    GraphPlotOps::SetDrwMode(plot, 4);
    GraphPlotOps::SetLineStyle(plot, 1);
    // Buffer 1 keeps what it had since realisation.
    EXPECT_EQ(BufferPort(1).GetDrMd(), platform::DrawMode::Jam1);
    EXPECT_EQ(BufferPort(1).GetDrPt(), 0xFFFF);
    // A change goes to the port current at that moment only.
    GraphPlotOps::SetDrwMode(plot, 2);
    EXPECT_EQ(BufferPort(1).GetDrMd(), platform::DrawMode::Jam1);
    EXPECT_EQ(BufferPort(0).GetDrMd(), platform::DrawMode::Complement);
    // Buffer 1 was in Jam1 before mode 2 was set, so only a change to Jam2 shows that the call
    // reached this buffer.
    GraphPlotOps::SetDrwMode(plot, 0);
    EXPECT_EQ(BufferPort(1).GetDrMd(), platform::DrawMode::Jam2);
}

TEST_F(GraphPlotTest, LinesAreDrawnInTheForegroundColour) {
    MakeScreen(11, 11);
    plot = GraphPlotNew(screen, 0, 0, 10, 10);
    GraphPlotOps::SetForeColor(plot, RedColor);
    GraphPlotOps::Line(plot, 1, 2, 6, 2);
    PixelSet expected;
    // Both end points belong to the line. Column 5 + x adds the border; row 15 - y is the border
    // plus the highest world y of 10, minus y.
    for (int x = 1; x <= 6; ++x) expected.insert({5 + x, 15 - 2});
    EXPECT_EQ(PixelsOf(Port(), PCColor(RedColor)), expected);
}

TEST_F(GraphPlotTest, BoxesFilledOrOutlined) {
    MakeScreen(11, 11);
    plot = GraphPlotNew(screen, 0, 0, 10, 10);
    GraphPlotOps::SetForeColor(plot, GreenColor);
    // The corners are inclusive: columns 2 to 6 and rows 3 to 5 make 15 dots.
    GraphPlotOps::Box(plot, true, 6, 5, 2, 3); // Corners in any order.
    PixelSet filled;
    for (int y = 3; y <= 5; ++y) {
        for (int x = 2; x <= 6; ++x) filled.insert({5 + x, 15 - y});
    }
    EXPECT_EQ(PixelsOf(Port(), PCColor(GreenColor)), filled);

    GraphPlotOps::SetForeColor(plot, BlueColor);
    GraphPlotOps::Box(plot, false, 2, 3, 6, 5);
    PixelSet outline;
    for (const auto& [x, y] : filled) {
        // These are the box's edges in bitmap positions: columns 5 + 2 and 5 + 6, rows 15 - 5 and
        // 15 - 3. The blue box is drawn over the green one, whose three inner dots stay green and
        // are not counted.
        if (x == 7 || x == 11 || y == 10 || y == 12) outline.insert({x, y});
    }
    EXPECT_EQ(PixelsOf(Port(), PCColor(BlueColor)), outline);
}

TEST_F(GraphPlotTest, AFilledEllipseIsPaintedInTheBackgroundColour) {
    MakeScreen(41, 41);
    plot = GraphPlotNew(screen, 0, 0, 40, 40);
    GraphPlotOps::SetForeColor(plot, BlueColor);
    GraphPlotOps::SetBackColor(plot, RedColor);
    GraphPlotOps::Ellipse(plot, true, 20, 20, 8, 5);
    const int w = Port().GetBitMap()->Width(), h = Port().GetBitMap()->Height();
    // With one pixel for a world unit, the centre (20, 20) lies at 5 + 20 = 25 across and 45 - 20
    // = 25 down.
    EXPECT_EQ(PixelsOf(Port(), PCColor(RedColor)), ReferenceDisc(w, h, 25, 25, 8, 5));
    uint32_t fore = 0, back = 0;
    GraphPlotOps::GetForeColor(plot, fore);
    GraphPlotOps::GetBackColor(plot, back);
    EXPECT_EQ(fore, BlueColor);
    EXPECT_EQ(back, RedColor);
    // The work buffer and the temporary raster stay on the port.
    ASSERT_NE(Port().GetAreaInfo(), nullptr);
    ASSERT_NE(Port().GetTmpRas(), nullptr);
    EXPECT_EQ(Port().GetAreaInfo()->maxVertices, 64);
    // This is one bit for each dot, rounded up to whole bytes, with the 41 columns taken as 42: 42
    // * 41 = 1722 bits make 216 bytes.
    EXPECT_EQ(Port().GetTmpRas()->size, static_cast<size_t>((42 * 41 + 7) / 8));
}

TEST_F(GraphPlotTest, RadiiBelowThreePixelsAreDrawnWithThree) {
    MakeScreen(41, 41);
    plot = GraphPlotNew(screen, 0, 0, 40, 40);
    GraphPlotOps::SetBackColor(plot, YellowColor);
    GraphPlotOps::Ellipse(plot, true, 10, 10, 0.2f, 2.4f);
    const int w = Port().GetBitMap()->Width(), h = Port().GetBitMap()->Height();
    // World (10, 10) is column 15 and row 45 - 10 = 35. Both radii, 0.2 and 2.4, are raised to 3
    // pixels, so that tiny ellipses remain visible as discs.
    EXPECT_EQ(PixelsOf(Port(), PCColor(YellowColor)), ReferenceDisc(w, h, 15, 35, 3, 3));
    GraphPlotOps::SetForeColor(plot, CyanColor);
    GraphPlotOps::Ellipse(plot, false, 30, 30, 0.0f, 0.0f);
    platform::Bitmap bitmap(w, h);
    platform::RasterPort reference(&bitmap);
    reference.SetAPen(9);
    reference.DrawEllipse(35, 15, 3, 3);
    EXPECT_EQ(PixelsOf(Port(), PCColor(CyanColor)), PixelsOf(reference, 9));
}

TEST_F(GraphPlotTest, AnOutlineEllipseLeavesTheBackgroundWhite) {
    MakeScreen(41, 41);
    plot = GraphPlotNew(screen, 0, 0, 40, 40);
    GraphPlotOps::SetBackColor(plot, RedColor);
    GraphPlotOps::SetForeColor(plot, MagentaColor);
    GraphPlotOps::Ellipse(plot, false, 20, 20, 6, 4);
    uint32_t back = 0;
    GraphPlotOps::GetBackColor(plot, back);
    // Drawing an outline overwrites the plot's background colour. A caller that wants to go on
    // with the old one has to set it again afterwards.
    EXPECT_EQ(back, White);
    platform::Bitmap bitmap(Port().GetBitMap()->Width(), Port().GetBitMap()->Height());
    platform::RasterPort reference(&bitmap);
    reference.SetAPen(9);
    reference.DrawEllipse(25, 25, 6, 4);
    EXPECT_EQ(PixelsOf(Port(), PCColor(MagentaColor)), PixelsOf(reference, 9));
    EXPECT_EQ(Port().GetAreaInfo(), nullptr); // Outlines need no area fill.
}

TEST_F(GraphPlotTest, AFullAreaBufferHalts) {
    MakeScreen(41, 41);
    plot = GraphPlotNew(screen, 0, 0, 40, 40);
    platform::RasterPort& rp = Port();
    // Gives the port its area buffer beforehand, so that the direct calls below have one to fill.
    CheckAreaInfo(rp);
    // 64 vertices hold 32 ellipses that nobody has filled yet.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(rp.AreaEllipse(20, 20, 3, 3), 0);
    EXPECT_EQ(HaltMessage([&] { GraphPlotOps::Ellipse(plot, true, 20, 20, 5, 5); }),
              "Out of buffer calling AreaEllipse");
}

TEST_F(GraphPlotTest, TheTemporaryRasterGrowsButNeverShrinks) {
    MakeScreen(20, 20);
    plot = GraphPlotNew(screen, 0, 0, 1, 1);
    platform::RasterPort& rp = Port();
    // 8 * 10 dots are 80 bits, or 10 bytes. The 3 by 3 request below fits into that and changes
    // nothing, while 16 * 16 = 256 bits need 32 bytes.
    CheckTmpRas(rp, 7, 10); // Width rounded up to 8.
    EXPECT_EQ(rp.GetTmpRas()->size, 10u);
    const platform::TmpRas* first = rp.GetTmpRas();
    CheckTmpRas(rp, 3, 3);
    EXPECT_EQ(rp.GetTmpRas()->size, 10u);
    CheckTmpRas(rp, 16, 16);
    EXPECT_EQ(rp.GetTmpRas()->size, 32u);
    EXPECT_EQ(rp.GetTmpRas(), first); // The descriptor stays, its buffer grows.
    CheckAreaInfo(rp);
    const platform::AreaInfo* info = rp.GetAreaInfo();
    CheckAreaInfo(rp);
    EXPECT_EQ(rp.GetAreaInfo(), info);
}

// Screens and plots made and deleted again and again, with filled ellipses on a plain
// screen's window and on every buffer of a buffered one, leave no area-fill work behind;
// nor does a raster port that ends without being released.
TEST_F(GraphPlotTest, DeletedScreensAndPortsLeaveNoFillWork) {
    // The tests compare with this starting count and not with zero, so fill work held elsewhere in
    // the process does not disturb them.
    const int32_t before = LiveFillWorkCount();
    const ScreenSpec spec{0, 0, 39, 29, {}};
    for (int round = 0; round < 40; ++round) {
        Obj::Object plain = ScreenNew(0, &spec);
        Obj::Object buffered = DrawingScreen(0, 0, 39, 29);
        Obj::Object onPlain = GraphPlotNew(plain, 0, 0, 40, 30);
        Obj::Object onBuffers = GraphPlotNew(buffered, 0, 0, 40, 30);
        GraphPlotOps::Ellipse(onPlain, true, 20, 15, 6, 4);
        for (int32_t n = 0; n < 2; ++n) {
            BufferedScreenOps::SetActive(buffered, n);
            GraphPlotOps::Ellipse(onBuffers, true, 20, 15, 6, 4);
        }
        // Fill work is counted by port: one for the plain screen's window and one for each of the
        // two buffers.
        ASSERT_EQ(LiveFillWorkCount(), before + 3) << "round " << round;
        // The count has to return to its start in every round, so a leak shows up in the first
        // round that has it.
        GraphPlotDelete(onPlain);
        GraphPlotDelete(onBuffers);
        ScreenDelete(plain);
        BufferedScreenDelete(buffered);
        ASSERT_EQ(LiveFillWorkCount(), before) << "round " << round;
    }
    {
        platform::Bitmap bitmap(16, 16);
        platform::RasterPort port(&bitmap);
        CheckAreaInfo(port);
        CheckTmpRas(port, 16, 16);
        // The area buffer and the temporary raster of one port count as a single piece of work. It
        // has to go when the port's scope ends, with no call to release it.
        EXPECT_EQ(LiveFillWorkCount(), before + 1);
    }
    EXPECT_EQ(LiveFillWorkCount(), before);
}

TEST_F(GraphPlotTest, MarksUseTheShapesOfTheirType) {
    MakeScreen(101, 101);
    plot = GraphPlotNew(screen, 0, 0, 100, 100);
    float mmX = 0, mmY = 0;
    GetMillimeter(plot, mmX, mmY);
    const float h = 2 * mmX, v = 2 * mmY;
    // Type 0 is the square, and types without a shape of their own, such as 7 and 255, fall back
    // to it.
    for (uint8_t type : {uint8_t{0}, uint8_t{7}, uint8_t{255}}) {
        SCOPED_TRACE(int{type});
        // Clearing paints in the background colour, so it has to be white again before the red
        // dots of the previous round can disappear.
        GraphPlotOps::SetBackColor(plot, White);
        GraphPlotOps::Clear(plot);
        GraphPlotOps::SetForeColor(plot, RedColor);
        GraphPlotOps::Mark(plot, type, 50, 50);
        PixelSet square;
        // The larger world y comes first because it is the smaller platform row. The square
        // reaches two millimetres to each side of the point.
        for (int y = AmgTransY(plot, 50 + v); y <= AmgTransY(plot, 50 - v); ++y) {
            for (int x = AmgTransX(plot, 50 - h); x <= AmgTransX(plot, 50 + h); ++x) {
                square.insert({x, y});
            }
        }
        EXPECT_EQ(PixelsOf(Port(), PCColor(RedColor)), square);
    }
    // A disc is painted in the background colour.
    GraphPlotOps::Clear(plot);
    GraphPlotOps::SetBackColor(plot, GreenColor);
    GraphPlotOps::Mark(plot, 2, 50, 50);
    const int w = Port().GetBitMap()->Width(), ht = Port().GetBitMap()->Height();
    // One world unit is one pixel here, so the radius in pixels is just the rounded world value,
    // with the same lower bound of 3 as any ellipse.
    const int a = std::max(static_cast<int>(std::lround(h)), 3);
    const int b = std::max(static_cast<int>(std::lround(v)), 3);
    EXPECT_EQ(PixelsOf(Port(), PCColor(GreenColor)), ReferenceDisc(w, ht, 55, 55, a, b));
    // A cross is two lines in the foreground colour through the point.
    GraphPlotOps::SetBackColor(plot, White);
    GraphPlotOps::Clear(plot);
    GraphPlotOps::Mark(plot, 1, 50, 50);
    const PixelSet cross = PixelsOf(Port(), PCColor(RedColor));
    EXPECT_TRUE(cross.count({55, 55}));
    // One end from each diagonal is enough: together with the centre they tell the two lines
    // apart.
    EXPECT_TRUE(cross.count({AmgTransX(plot, 50 - h), AmgTransY(plot, 50 - v)}));
    EXPECT_TRUE(cross.count({AmgTransX(plot, 50 - h), AmgTransY(plot, 50 + v)}));
}

// An iterator class of the tests' own over a fixed series of points: the library's
// extension point in use.
struct SeriesIterator {
    // Must stay the first member: the library handles the object as this base record, and the
    // functions below cast the same address to SeriesIterator.
    GraphPlotIteratorRecord base;
    Obj::LevelSignature level;
    // Borrowed from the test, so the vector has to live at least as long as the iterator.
    const std::vector<std::pair<float, float>>* points;
    size_t next;
    // Lets a test check how often a plot rewinds the series.
    int resets;
};

Obj::ObjClass* seriesClass = nullptr;

void SeriesReset(Obj::Object obj) {
    auto* it = reinterpret_cast<SeriesIterator*>(obj);
    it->next = 0;
    it->resets += 1;
}

// Hands out one point and moves on. At the end it returns false and leaves x and y as they were,
// so the caller must look at the result before using them.
bool SeriesNext(Obj::Object obj, float& x, float& y) {
    auto* it = reinterpret_cast<SeriesIterator*>(obj);
    if (it->next >= it->points->size()) return false;
    std::tie(x, y) = (*it->points)[it->next++];
    return true;
}

Obj::Object NewSeries(const std::vector<std::pair<float, float>>& points) {
    // Classes stay registered for the whole process, while several tests call this function, so
    // the class is registered only the first time.
    if (Obj::FindClass("SeriesIterator") == nullptr) {
        // The method count is the base class's own, because the series adds no methods and only
        // replaces two of them.
        seriesClass = Obj::Register("SeriesIterator", GraphPlotIteratorOps::Count,
                                    sizeof(SeriesIterator), 0, GraphPlotIteratorClass());
        GraphPlotIteratorOps::IterReset.Register(seriesClass, &SeriesReset);
        GraphPlotIteratorOps::IterNext.Register(seriesClass, &SeriesNext);
    }
    Obj::Object obj = Obj::AllocObject(seriesClass);
    GraphPlotIteratorConstruct(obj);
    // Marks the object as a series after the base constructor has run, so that calls find
    // SeriesReset and SeriesNext. Only the points are set by hand below; next is set by the reset,
    // and the expected count of one reset relies on AllocObject giving zeroed memory.
    Obj::Runtime(obj, seriesClass);
    auto* it = reinterpret_cast<SeriesIterator*>(obj);
    it->points = &points;
    return obj;
}

TEST_F(GraphPlotTest, PlotDataJoinsThePointsOfADerivedIterator) {
    MakeScreen(11, 11);
    plot = GraphPlotNew(screen, 0, 0, 10, 10);
    GraphPlotOps::SetForeColor(plot, RedColor);
    const std::vector<std::pair<float, float>> points = {{1, 1}, {4, 1}, {4, 3}};
    Obj::Object series = NewSeries(points);
    GraphPlotOps::PlotData(plot, series);
    PixelSet expected;
    for (int x = 1; x <= 4; ++x) expected.insert({5 + x, 14});
    // The second segment goes up column 5 + 4 = 9. The corner dot (9, 14) belongs to both segments
    // and is in the set once.
    for (int y = 1; y <= 3; ++y) expected.insert({9, 15 - y});
    EXPECT_EQ(PixelsOf(Port(), PCColor(RedColor)), expected);
    // The plot keeps the pointer after plotting but does not own the iterator; the test deletes it
    // itself.
    EXPECT_EQ(PlotPrivate(plot)->iterator, series);
    EXPECT_EQ(reinterpret_cast<SeriesIterator*>(series)->resets, 1);
    std::array<char, 32> name{};
    GraphPlotIteratorOps::IsA(series, name); // Inherited from the base class.
    EXPECT_STREQ(name.data(), "GraphPlotIterator");
    GraphPlotIteratorDelete(series);
}

TEST_F(GraphPlotTest, PlotDataOfNothingOrOnePointDrawsNothing) {
    MakeScreen(11, 11);
    plot = GraphPlotNew(screen, 0, 0, 10, 10);
    const std::vector<uint8_t> before = Pixels();
    GraphPlotOps::PlotData(plot, nullptr);
    GraphPlotOps::MarkData(plot, nullptr);
    const std::vector<std::pair<float, float>> one = {{5, 5}};
    Obj::Object series = NewSeries(one);
    // A single point gives no segment to draw, and not even a dot is set.
    GraphPlotOps::PlotData(plot, series);
    EXPECT_EQ(Pixels(), before);
    GraphPlotIteratorDelete(series);
    // The base class has no points to give.
    Obj::Object bare = GraphPlotIteratorNew();
    EXPECT_EQ(HaltMessage([&] { GraphPlotOps::PlotData(plot, bare); }), "Obj.HaltProc called!");
    GraphPlotIteratorDelete(bare);
    // Only iterators are accepted.
    EXPECT_EQ(HaltMessage([&] { GraphPlotOps::PlotData(plot, plot); }), "oo FAIL");
}

TEST_F(GraphPlotTest, MarkDataPutsAOneMillimetreSquareOnEveryPoint) {
    MakeScreen(101, 101);
    plot = GraphPlotNew(screen, 0, 0, 100, 100);
    GraphPlotOps::SetForeColor(plot, BlueColor);
    const std::vector<std::pair<float, float>> points = {{20, 20}, {70, 40}};
    Obj::Object series = NewSeries(points);
    GraphPlotOps::MarkData(plot, series);
    float h = 0, v = 0;
    GetMillimeter(plot, h, v);
    PixelSet expected;
    for (auto [px, py] : points) {
        // The square reaches one millimetre to each side, half of what Mark uses. A millimetre is
        // about 4.74 units across, so the point at 20 covers 15.26 to 24.74, which rounds to 15 to
        // 25 and gives bitmap columns 20 to 30.
        for (int y = AmgTransY(plot, py + v); y <= AmgTransY(plot, py - v); ++y) {
            for (int x = AmgTransX(plot, px - h); x <= AmgTransX(plot, px + h); ++x) {
                expected.insert({x, y});
            }
        }
    }
    EXPECT_EQ(PixelsOf(Port(), PCColor(BlueColor)), expected);
    GraphPlotIteratorDelete(series);
}

TEST_F(GraphPlotTest, AWholeFrameAsTheViewerDrawsIt) {
    // Columns 10 to 810 are 801 pixels, so one world unit is one pixel and world (x, y) lies at (5
    // + x, 805 - y).
    screen = DrawingScreen(10, 10, 810, 810);
    Obj::Object region = GraphRegionNew(0, 0, 800, 800, 0, Obj::oo(screen, ScreenClass()));
    GraphRegionOps::SetBackColor(region, GreenColor);
    // The field is painted before the plot is made. Green found next to the disc later shows that
    // making a plot does not clear its region.
    GraphRegionOps::Clear(region);
    plot = GraphPlotNew(Obj::oo(screen, ScreenClass()), 0, 0, 800, 800);
    GraphPlotOps::SetBackColor(plot, RedColor);
    GraphPlotOps::Ellipse(plot, true, 100, 200, 5, 5);
    GraphPlotOps::SetForeColor(plot, BlueColor);
    GraphPlotOps::Line(plot, 0, 0, 800, 800);
    const ScreenRect field{5, 805, 5, 805};
    // Everything so far went into buffer 0; the window shows it only after this copy, which is
    // limited to the field.
    BufferedScreenOps::UpdScreen(screen, 0, &field);
    platform::RasterPort& window = *ScreenPrivate(screen)->rastPort;
    EXPECT_EQ(window.ReadPixel(105, 605), PCColor(RedColor));       // The disc's centre.
    EXPECT_EQ(window.ReadPixel(105 + 5, 605), PCColor(RedColor));   // Its rim.
    EXPECT_EQ(window.ReadPixel(105 + 6, 605), PCColor(GreenColor)); // Just outside it.
    EXPECT_EQ(window.ReadPixel(5, 805), PCColor(BlueColor));        // World (0, 0).
    EXPECT_EQ(window.ReadPixel(805, 5), PCColor(BlueColor));        // World (800, 800).
    EXPECT_EQ(window.ReadPixel(405, 405), PCColor(BlueColor));
    EXPECT_NE(window.ReadPixel(4, 4), PCColor(GreenColor)); // The border is not copied.
    // TearDown knows only the plot and the screen, so the extra region is deleted here, while its
    // screen still exists.
    GraphRegionDelete(region);
}

} // namespace
