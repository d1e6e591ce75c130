/*
 * Implements the rectangle that drawable classes build on, together with the colour table shared
 * by all regions. A drawing operation first has VPset fetch the raster port from the screen, then
 * swaps its colour in as the foreground, lets ChkWrtFgColor bring the platform pen into line,
 * converts its coordinates and draws, and finally restores the foreground index. The pen cache
 * lives in the screen, so it holds across regions of the same screen. The class must be registered
 * before regions are made, and TermRegions ends its use.
 */
#include "graphics/GraphRegion.h"

#include "graphics/Screen.h"
#include "support/Assertions.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace SimpleGraphics {

// The private block is released with std::free and no destructor call, which needs a type with
// nothing to destroy; a trivially copyable type guarantees that.
static_assert(std::is_trivially_copyable_v<GraphRegionPriv>);

namespace {

// Null before registration and again after TermRegions.
Obj::ObjClass* regionClass = nullptr;

// One colour as 32-bit intensities, with the precision to ask for when a pen is obtained.
struct ColorEntry {
    uint32_t red, green, blue;
    platform::Precision match;
};

constexpr uint32_t Full = 0xFFFFFFFF;
constexpr uint32_t Half = 0x7FFFFFFF;

// The position is the colour index, so the order has to match the ColorIndex enumeration and the
// length NumColors.
constexpr ColorEntry ColorDefinitions[NumColors] = {
    {0, 0, 0, platform::Precision::Exact},          // black
    {Full, Full, Full, platform::Precision::Exact}, // white
    {0, 0, Full, platform::Precision::Image},       // blue
    {0, Full, 0, platform::Precision::Image},       // green
    {0, Full, Full, platform::Precision::Image},    // cyan
    {Full, 0, 0, platform::Precision::Image},       // red
    {Full, 0, Full, platform::Precision::Image},    // magenta
    {Half, Half, 0, platform::Precision::Image},    // dark yellow
    {Full, Full, 0, platform::Precision::Image},    // yellow
};

// The pens count only while filled is true; releasing them leaves the old numbers in the array.
struct ColorTable {
    bool filled = false;
    int32_t pens[NumColors] = {};
    platform::ColorMap* colorMap = nullptr; // The map the pens came from.
} colorTable;

// The region's screen, refusing a screen that has been deleted since.
Obj::Object LiveScreen(GraphRegionPriv* priv) {
    Assertions::Assert(priv->screen != nullptr, "GraphRegion: screen deleted");
    return priv->screen;
}

const ScreenFields& Bounds(Obj::Object region) {
    return ScreenPublic(LiveScreen(RegionPrivate(region)));
}

// Sets the foreground colour through the table (so an override sees it) and returns the
// old one.
uint32_t SwapForeColor(Obj::Object region, uint32_t color) {
    const uint32_t old = RegionPrivate(region)->foreColor;
    GraphRegionOps::SetForeColor(region, color);
    return old;
}

} // namespace

// Takes 64 bits so that callers can add first and limit afterwards: 3000000000 becomes 1073741824,
// which the cast to 32 bits keeps intact.
int32_t ClampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp(v, -CoordLimit, CoordLimit));
}

// A filled table is left alone, and then colorMap is not written either, so the caller's pointer
// keeps its value.
void FillPCColorTable(platform::Window* window, platform::ColorMap*& colorMap) {
    if (colorTable.filled) return;
    colorMap = &window->GetColorMap();
    for (uint32_t i = 0; i < NumColors; ++i) {
        const ColorEntry& c = ColorDefinitions[i];
        int32_t pen = colorMap->ObtainBestPen(c.red, c.green, c.blue, c.match);
        // A map without a free pen cannot give an exact match; the nearest shared pen
        // is the best it can do.
        if (pen < 0)
            pen = colorMap->ObtainBestPen(c.red, c.green, c.blue, platform::Precision::Gui);
        // If the second attempt also fails, the negative value is stored, and ReleasePCColorTable
        // skips it.
        colorTable.pens[i] = pen;
    }
    colorTable.colorMap = colorMap;
    colorTable.filled = true;
}

