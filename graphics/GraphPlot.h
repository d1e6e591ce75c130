#pragma once
// Graph plots: regions with a world coordinate system. Every drawing operation takes
// world coordinates (32-bit floats) and maps them to the region's pixels, world y
// growing upwards. Data series come from GraphPlotIterator objects; the library defines
// only the iterator's interface, and programs register their own iterator classes
// derived from "GraphPlotIterator" that fill its IterReset and IterNext slots.

#include "graphics/GraphRegion.h"
#include "graphics/Obj.h"

#include <cstdint>
#include <span>

namespace SimpleGraphics {

struct GraphPlotPriv {
    Obj::Object iterator; // The iterator last passed to a data operation.
    float wxMin, wxMax;
    float wyMin, wyMax;
    float xOrg, yOrg;     // World origin = (wxMin, wyMin).
    float xScale, yScale; // Pixels per world unit.
    uint8_t drawMode;     // 0 .. 4.
    uint8_t lineStyle;    // 0 .. 3.
};

struct GraphPlotRecord {
    GraphRegionRecord region;
    Obj::LevelSignature level;
};

struct GraphPlotIteratorRecord {
    Obj::Root root;
    Obj::LevelSignature level;
};

// Line patterns of the styles 0 .. 3, most significant bit first.
constexpr uint16_t LinePatterns[4] = {0xFFFF, 0xFF00, 0xF0F0, 0xFF3C};

Obj::ObjClass* GraphPlotClass();
Obj::ObjClass* GraphPlotIteratorClass();
void RegisterGraphPlotIteratorClass();
void RegisterGraphPlotClass();

Obj::Object GraphPlotNew(Obj::Object screen, float xMin, float yMin, float xMax, float yMax);
void GraphPlotConstruct(Obj::Object plot, Obj::Object screen, float xMin, float yMin, float xMax,
                        float yMax);
void GraphPlotDelete(Obj::Object& plot);
void GraphPlotDestruct(Obj::Object plot);

// The plot's private block (checked: the object must contain a GraphPlot level).
GraphPlotPriv* PlotPrivate(Obj::Object plot);

// World to region, to platform, and back.
int32_t TransX(Obj::Object plot, float wx);
int32_t TransY(Obj::Object plot, float wy);
int32_t AmgTransX(Obj::Object plot, float wx);
int32_t AmgTransY(Obj::Object plot, float wy);
float invTransX(Obj::Object plot, int32_t px);
float invTransY(Obj::Object plot, int32_t py);
void GetMillimeter(Obj::Object plot, float& x, float& y);

// The area-fill work buffer and temporary raster that filled ellipses attach to a raster
// port (allocated once per port, the raster growing when a larger region needs it). The
// port owns them and frees them with itself.
void CheckAreaInfo(platform::RasterPort& rp);
void CheckTmpRas(platform::RasterPort& rp, int32_t width, int32_t height);
// Detaches and frees them at once, for a port that lives on.
void ReleaseAreaFill(platform::RasterPort* rp);
// How many raster ports hold area-fill work now (for tests and diagnostics).
int32_t LiveFillWorkCount();
// Module end.
void TermPlots();

Obj::Object GraphPlotIteratorNew();
void GraphPlotIteratorConstruct(Obj::Object iterator);
void GraphPlotIteratorDelete(Obj::Object& iterator);
void GraphPlotIteratorDestruct(Obj::Object iterator);

// Implementations of the operations (call them through GraphPlotOps).
void GraphPlotIsA(Obj::Object plot, std::span<char> buffer);
void GraphPlotResize(Obj::Object plot, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void GraphPlotSetScale(Obj::Object plot, float xMin, float yMin, float xMax, float yMax);
void GraphPlotGetScale(Obj::Object plot, float& xMin, float& yMin, float& xMax, float& yMax);
void GraphPlotSetDrwMode(Obj::Object plot, uint8_t mode);
void GraphPlotGetDrwMode(Obj::Object plot, uint8_t& mode);
void GraphPlotSetLineStyle(Obj::Object plot, uint8_t style);
void GraphPlotGetLineStyle(Obj::Object plot, uint8_t& style);
void GraphPlotLine(Obj::Object plot, float x0, float y0, float x1, float y1);
void GraphPlotBox(Obj::Object plot, bool fill, float x0, float y0, float x1, float y1);
void GraphPlotEllipse(Obj::Object plot, bool fill, float cx, float cy, float rx, float ry);
void GraphPlotMark(Obj::Object plot, uint8_t type, float x, float y);
void GraphPlotPlotData(Obj::Object plot, Obj::Object iterator);
void GraphPlotMarkData(Obj::Object plot, Obj::Object iterator);
void GraphPlotIteratorIsA(Obj::Object iterator, std::span<char> buffer);

// The operations of "GraphPlot": the sixteen of GraphRegion, then twelve of its own.
namespace GraphPlotOps {
using GraphRegionOps::AccessHandle;
using GraphRegionOps::AddAttributesSet;
using GraphRegionOps::Clear;
using GraphRegionOps::GetAttributesSet;
using GraphRegionOps::GetBackColor;
using GraphRegionOps::GetForeColor;
using GraphRegionOps::GetPixel;
using GraphRegionOps::GetSize;
using GraphRegionOps::IsA;
using GraphRegionOps::Refresh;
using GraphRegionOps::RemAttributesSet;
using GraphRegionOps::Resize;
using GraphRegionOps::SetBackColor;
using GraphRegionOps::SetForeColor;
using GraphRegionOps::SetPixel;
using GraphRegionOps::SetRect;
inline constexpr Obj::Op<void(float, float, float, float)> SetScale{16};
inline constexpr Obj::Op<void(float&, float&, float&, float&)> GetScale{17};
inline constexpr Obj::Op<void(uint8_t)> SetDrwMode{18};
inline constexpr Obj::Op<void(uint8_t&)> GetDrwMode{19};
inline constexpr Obj::Op<void(uint8_t)> SetLineStyle{20};
inline constexpr Obj::Op<void(uint8_t&)> GetLineStyle{21};
inline constexpr Obj::Op<void(float, float, float, float)> Line{22};
inline constexpr Obj::Op<void(bool, float, float, float, float)> Box{23};
inline constexpr Obj::Op<void(bool, float, float, float, float)> Ellipse{24};
inline constexpr Obj::Op<void(uint8_t, float, float)> Mark{25};
inline constexpr Obj::Op<void(Obj::Object)> PlotData{26};
inline constexpr Obj::Op<void(Obj::Object)> MarkData{27};
constexpr int32_t Count = 28;
} // namespace GraphPlotOps

// The operations of "GraphPlotIterator"; a derived class fills IterReset and IterNext.
namespace GraphPlotIteratorOps {
inline constexpr Obj::Op<void(std::span<char>)> IsA{0};
inline constexpr Obj::Op<void()> IterReset{1};
inline constexpr Obj::Op<bool(float&, float&)> IterNext{2};
constexpr int32_t Count = 3;
} // namespace GraphPlotIteratorOps

} // namespace SimpleGraphics
