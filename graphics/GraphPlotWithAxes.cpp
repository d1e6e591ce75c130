/*
 * Extends a plot with a list of axes that it owns, creates, lays out, draws and deletes. The full
 * rectangle is divided between the data area and the axis strips: GetSize reports the union of
 * them, and Resize splits such a rectangle up again, so adding an axis means reading the size,
 * appending the axis and resizing. Overrides call the GraphPlot or GraphRegion implementation for
 * the plot's own part and then walk a copy of the axis list. The class must be registered before
 * an object is made, and GraphPlot before this class.
 */
#include "graphics/GraphPlotWithAxes.h"

#include "graphics/GraphRegion.h"
#include "support/Assertions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace SimpleGraphics {

namespace {

Obj::ObjClass* gpwaClass = nullptr;

// Axes are kept in the order they were added: every item orders before a new one, and
// only the same object is equal.
int32_t CompareAxis(const void* item, const void* key) {
    // Title and direction play no part, so several axes of one direction can be in the list.
    return item == key ? 0 : -1;
}

// The plot's axes in list order. Callers work on this copy, so that an operation on an
// axis never disturbs a walk over the list.
std::vector<Obj::Object> Axes(Obj::Object plot) {
    const ListV2Processor::ListItems<Obj::Object> items(PlotWithAxesPrivate(plot)->axes);
    return std::vector<Obj::Object>(items.begin(), items.end());
}

// Returns the live block, not a copy; a caller that resizes the region while it still needs the
// old corners has to copy the result.
const GraphRegionPriv& Corners(Obj::Object region) {
    return *RegionPrivate(region);
}

} // namespace

Obj::ObjClass* GraphPlotWithAxesClass() {
    return gpwaClass;
}

void RegisterGraphPlotWithAxesClass() {
    gpwaClass = Obj::Register("GraphPlotWithAxes", GraphPlotWithAxesOps::Count,
                              sizeof(GraphPlotWithAxesRecord), sizeof(GraphPlotWithAxesPriv),
                              GraphPlotClass());
    using namespace GraphPlotWithAxesOps;
    IsA.Register(gpwaClass, &GraphPlotWithAxesIsA);
    Resize.Register(gpwaClass, &GPWAResize);
    GetSize.Register(gpwaClass, &GPWAGetsize);
    SetBackColor.Register(gpwaClass, &GPWASetBackColor);
    SetScale.Register(gpwaClass, &GPWASetScale);
    PlotAxes.Register(gpwaClass, &GPWAPlotAxes);
    PlotAxis.Register(gpwaClass, &GPWAPlotAxis);
    AddGraphAxis.Register(gpwaClass, &GPWAAddGraphAxis);
    SetGraphAxis.Register(gpwaClass, &GPWASetGraphAxis);
}

GraphPlotWithAxesPriv* PlotWithAxesPrivate(Obj::Object plot) {
    return Obj::Private<GraphPlotWithAxesPriv>(plot, gpwaClass);
}

// The result is the total, not the number copied: with three axes and room for two, two are
// written and 3 is returned. An empty span just asks for the count.
size_t GetAxes(Obj::Object plot, std::span<Obj::Object> axes) {
    const std::vector<Obj::Object> all = Axes(plot);
    const size_t n = std::min(all.size(), axes.size());
    std::copy_n(all.begin(), n, axes.begin());
    return all.size();
}

Obj::Object GraphPlotWithAxesNew(Obj::Object screen, float xMin, float yMin, float xMax,
                                 float yMax) {
    return Obj::NewObject(gpwaClass, [&](Obj::Object p) {
        GraphPlotWithAxesConstruct(p, screen, xMin, yMin, xMax, yMax);
    });
}

