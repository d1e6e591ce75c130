#pragma once
// Graph regions: rectangles of a screen with their own colours, attributes and border,
// the base of every drawable class. A region maps its own coordinates (lower-left origin,
// y upwards) to screen coordinates and those to platform positions. The module also holds
// the library's nine-colour table and the pen cache that avoids setting a platform pen
// that already holds the wanted colour.

#include "graphics/Obj.h"
#include "platform/ColorMap.h"
#include "platform/RasterPort.h"
#include "platform/Window.h"

#include <cstdint>
#include <span>

namespace SimpleGraphics {

using RefreshProc = void (*)(Obj::Object region);

// Attribute bits.
constexpr uint8_t AttrFrame = 1; // The refresh draws a border in colour 0.
constexpr uint8_t AttrClear = 4; // The refresh first clears the region.

struct GraphRegionPriv {
    Obj::Object screen;
    bool changed;   // Set by construction and resize; plots then recompute their scale.
    int32_t x0, x1; // First and last column, screen coordinates.
    int32_t y0, y1; // First and last row, screen coordinates (y upwards).
    uint32_t backColor;
    uint32_t foreColor;
    platform::RasterPort* rastPort; // Refreshed by VPset before every drawing operation.
    uint8_t attrs;
    RefreshProc refreshProc;
};

struct GraphRegionRecord {
    Obj::Root root;
    Obj::LevelSignature level;
};

// The colour table: nine colour indices, each a platform pen.
constexpr uint32_t NumColors = 9;
enum ColorIndex : uint32_t {
    Black = 0,
    White = 1,
    BlueColor = 2,
    GreenColor = 3,
    CyanColor = 4,
    RedColor = 5,
    MagentaColor = 6,
    DarkYellowColor = 7,
    YellowColor = 8,
};
// Fills the table from the window's colour map when it is not filled yet; `colorMap`
// receives the map it was filled from.
void FillPCColorTable(platform::Window* window, platform::ColorMap*& colorMap);
// Gives the pens back to the map they came from and marks the table unfilled.
void ReleasePCColorTable(platform::ColorMap* colorMap);
// The platform pen of a colour index (0 .. 8) once the table is filled.
int32_t PCColor(uint32_t index);
bool PCColorTableFilled();
// Module end of the region part: releases the colour table.
void TermRegions();

Obj::ObjClass* GraphRegionClass();
void RegisterGraphRegionClass();

Obj::Object GraphRegionNew(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t attrs,
                           Obj::Object screen);
void GraphRegionConstruct(Obj::Object region, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          uint8_t attrs, Obj::Object screen);
void GraphRegionDelete(Obj::Object& region);
void GraphRegionDestruct(Obj::Object region);

// The region's private block (checked: the object must contain a GraphRegion level).
GraphRegionPriv* RegionPrivate(Obj::Object region);

void GetScreen(Obj::Object region, Obj::Object& screen);
void VPset(Obj::Object region);
void SetCustomRefreshProc(Obj::Object region, RefreshProc proc);
void GetCustomRefreshProc(Obj::Object region, RefreshProc& proc);
void ClrCustomRefreshProc(Obj::Object region);
void SetClipping(Obj::Object region, bool flag);
void Subdivide(Obj::Object region, Obj::Object& part, int32_t a, int32_t b, int32_t c);
void NullRefresh(Obj::Object region);

// Coordinate conversions. Results are kept within +-CoordLimit, far beyond any raster,
// so that no sum overflows; positions that far out are off every bitmap anyway.
constexpr int64_t CoordLimit = int64_t{1} << 30;
int32_t ClampCoord(int64_t v);
int32_t AmgCoordToScrX(Obj::Object region, int32_t x);
int32_t AmgCoordToScrY(Obj::Object region, int32_t y);
int32_t ScrCoordToAmgX(Obj::Object region, int32_t x);
int32_t ScrCoordToAmgY(Obj::Object region, int32_t y);
int32_t RgnCoordToAmgX(Obj::Object region, int32_t x);
int32_t RgnCoordToAmgY(Obj::Object region, int32_t y);

// Pen cache: make the raster port's pens match the region's colours.
void ChkWrtFgColor(Obj::Object region);
void ChkWrtBgColor(Obj::Object region);

// Implementations of the operations (call them through GraphRegionOps).
void GraphRegionIsA(Obj::Object region, std::span<char> buffer);
void GraphRegionRefresh(Obj::Object region);
void GraphRegionClear(Obj::Object region);
void GraphRegionResize(Obj::Object region, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void GraphRegionGetsize(Obj::Object region, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
void GraphRegionSetForeColor(Obj::Object region, uint32_t color);
void GraphRegionGetForeColor(Obj::Object region, uint32_t& color);
void GraphRegionSetBackColor(Obj::Object region, uint32_t color);
void GraphRegionGetBackColor(Obj::Object region, uint32_t& color);
void GraphRegionAddAttributesSet(Obj::Object region, uint8_t attrs);
void GraphRegionRemAttributesSet(Obj::Object region, uint8_t attrs);
void GraphRegionGetAttributesSet(Obj::Object region, uint8_t& attrs);
void GraphRegionSetPixel(Obj::Object region, int32_t x, int32_t y, uint32_t color);
void GraphRegionGetPixel(Obj::Object region, int32_t x, int32_t y, int32_t& pen);
void GraphRegionSetRect(Obj::Object region, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t color);
platform::RasterPort* AccessHandleRegion(Obj::Object region);

// The operations of "GraphRegion", in table order.
namespace GraphRegionOps {
inline constexpr Obj::Op<void(std::span<char>)> IsA{0};
inline constexpr Obj::Op<void()> Refresh{1};
inline constexpr Obj::Op<void()> Clear{2};
inline constexpr Obj::Op<void(int32_t, int32_t, int32_t, int32_t)> Resize{3};
inline constexpr Obj::Op<void(int32_t&, int32_t&, int32_t&, int32_t&)> GetSize{4};
inline constexpr Obj::Op<void(uint32_t)> SetForeColor{5};
inline constexpr Obj::Op<void(uint32_t&)> GetForeColor{6};
inline constexpr Obj::Op<void(uint32_t)> SetBackColor{7};
inline constexpr Obj::Op<void(uint32_t&)> GetBackColor{8};
inline constexpr Obj::Op<void(uint8_t)> AddAttributesSet{9};
inline constexpr Obj::Op<void(uint8_t)> RemAttributesSet{10};
inline constexpr Obj::Op<void(uint8_t&)> GetAttributesSet{11};
inline constexpr Obj::Op<void(int32_t, int32_t, uint32_t)> SetPixel{12};
inline constexpr Obj::Op<void(int32_t, int32_t, int32_t&)> GetPixel{13};
inline constexpr Obj::Op<void(int32_t, int32_t, int32_t, int32_t, uint32_t)> SetRect{14};
inline constexpr Obj::Op<platform::RasterPort*()> AccessHandle{15};
constexpr int32_t Count = 16;
} // namespace GraphRegionOps

} // namespace SimpleGraphics
