#pragma once
// Plots with axes: a GraphPlot that carries any number of GraphAxis objects. Each added
// axis takes a tenth of the current area for its strip (a horizontal axis the lowest
// rows, a vertical axis the leftmost columns); the layout is recomputed on every resize
// and every added axis. Axes are drawn only on request (PlotAxes, PlotAxis).

#include "graphics/GraphAxis.h"
#include "graphics/GraphPlot.h"
#include "graphics/Obj.h"
#include "support/ListV2Processor.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace SimpleGraphics {

struct GraphPlotWithAxesPriv {
    ListV2Processor::ListHandle axes; // In the order they were added.
};

struct GraphPlotWithAxesRecord {
    GraphPlotRecord plot;
    Obj::LevelSignature level;
};

Obj::ObjClass* GraphPlotWithAxesClass();
void RegisterGraphPlotWithAxesClass();

Obj::Object GraphPlotWithAxesNew(Obj::Object screen, float xMin, float yMin, float xMax,
                                 float yMax);
void GraphPlotWithAxesConstruct(Obj::Object plot, Obj::Object screen, float xMin, float yMin,
                                float xMax, float yMax);
void GraphPlotWithAxesDelete(Obj::Object& plot);
void GraphPlotWithAxesDestruct(Obj::Object plot);

// The plot's private block (checked).
GraphPlotWithAxesPriv* PlotWithAxesPrivate(Obj::Object plot);
// The plot's axes in the order they were added (n = how many; at most `axes.size()` written).
size_t GetAxes(Obj::Object plot, std::span<Obj::Object> axes);

// Implementations of the operations (call them through GraphPlotWithAxesOps).
void GraphPlotWithAxesIsA(Obj::Object plot, std::span<char> buffer);
void GPWAResize(Obj::Object plot, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void GPWAGetsize(Obj::Object plot, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
void GPWASetBackColor(Obj::Object plot, uint32_t color);
void GPWASetScale(Obj::Object plot, float xMin, float yMin, float xMax, float yMax);
void GPWAPlotAxes(Obj::Object plot);
void GPWAPlotAxis(Obj::Object plot, uint8_t direction);
void GPWAAddGraphAxis(Obj::Object plot, uint8_t direction, std::string_view title,
                      AxisLabeler labeler, float factor, float minorInc, float majorInc);
void GPWASetGraphAxis(Obj::Object plot, uint8_t direction, std::string_view title,
                      AxisLabeler labeler, float factor, float minorInc, float majorInc);

// The operations of "GraphPlotWithAxes": those of GraphPlot, then four of its own.
namespace GraphPlotWithAxesOps {
using namespace GraphPlotOps;
inline constexpr Obj::Op<void()> PlotAxes{28};
inline constexpr Obj::Op<void(uint8_t)> PlotAxis{29};
inline constexpr Obj::Op<void(uint8_t, std::string_view, AxisLabeler, float, float, float)>
    AddGraphAxis{30};
inline constexpr Obj::Op<void(uint8_t, std::string_view, AxisLabeler, float, float, float)>
    SetGraphAxis{31};
constexpr int32_t Count = 32;
} // namespace GraphPlotWithAxesOps

} // namespace SimpleGraphics