void GraphPlotWithAxesConstruct(Obj::Object plot, Obj::Object screen, float xMin, float yMin,
                                float xMax, float yMax) {
    GraphPlotConstruct(plot, screen, xMin, yMin, xMax, yMax);
    // This block belongs to the axes level alone and is released with std::free in
    // GraphPlotWithAxesDestruct.
    auto* p = static_cast<GraphPlotWithAxesPriv*>(Obj::Runtime(plot, gpwaClass));
    p->axes = ListV2Processor::NilList();
    ListV2Processor::ListCreate(p->axes, &CompareAxis, false);
}

void GraphPlotWithAxesDelete(Obj::Object& plot) {
    if (plot == nullptr) return;
    GraphPlotWithAxesDestruct(plot);
    Obj::FreeObject(plot);
}

// Takes the levels down in reverse order of construction: the axes and their list go first, while
// the plot they were created for still exists, and the GraphPlot part goes last.
void GraphPlotWithAxesDestruct(Obj::Object plot) {
    GraphPlotWithAxesPriv* p = PlotWithAxesPrivate(plot);
    for (Obj::Object axis : Axes(plot)) GraphAxisDelete(axis);
    ListV2Processor::ListDestroy(p->axes, false, 0);
    std::free(p);
    reinterpret_cast<GraphPlotWithAxesRecord*>(plot)->level.priv = nullptr;
    GraphPlotDestruct(plot);
}

void GraphPlotWithAxesIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("GraphPlotWithAxes", buffer);
}