// The pens are numbers within one map, so the map passed must be the one they were obtained from.
// Clearing the flag first makes a second call do nothing; a null map leaves the table as it is.
void ReleasePCColorTable(platform::ColorMap* colorMap) {
    if (!colorTable.filled || colorMap == nullptr) return;
    colorTable.filled = false;
    for (uint32_t i = 0; i < NumColors; ++i) {
        if (colorTable.pens[i] >= 0) colorMap->ReleasePen(colorTable.pens[i]);
    }
}

// Gives 0 for an unfilled table or an index above 8, which cannot be told from a real pen 0;
// PCColorTableFilled tells whether the table is filled.
int32_t PCColor(uint32_t index) {
    return colorTable.filled && index < NumColors ? colorTable.pens[index] : 0;
}

bool PCColorTableFilled() {
    return colorTable.filled;
}

// If the table was never filled, the release returns at once. Dropping the class handle means the
// class has to be registered again before further use.
void TermRegions() {
    ReleasePCColorTable(colorTable.colorMap);
    colorTable.colorMap = nullptr;
    regionClass = nullptr;
}

Obj::ObjClass* GraphRegionClass() {
    return regionClass;
}

// All sixteen slots get an implementation here, so this level provides a default for each
// operation that a derived class may override.
void RegisterGraphRegionClass() {
    regionClass = Obj::Register("GraphRegion", GraphRegionOps::Count, sizeof(GraphRegionRecord),
                                sizeof(GraphRegionPriv), Obj::RootClass());
    using namespace GraphRegionOps;
    IsA.Register(regionClass, &GraphRegionIsA);
    Refresh.Register(regionClass, &GraphRegionRefresh);
    Clear.Register(regionClass, &GraphRegionClear);
    Resize.Register(regionClass, &GraphRegionResize);
    GetSize.Register(regionClass, &GraphRegionGetsize);
    SetForeColor.Register(regionClass, &GraphRegionSetForeColor);
    GetForeColor.Register(regionClass, &GraphRegionGetForeColor);
    SetBackColor.Register(regionClass, &GraphRegionSetBackColor);
    GetBackColor.Register(regionClass, &GraphRegionGetBackColor);
    AddAttributesSet.Register(regionClass, &GraphRegionAddAttributesSet);
    RemAttributesSet.Register(regionClass, &GraphRegionRemAttributesSet);
    GetAttributesSet.Register(regionClass, &GraphRegionGetAttributesSet);
    SetPixel.Register(regionClass, &GraphRegionSetPixel);
    GetPixel.Register(regionClass, &GraphRegionGetPixel);
    SetRect.Register(regionClass, &GraphRegionSetRect);
    AccessHandle.Register(regionClass, &AccessHandleRegion);
}

GraphRegionPriv* RegionPrivate(Obj::Object region) {
    return Obj::Private<GraphRegionPriv>(region, regionClass);
}

Obj::Object GraphRegionNew(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t attrs,
                           Obj::Object screen) {
    return Obj::NewObject(regionClass, [&](Obj::Object r) {
        GraphRegionConstruct(r, x0, y0, x1, y1, attrs, screen);
    });
}

