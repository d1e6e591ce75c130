/*
 * Draws pucks, bumpers and sleds through VantorGraphics and reads pixels back to check their
 * colour, their shape and the buffer they land in. The fixture sets up the game screen before each
 * test and keeps its plot, through which field positions become pixels. IndexAt looks at the
 * buffer being drawn, while the window changes only with ShowNextFrame, so a test that reads the
 * window has to call that first.
 */
#include "viewer/VantorGraphics.h"

#include "tests/graphics/GraphicsFixture.h"
#include "viewer/ViewerModules.h"

#include <gtest/gtest.h>

namespace {

using namespace VantorSpecs;
namespace G = SimpleGraphics;

class FieldTest : public graphics_test::GraphicsTest {
  protected:
    FieldTest() : GraphicsTest(ViewerModules::Drawing()) {}
    void SetUp() override {
        // The screen is set up before its plot is asked for; IndexAt and the tests then work
        // through the handle kept here.
        VantorGraphics::InitGameScreen();
        plot = VantorGraphics::GamePlot();
    }

    // The colour index at a field position in the drawing buffer (-1: no table colour).
    int IndexAt(float x, float y) const {
        // The port is fetched on every call and not kept, so that after SwapDrawingBuffers the
        // pixel comes from the new drawing buffer.
        platform::RasterPort* rp = G::GraphPlotOps::AccessHandle(plot);
        const int32_t pen = rp->ReadPixel(G::AmgTransX(plot, x), G::AmgTransY(plot, y));
        // The buffer holds pens, not colour indices, so the pen is looked up backwards; if two
        // indices shared a pen, the lower one would be returned.
        for (uint32_t i = 0; i < G::NumColors; ++i) {
            if (G::PCColor(i) == pen) return static_cast<int>(i);
        }
        return -1;
    }

    // The trail fields are left as Sled sets them; the trail tests fill them in afterwards.
    static Sled SledAt(Point pos, Color color, float dir) {
        Sled s;
        s.pos = pos;
        s.color = color;
        s.dir = dir;
        return s;
    }