// Lays out from the full rectangle. With corners 0,0 to 100,100, a horizontal axis added first
// takes rows 0 to 9 and leaves the data area rows 10 to 100; a vertical one added next takes
// columns 0 to 9 and leaves columns 10 to 100. The last loop then moves the horizontal axis from
// columns 0 to 100 to columns 10 to 100, under the final data area.
void GPWAResize(Obj::Object plot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Both implementations are fetched from their base classes; calling Resize on the plot through
    // the table would enter this function again.
    const auto plotResize = GraphPlotOps::Resize.Get(GraphPlotClass());
    const auto regionResize = GraphRegionOps::Resize.Get(GraphRegionClass());
    plotResize(plot, x0, y0, x1, y1);
    const std::vector<Obj::Object> axes = Axes(plot);
    // Each axis carves its strip out of what the data area has left (sums in 64 bits,
    // held within the coordinate limit).
    for (Obj::Object axis : axes) {
        // A copy, because resizing the plot changes its corners before the axis strip is computed
        // from the old ones.
        const GraphRegionPriv d = Corners(plot);
        if (GetDirection(axis) == 0) {
            const int64_t s = (int64_t{d.y1} - d.y0) / 10;
            regionResize(plot, d.x0, ClampCoord(d.y0 + s), d.x1, d.y1);
            GraphRegionOps::Resize(axis, d.x0, d.y0, d.x1, ClampCoord(d.y0 + s - 1));
        } else {
            const int64_t s = (int64_t{d.x1} - d.x0) / 10;
            regionResize(plot, ClampCoord(d.x0 + s), d.y0, d.x1, d.y1);
            GraphRegionOps::Resize(axis, d.x0, d.y0, ClampCoord(d.x0 + s - 1), d.y1);
        }
    }
    // The data area's scale for its final size.
    const GraphRegionPriv d = Corners(plot);
    // The first plotResize saw the full rectangle, and the calls since then went to the region
    // level only.
    plotResize(plot, d.x0, d.y0, d.x1, d.y1);
    // Every axis lines up with the final data area.
    for (Obj::Object axis : axes) {
        const GraphRegionPriv a = Corners(axis);
        if (GetDirection(axis) == 0) {
            regionResize(axis, d.x0, a.y0, d.x1, ClampCoord(int64_t{d.y0} - 1));
        } else {
            regionResize(axis, a.x0, d.y0, ClampCoord(int64_t{d.x0} - 1), d.y1);
        }
        GASetScale(axis, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The smallest rectangle around the data area and the axes: a data area from 10,10 to 100,100 with
// strips starting at 0 gives 0,0 to 100,100. Without axes it is the data area itself.
void GPWAGetsize(Obj::Object plot, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    GraphRegionGetsize(plot, x0, y0, x1, y1);
    for (Obj::Object axis : Axes(plot)) {
        const GraphRegionPriv& a = Corners(axis);
        x0 = std::min(x0, a.x0);
        y0 = std::min(y0, a.y0);
        x1 = std::max(x1, a.x1);
        y1 = std::max(y1, a.y1);
    }
}

void GPWASetBackColor(Obj::Object plot, uint32_t color) {
    GraphRegionOps::SetBackColor.Get(GraphRegionClass())(plot, color);
    for (Obj::Object axis : Axes(plot)) GraphRegionOps::SetBackColor(axis, color);
}

// The plot takes its new scale before the axes are called; the four zeros give an axis no range of
// its own.
void GPWASetScale(Obj::Object plot, float xMin, float yMin, float xMax, float yMax) {
    GraphPlotOps::SetScale.Get(GraphPlotClass())(plot, xMin, yMin, xMax, yMax);
    ListV2Processor::ListHandle list = PlotWithAxesPrivate(plot)->axes;
    // The walk below leaves the list's read position as it found it.
    ListV2Processor::ListRec* const current = list->current;
    for (Obj::Object axis : Axes(plot)) GASetScale(axis, 0.0f, 0.0f, 0.0f, 0.0f);
    Assertions::Assert(list == PlotWithAxesPrivate(plot)->axes,
                       "GPWASetScale restore axeslist FAIL #1");
    Assertions::Assert(list->current == current, "GPWASetScale restore axeslist FAIL #2");
}

void GPWAPlotAxes(Obj::Object plot) {
    for (Obj::Object axis : Axes(plot)) GraphRegionOps::Refresh(axis);
}

// Draws every axis of the direction, unlike GPWASetGraphAxis, which stops at the first. Without a
// match nothing is drawn.
void GPWAPlotAxis(Obj::Object plot, uint8_t direction) {
    for (Obj::Object axis : Axes(plot)) {
        if (GetDirection(axis) == direction) GraphRegionOps::Refresh(axis);
    }
}

void GPWAAddGraphAxis(Obj::Object plot, uint8_t direction, std::string_view title,
                      AxisLabeler labeler, float factor, float minorInc, float majorInc) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Read before the new axis joins the list, so that its initial corners cannot widen the
    // rectangle handed to Resize below.
    GraphRegionOps::GetSize(plot, x0, y0, x1, y1);
    Obj::Object axis = GraphAxisNew(plot, direction, title, factor);
    Configure(axis, factor, minorInc, majorInc);
    SetLabeler(axis, labeler);
    ListV2Processor::ListHandle list = PlotWithAxesPrivate(plot)->axes;
    ListV2Processor::ListSetWriteMode(list);
    ListV2Processor::ListAddition(list, axis);
    if (!ListV2Processor::ListOpDone(list)) {
        // The list did not take the axis, so the plot's destructor would never reach it; it is
        // deleted here.
        GraphAxisDelete(axis);
        Assertions::Fail("AddGraphAxis: ListAddition FAIL");
    }
    // Starting from the full rectangle makes all strips be computed afresh, instead of cutting the
    // new one from an already reduced area.
    GraphRegionOps::Resize(plot, x0, y0, x1, y1);
}

// Changes the first axis of the direction in the order of adding; later ones keep their settings,
// and without a match the call does nothing. It neither resizes nor refreshes by itself.
void GPWASetGraphAxis(Obj::Object plot, uint8_t direction, std::string_view title,
                      AxisLabeler labeler, float factor, float minorInc, float majorInc) {
    for (Obj::Object axis : Axes(plot)) {
        if (GetDirection(axis) != direction) continue;
        Configure(axis, factor, minorInc, majorInc);
        SetTitle(axis, title);
        SetLabeler(axis, labeler);
        return;
    }
}

} // namespace SimpleGraphics