// A null screen means the default screen, or a new one if there is none. An x1 of 0 selects the
// whole screen and ignores the other three corners: a screen with columns 0 to 639 gives x1 = 639.
// Other corners are stored as given; only GraphRegionResize trims them.
void GraphRegionConstruct(Obj::Object region, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          uint8_t attrs, Obj::Object screen) {
    if (screen == nullptr) screen = DefaultScr();
    if (screen == nullptr) screen = ScreenNew(0, nullptr);
    Obj::oo(screen, ScreenClass());
    // The window opens before the region is built, so that a window that cannot be
    // opened leaves nothing half-made behind.
    if (!ScreenPrivate(screen)->realized) ScreenOps::Realize(screen);

    Obj::RootConstruct(region);
    auto* priv = static_cast<GraphRegionPriv*>(Obj::Runtime(region, regionClass));
    priv->rastPort = nullptr;
    priv->refreshProc = &NullRefresh;
    priv->backColor = White;
    priv->foreColor = Black;
    priv->screen = screen;
    // Paired with ScreenUnregister in GraphRegionDestruct.
    ScreenRegister(screen, region);
    if (x1 == 0) {
        const ScreenFields& f = ScreenPublic(screen);
        priv->x0 = 0;
        priv->x1 = f.xMax - f.xMin;
        priv->y0 = 0;
        priv->y1 = f.yMax - f.yMin;
    } else {
        priv->x0 = x0;
        priv->x1 = x1;
        priv->y0 = y0;
        priv->y1 = y1;
    }
    priv->attrs = attrs;
    priv->changed = true;
}

void GraphRegionDelete(Obj::Object& region) {
    if (region == nullptr) return;
    GraphRegionDestruct(region);
    Obj::FreeObject(region);
}

// A null screen pointer means the screen went first, and there is nothing left to unregister from.
void GraphRegionDestruct(Obj::Object region) {
    GraphRegionPriv* priv = RegionPrivate(region);
    if (priv->screen != nullptr) ScreenUnregister(priv->screen, region);
    std::free(priv);
    reinterpret_cast<GraphRegionRecord*>(region)->level.priv = nullptr;
}

// Yields null once the screen has been deleted, where the drawing operations would fail an
// assertion.
void GetScreen(Obj::Object region, Obj::Object& screen) {
    screen = RegionPrivate(region)->screen;
}

// Has to run before ChkWrtFgColor or any drawing, since those use rastPort without testing it. The
// port is asked for through the table, so a derived class can supply another one.
void VPset(Obj::Object region) {
    GraphRegionPriv* priv = RegionPrivate(region);
    LiveScreen(priv);
    priv->rastPort = GraphRegionOps::AccessHandle(region);
    Assertions::Assert(priv->rastPort != nullptr, "GraphRegion: no raster port");
}

void SetCustomRefreshProc(Obj::Object, RefreshProc) {
    Assertions::Fail("CustomRefresh NYI for Amiga");
}

void GetCustomRefreshProc(Obj::Object, RefreshProc&) {
    Assertions::Fail("CustomRefresh NYI for Amiga");
}

void ClrCustomRefreshProc(Obj::Object) {
    Assertions::Fail("CustomRefresh NYI for Amiga");
}

void SetClipping(Obj::Object, bool) {
    Assertions::Fail("SetClipping NYI on Amiga");
}

void Subdivide(Obj::Object, Obj::Object&, int32_t, int32_t, int32_t) {
    Assertions::Fail("Subdivide NYI for Amiga");
}

// The refresh procedure set at construction; it lets GraphRegionRefresh make its call without a
// null test.
void NullRefresh(Obj::Object) {}

int32_t AmgCoordToScrX(Obj::Object region, int32_t x) {
    return ClampCoord(int64_t{x} - Bounds(region).xMin);
}
int32_t AmgCoordToScrY(Obj::Object region, int32_t y) {
    return ClampCoord(int64_t{y} - Bounds(region).yMin);
}
int32_t ScrCoordToAmgX(Obj::Object region, int32_t x) {
    return ClampCoord(int64_t{x} + Bounds(region).xMin);
}
// Flips the vertical axis: with yMax = 199, screen row 0 becomes platform row 199 and screen row
// 199 becomes 0.
int32_t ScrCoordToAmgY(Obj::Object region, int32_t y) {
    return ClampCoord(int64_t{Bounds(region).yMax} - y);
}
int32_t RgnCoordToAmgX(Obj::Object region, int32_t x) {
    return ScrCoordToAmgX(region, ClampCoord(int64_t{x} + RegionPrivate(region)->x0));
}
// Goes by way of screen coordinates: with y0 = 20 and yMax = 199, region row 5 is screen row 25
// and platform row 174.
int32_t RgnCoordToAmgY(Obj::Object region, int32_t y) {
    return ScrCoordToAmgY(region, ClampCoord(int64_t{y} + RegionPrivate(region)->y0));
}

