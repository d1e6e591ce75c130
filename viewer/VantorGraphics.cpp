/*
 * Keeps the viewer's screen, region and plot in file-wide variables that the drawing calls share.
 * Init comes first, then InitGameScreen, which creates the three objects; Term deletes them. The
 * first frame goes straight into buffer 0, already cleared; a later one takes SwapDrawingBuffers,
 * the drawing calls and ShowNextFrame, in that order.
 */
#include "viewer/VantorGraphics.h"

#include "support/Assertions.h"

#include <cmath>
#include <cstring>

namespace VantorGraphics {

using namespace SimpleGraphics;
using VantorSpecs::Color;

namespace {

Obj::Object screen = nullptr;
int32_t activeBuffer = 0;
Obj::Object region = nullptr;
Obj::Object plot = nullptr;
ScreenSpec screenSpec{};
ScreenRect updateRect{5, 805, 5, 805};

// Whatever is not Red comes out blue, so this suits bumpers and sleds; pucks, which can be
// neutral, go through PuckIndex.
uint32_t SideIndex(Color color) {
    return color == Color::Red ? RedIndex : BlueIndex;
}

uint32_t PuckIndex(Color color) {
    switch (color) {
    case Color::Red: return RedIndex;
    case Color::Blue: return BlueIndex;
    default: return NeutralIndex; // The reader delivers nothing above Neutral.
    }
}

// Leaves its colour set as the plot's back colour, so whatever is drawn next must set its own, as
// DrawSled does.
void Disc(uint32_t colour, VantorSpecs::Point pos, float radius) {
    GraphPlotOps::SetBackColor(plot, colour);
    GraphPlotOps::Ellipse(plot, true, pos.x, pos.y, radius, radius);
}

} // namespace

void Init() {
    screen = nullptr;
    region = nullptr;
    plot = nullptr;
    activeBuffer = 0;
    screenSpec = ScreenSpec{10, 10, 810, 810, {}};
    // Copying one byte less than the size keeps the zero that the initializer put at the end, so
    // the title stays terminated.
    std::strncpy(screenSpec.title, "Game", sizeof screenSpec.title - 1);
    updateRect = ScreenRect{5, 805, 5, 805};
}

void Term() {
    // The region and the plot go first: they are registered with the screen.
    if (plot != nullptr) GraphPlotDelete(plot);
    if (region != nullptr) GraphRegionDelete(region);
    if (screen != nullptr) BufferedScreenDelete(screen);
    // With the null tests above, this makes a second Term do nothing; after a failed
    // InitGameScreen only what was created is deleted.
    screen = nullptr;
    region = nullptr;
    plot = nullptr;
}

void InitGameScreen() {
    // The buffer count of 2 must agree with the modulus in SwapDrawingBuffers.
    screen = BufferedScreenNew(0, 2, &screenSpec);
    Assertions::Assert(screen != nullptr, "ScreenNew FAIL");
    BufferedScreenOps::SetActive(screen, 0);
    activeBuffer = 0;
    region = GraphRegionNew(0, 0, 800, 800, 0, Obj::oo(screen, ScreenClass()));
    Assertions::Assert(region != nullptr, "GraphRegionNew FAIL");
    // The library opens its windows untitled; the game window is known by its title.
    BufferedScreenOps::Title(screen, screenSpec.title);
    GraphRegionOps::SetBackColor(region, FieldIndex);
    GraphRegionOps::Clear(region);
    plot = GraphPlotNew(Obj::oo(screen, ScreenClass()), 0.0f, 0.0f, 800.0f, 800.0f);
    Assertions::Assert(plot != nullptr, "GraphPlotNew FAIL");
}

void DrawPuck(int i, const VantorSpecs::Pucks& pucks) {
    const VantorSpecs::Puck& puck = pucks[static_cast<size_t>(i)];
    Disc(PuckIndex(puck.color), puck.pos, PuckRadius);
}

void DrawPucks(const VantorSpecs::Pucks& pucks) {
    for (int i = 0; i < VantorSpecs::NumPucks; ++i) DrawPuck(i, pucks);
}

void DrawBumper(int i, const VantorSpecs::Bumpers& bumpers) {
    const VantorSpecs::Bumper& bumper = bumpers[static_cast<size_t>(i)];
    Disc(SideIndex(bumper.color), bumper.pos, BumperRadius);
}

void DrawBumpers(const VantorSpecs::Bumpers& bumpers) {
    for (int i = 0; i < VantorSpecs::NumBumpers; ++i) DrawBumper(i, bumpers);
}

void DrawSled(int i, const VantorSpecs::Sleds& sleds) {
    const VantorSpecs::Sled& sled = sleds[static_cast<size_t>(i)];
    const uint32_t colour = SideIndex(sled.color);
    GraphPlotOps::SetForeColor(plot, colour);
    GraphPlotOps::SetBackColor(plot, colour);

    const VantorSpecs::Point p = sled.pos;
    const float d = sled.dir;
    // The tip lies ahead of the position and the barbs run back from it. For a sled at (100, 100)
    // with heading 0 the tip is (108, 100); 330 degrees acts as -30, so the barbs end near (94.1,
    // 108) and (94.1, 92).
    const float tx = p.x + SledNose * std::cos(d);
    const float ty = p.y + SledNose * std::sin(d);
    GraphPlotOps::Line(plot, tx, ty, tx - SledBarb * std::cos(d + BarbAngle),
                       ty - SledBarb * std::sin(d + BarbAngle));
    GraphPlotOps::Line(plot, tx, ty, tx - SledBarb * std::cos(d - BarbAngle),
                       ty - SledBarb * std::sin(d - BarbAngle));
    GraphPlotOps::Line(plot, tx, ty, p.x, p.y);

    // The trail keeps the side's colour set above.
    VantorSpecs::ForEachTrailSegment(sled, [](const VantorSpecs::Line& segment) {
        if (VantorSpecs::IsHidden(segment)) return;
        GraphPlotOps::Line(plot, segment.p1.x, segment.p1.y, segment.p2.x, segment.p2.y);
    });
}

void DrawSleds(const VantorSpecs::Sleds& sleds) {
    for (int i = 0; i < VantorSpecs::NumSleds; ++i) DrawSled(i, sleds);
}

void DrawSnapshot(const VantorSpecs::Snapshot& snapshot) {
    DrawBumpers(snapshot.bumpers);
    DrawPucks(snapshot.pucks);
    DrawSleds(snapshot.sleds);
}

void SwapDrawingBuffers() {
    activeBuffer = (activeBuffer + 1) % 2;
    // The switch must come before the clearing, which would otherwise wipe the buffer just shown
    // instead of the one about to be drawn.
    BufferedScreenOps::SetActive(screen, activeBuffer);
    GraphRegionOps::SetBackColor(region, FieldIndex);
    GraphRegionOps::Clear(region);
}

void ShowNextFrame() {
    BufferedScreenOps::UpdScreen(screen, activeBuffer, &updateRect);
}

ScreenRect FieldRect() {
    return updateRect;
}

platform::RasterPort& DrawingPort() {
    return *BufferedScreenOps::AccessHandle(screen);
}

const platform::Window* GameWindow() {
    return ScreenPrivate(screen)->window;
}

void SetTitle(std::string_view title) {
    BufferedScreenOps::Title(screen, title);
}

Obj::Object GameScreen() {
    return screen;
}
Obj::Object GamePlot() {
    return plot;
}
// ShowNextFrame does not change this number, so after a frame is shown it still names that frame's
// buffer until the next swap.
int32_t ActiveBuffer() {
    return activeBuffer;
}

} // namespace VantorGraphics