    Obj::Object plot = nullptr;
};

constexpr int Red = G::RedColor, Blue = G::BlueColor, Field = G::GreenColor,
              DarkYellow = G::DarkYellowColor;

TEST_F(FieldTest, StartsAsAnEmptyGreenFieldInTheGameWindow) {
    // Field coordinates run from 0 to 800 inclusive, which is why 801 columns are needed; three
    // corners and the centre stand for the whole field.
    for (const Point p : {Point{0, 0}, Point{800, 800}, Point{400, 400}, Point{0, 800}})
        EXPECT_EQ(IndexAt(p.x, p.y), Field) << p.x << "," << p.y;
    const G::ScreenPriv* priv =
        G::ScreenPrivate(Obj::oo(VantorGraphics::GameScreen(), G::ScreenClass()));
    EXPECT_EQ(priv->window->Title(), "Game");
    // An 811-pixel window with 5-pixel borders: the field fills the inner 801 columns.
    VantorGraphics::ShowNextFrame();
    const platform::RasterPort& window = priv->window->RPort();
    // Field column 0 is window column 5 and field column 800 is window column 805, so 806 is the
    // first column of the right border.
    EXPECT_EQ(window.ReadPixel(5, 400), G::PCColor(Field));
    EXPECT_EQ(window.ReadPixel(805, 400), G::PCColor(Field));
    EXPECT_NE(window.ReadPixel(806, 400), G::PCColor(Field));
    EXPECT_GE(window.ReadPixel(810, 400), 0);
    // The window's columns are 0 to 810; one further lies outside and reads as -1, where 810 still
    // gives a pen.
    EXPECT_EQ(window.ReadPixel(811, 400), -1);
}

TEST_F(FieldTest, PiecesTakeTheirSideColour) {
    struct Case {
        Color color;
        int puck, bumper, sled;
    };
    // Only pucks have a colour of their own for neutral; a neutral bumper or sled is drawn in
    // blue.
    const Case cases[] = {
        {Color::Red, Red, Red, Red},
        {Color::Blue, Blue, Blue, Blue},
        {Color::Neutral, DarkYellow, Blue, Blue},
    };
    for (const Case& c : cases) {
        Pucks pucks{};
        pucks[7] = Puck{{100, 100}, c.color};
        Bumpers bumpers{};
        bumpers[2] = Bumper{{300, 300}, c.color};
        Sleds sleds{SledAt({600, 600}, c.color, 0), SledAt({700, 200}, c.color, 0)};
        VantorGraphics::DrawPuck(7, pucks);
        VantorGraphics::DrawBumper(2, bumpers);
        VantorGraphics::DrawSled(0, sleds);
        EXPECT_EQ(IndexAt(100, 100), c.puck);
        // The samples sit either side of the edge at x = 105: 104 is inside the puck, and 107
        // leaves a little room for rounding. The bumper's edge is at 308, so 307 is still inside.
        EXPECT_EQ(IndexAt(104, 100), c.puck) << "puck radius 5";
        EXPECT_EQ(IndexAt(107, 100), Field) << "puck radius 5";
        EXPECT_EQ(IndexAt(307, 300), c.bumper) << "bumper radius 8";
        EXPECT_EQ(IndexAt(604, 600), c.sled) << "sled shaft";
    }
}

TEST_F(FieldTest, SledIsAnArrowAlongItsHeading) {
    const Sleds sleds{SledAt({100, 100}, Color::Red, 0), SledAt({500, 500}, Color::Blue, 0)};
    VantorGraphics::DrawSled(0, sleds);
    // Tip (108, 100), barbs back to about (94.14, 108) and (94.14, 92), shaft to (100, 100).
    for (const Point p : {Point{108, 100}, Point{104, 100}, Point{100, 100}, Point{94.14f, 108},
                          Point{94.14f, 92}, Point{101.07f, 104}})
        EXPECT_EQ(IndexAt(p.x, p.y), Red) << p.x << "," << p.y;
    // These lie beside the arrow, beyond its tip, and between the barbs behind the shaft's end, so
    // a closed or filled head would fail.
    for (const Point p : {Point{100, 108}, Point{112, 100}, Point{96, 100}})
        EXPECT_EQ(IndexAt(p.x, p.y), Field) << p.x << "," << p.y;
}

TEST_F(FieldTest, TrailSkipsSeamSegmentsOnly) {
    Sled s = SledAt({400, 700}, Color::Blue, 0);
    // Walk order: (700,300) (800,300) (0,300) (100,300), stored from the head downwards.
    s.trail[3] = {700, 300};
    s.trail[2] = {800, 300};
    s.trail[1] = {0, 300};
    s.trail[0] = {100, 300};
    // With the head at 3 and four points, the walk visits indices 3, 2, 1, 0. The step from index
    // 2 to index 1 jumps from x = 800 to x = 0, and a line drawn for it would cross (400, 300).
    s.trailHeadPos = 3;
    s.trailNumPoints = 4;
    const Sleds sleds{s, SledAt({400, 100}, Color::Red, 0)};
    VantorGraphics::DrawSled(0, sleds);
    EXPECT_EQ(IndexAt(750, 300), Blue);
    EXPECT_EQ(IndexAt(50, 300), Blue);
    EXPECT_EQ(IndexAt(400, 300), Field) << "the seam segment is hidden";
}

TEST_F(FieldTest, TrailOfOnePointDrawsNoLine) {
    Sled s = SledAt({100, 700}, Color::Red, 0);
    s.trail[0] = {500, 500};
    s.trailHeadPos = 0;
    s.trailNumPoints = 1;
    const Sleds sleds{s, SledAt({400, 100}, Color::Red, 0)};
    VantorGraphics::DrawSled(0, sleds);
    EXPECT_EQ(IndexAt(500, 500), Field);
    // (300, 600) is the midpoint between the sled at (100, 700) and its only trail point at (500,
    // 500), so a joining line would pass through it.
    EXPECT_EQ(IndexAt(300, 600), Field) << "the sled is not joined to its trail";
}

TEST_F(FieldTest, FramesAlternateBuffersAndShowOnlyWhenAsked) {
    Pucks pucks{};
    pucks[0] = Puck{{200, 200}, Color::Red};
    VantorGraphics::DrawPuck(0, pucks);
    VantorGraphics::ShowNextFrame();
    // Showing a frame does not change the active buffer; only SwapDrawingBuffers moves drawing on
    // to the other one.
    EXPECT_EQ(VantorGraphics::ActiveBuffer(), 0);

    VantorGraphics::SwapDrawingBuffers();
    EXPECT_EQ(VantorGraphics::ActiveBuffer(), 1);
    EXPECT_EQ(IndexAt(200, 200), Field) << "the new buffer starts cleared";

    // The window still shows the first frame until the next ShowNextFrame.
    G::ScreenPriv* priv = G::ScreenPrivate(Obj::oo(VantorGraphics::GameScreen(), G::ScreenClass()));
    platform::RasterPort& window = priv->window->RPort();
    const int32_t wx = G::AmgTransX(plot, 200), wy = G::AmgTransY(plot, 200);
    EXPECT_EQ(window.ReadPixel(wx, wy), G::PCColor(Red));
    VantorGraphics::ShowNextFrame();
    // Nothing was drawn after the swap, so showing the second buffer replaces the red puck with
    // bare field.
    EXPECT_EQ(window.ReadPixel(wx, wy), G::PCColor(Field));
}

} // namespace