// The cache compares colour indices, not pens. Code that sets the A pen in another way must update
// aPen too, or a later call here would skip a change that is needed.
void ChkWrtFgColor(Obj::Object region) {
    GraphRegionPriv* priv = RegionPrivate(region);
    ScreenPriv* sp = ScreenPrivate(LiveScreen(priv));
    if (sp->aPen != priv->foreColor) {
        priv->rastPort->SetAPen(static_cast<platform::Pen>(PCColor(priv->foreColor)));
        sp->aPen = priv->foreColor;
    }
}

// Works like ChkWrtFgColor, for the B pen and its own cached index.
void ChkWrtBgColor(Obj::Object region) {
    GraphRegionPriv* priv = RegionPrivate(region);
    ScreenPriv* sp = ScreenPrivate(LiveScreen(priv));
    if (sp->bPen != priv->backColor) {
        priv->rastPort->SetBPen(static_cast<platform::Pen>(PCColor(priv->backColor)));
        sp->bPen = priv->backColor;
    }
}

void GraphRegionIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("GraphRegion", buffer);
}

// The order matters: clearing after the frame would erase it, and the refresh procedure draws on
// top of both. Attributes of 5 (4 + 1) ask for both steps; with neither bit set, just the
// procedure runs.
void GraphRegionRefresh(Obj::Object region) {
    VPset(region);
    GraphRegionPriv* priv = RegionPrivate(region);
    if ((priv->attrs & AttrClear) != 0) GraphRegionOps::Clear(region);
    if ((priv->attrs & AttrFrame) != 0) {
        // The border is black whatever the foreground is. A preceding clear leaves the background
        // colour in the pen, which ChkWrtFgColor detects through the cache.
        const uint32_t old = SwapForeColor(region, Black);
        ChkWrtFgColor(region);
        const int32_t left = ScrCoordToAmgX(region, priv->x0);
        const int32_t right = ScrCoordToAmgX(region, priv->x1);
        const int32_t lower = ScrCoordToAmgY(region, priv->y0);
        const int32_t upper = ScrCoordToAmgY(region, priv->y1);
        platform::RasterPort& rp = *priv->rastPort;
        // Each Draw continues from the end of the one before, so four of them close the rectangle
        // at its starting corner.
        rp.Move(left, lower);
        rp.Draw(right, lower);
        rp.Draw(right, upper);
        rp.Draw(left, upper);
        rp.Draw(left, lower);
        GraphRegionOps::SetForeColor(region, old);
    }
    priv->refreshProc(region);
}

// RectFill paints with the A pen, so the background colour has to become the foreground for the
// duration of the fill.
void GraphRegionClear(Obj::Object region) {
    VPset(region);
    GraphRegionPriv* priv = RegionPrivate(region);
    const uint32_t old = SwapForeColor(region, priv->backColor);
    ChkWrtFgColor(region);
    // The upper row y1 comes first because the flip makes it the smaller platform row: with yMax =
    // 199, rows 0 to 99 turn into 100 to 199.
    priv->rastPort->RectFill(ScrCoordToAmgX(region, priv->x0), ScrCoordToAmgY(region, priv->y1),
                             ScrCoordToAmgX(region, priv->x1), ScrCoordToAmgY(region, priv->y0));
    // Only the index goes back; the platform pen keeps the background colour, as the
    // pen cache records.
    GraphRegionOps::SetForeColor(region, old);
}

// Just the far corner is held within the screen: on a screen with columns 0 to 639, an x1 of 700
// becomes 639. Nothing is redrawn here.
void GraphRegionResize(Obj::Object region, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    GraphRegionPriv* priv = RegionPrivate(region);
    const ScreenFields& f = ScreenPublic(LiveScreen(priv));
    priv->x0 = x0;
    priv->y0 = y0;
    priv->x1 = std::min(x1, f.xMax - f.xMin);
    priv->y1 = std::min(y1, f.yMax - f.yMin);
    priv->changed = true;
}

void GraphRegionGetsize(Obj::Object region, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    const GraphRegionPriv* priv = RegionPrivate(region);
    x0 = priv->x0;
    y0 = priv->y0;
    x1 = priv->x1;
    y1 = priv->y1;
}

// An index outside the table becomes white here but black in GraphRegionSetBackColor, so two
// invalid colours still differ from each other.
void GraphRegionSetForeColor(Obj::Object region, uint32_t color) {
    RegionPrivate(region)->foreColor = color < NumColors ? color : White;
}

void GraphRegionGetForeColor(Obj::Object region, uint32_t& color) {
    color = RegionPrivate(region)->foreColor;
}

void GraphRegionSetBackColor(Obj::Object region, uint32_t color) {
    RegionPrivate(region)->backColor = color < NumColors ? color : Black;
}

void GraphRegionGetBackColor(Obj::Object region, uint32_t& color) {
    color = RegionPrivate(region)->backColor;
}

void GraphRegionAddAttributesSet(Obj::Object region, uint8_t attrs) {
    RegionPrivate(region)->attrs |= attrs;
}

// The complement is computed as an int, and the cast brings the mask back to eight bits: removing
// 4 from 5 leaves 1.
void GraphRegionRemAttributesSet(Obj::Object region, uint8_t attrs) {
    RegionPrivate(region)->attrs &= static_cast<uint8_t>(~attrs);
}

void GraphRegionGetAttributesSet(Obj::Object region, uint8_t& attrs) {
    attrs = RegionPrivate(region)->attrs;
}

// The position counts from the region's lower-left corner and is not compared with the region's
// size. An invalid colour is drawn white, through GraphRegionSetForeColor.
void GraphRegionSetPixel(Obj::Object region, int32_t x, int32_t y, uint32_t color) {
    VPset(region);
    const uint32_t old = SwapForeColor(region, color);
    ChkWrtFgColor(region);
    RegionPrivate(region)->rastPort->WritePixel(RgnCoordToAmgX(region, x),
                                                RgnCoordToAmgY(region, y));
    GraphRegionOps::SetForeColor(region, old);
}

// Delivers a platform pen, not a colour index. ReadPixel answers with a negative value for a
// position outside the raster, which is reported as 0, the same as pen 0.
void GraphRegionGetPixel(Obj::Object region, int32_t x, int32_t y, int32_t& pen) {
    VPset(region);
    const int value = RegionPrivate(region)->rastPort->ReadPixel(RgnCoordToAmgX(region, x),
                                                                 RgnCoordToAmgY(region, y));
    pen = value < 0 ? 0 : value;
}

void GraphRegionSetRect(Obj::Object region, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t color) {
    VPset(region);
    const uint32_t old = SwapForeColor(region, color);
    ChkWrtFgColor(region);
    int32_t ax0 = RgnCoordToAmgX(region, x0), ax1 = RgnCoordToAmgX(region, x1);
    int32_t ay0 = RgnCoordToAmgY(region, y0), ay1 = RgnCoordToAmgY(region, y1);
    // RectFill needs the smaller coordinate first. The vertical flip reverses even ordered rows:
    // with yMax = 199 and a region at row 0, rows 0 to 9 arrive as 199 and 190. Swapping also lets
    // callers give the corners in either order.
    if (ax0 > ax1) std::swap(ax0, ax1);
    if (ay0 > ay1) std::swap(ay0, ay1);
    RegionPrivate(region)->rastPort->RectFill(ax0, ay0, ax1, ay1);
    GraphRegionOps::SetForeColor(region, old);
}

// The default source of the raster port, reached from VPset; a deleted screen fails the assertion
// in LiveScreen.
platform::RasterPort* AccessHandleRegion(Obj::Object region) {
    return ScreenOps::AccessHandle(LiveScreen(RegionPrivate(region)));
}

} // namespace SimpleGraphics
