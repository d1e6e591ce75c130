/*
 * Draws lines, boxes, ellipses, marks and data series, given in world coordinates, on the raster
 * port of a region. Set-scale keeps the world box, its origin and the pixels per world unit in the
 * plot's private block; the Trans functions apply these to get region pixels, and the AmgTrans
 * functions turn those into platform coordinates. Drawing starts by selecting the port and
 * recomputing the scale if the region was flagged as changed, so conversions must come after that
 * step. Where one operation uses another it goes through the GraphPlotOps slots, so a derived
 * class's replacement takes part. Filled ellipses also need work memory, which is created on
 * demand and belongs to the port, not to the plot. The classes must be registered before objects
 * of them are made.
 */
#include "graphics/GraphPlot.h"

#include "graphics/Drawing.h"
#include "graphics/Screen.h"
#include "support/Assertions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace SimpleGraphics {

// The block is released with std::free, which runs no destructor, so no member may need one.
static_assert(std::is_trivially_copyable_v<GraphPlotPriv>);

namespace {

// Set by the register functions and cleared by TermPlots. PlotPrivate checks objects against
// plotClass, so nothing here works on a plot before registration.
Obj::ObjClass* plotClass = nullptr;
Obj::ObjClass* iteratorClass = nullptr;

constexpr int AreaVertices = 64;
// Five bytes of work space for each vertex: 64 * 5 = 320 bytes.
constexpr int AreaBufferBytes = AreaVertices * 5;

// Changed only by the constructor and destructor of FillWork; with copying deleted, each increment
// has exactly one matching decrement.
int32_t liveFillWork = 0;

// What filled ellipses attach to one raster port; the port owns it, so it goes with the
// port.
struct FillWork : platform::PortAttachment {
    FillWork() { ++liveFillWork; }
    ~FillWork() override { --liveFillWork; }
    FillWork(const FillWork&) = delete;
    FillWork& operator=(const FillWork&) = delete;

    // The port holds plain pointers to areaInfo and tmpRas, and these in turn refer to the two
    // buffers, so all four must live as long as the port uses them.
    std::unique_ptr<platform::AreaInfo> areaInfo;
    std::unique_ptr<uint8_t[]> areaBuffer;
    std::unique_ptr<platform::TmpRas> tmpRas;
    std::unique_ptr<uint8_t[]> tmpBuffer;
};

FillWork* AttachedWork(const platform::RasterPort& rp) {
    // Null both for a port without an attachment and for one whose attachment is of another type;
    // WorkOf tells the two apart.
    return dynamic_cast<FillWork*>(rp.Attachment());
}

// The port's fill work, attached at the first use.
FillWork& WorkOf(platform::RasterPort& rp) {
    if (FillWork* work = AttachedWork(rp)) return *work;
    // A port has a single attachment slot. Setting ours over another type would displace an object
    // that someone else relies on.
    Assertions::Assert(rp.Attachment() == nullptr, "RastPort has a foreign attachment");
    auto work = std::unique_ptr<FillWork>(new (std::nothrow) FillWork);
    Assertions::Assert(work != nullptr, "NIL fill work alloc?");
    // The reference is taken before the move. Only ownership passes to the port, the heap object
    // stays where it is, so the reference remains valid.
    FillWork& attached = *work;
    rp.SetAttachment(std::move(work));
    return attached;
}

// Modes 2 and 3 draw alike, and mode 0 as well as any value above 4 gives Jam2.
constexpr platform::DrawMode PlatformMode(uint8_t mode) {
    switch (mode) {
    case 1: return platform::DrawMode::InverseVideo;
    case 2:
    case 3: return platform::DrawMode::Jam1;
    case 4: return platform::DrawMode::Complement;
    default: return platform::DrawMode::Jam2;
    }
}

// Rounds halves away from zero. Values beyond the coordinate limit (and NaN) are held
// at the limit, so that the conversion to an integer is always defined.
int32_t Round(float v) {
    const float limit = static_cast<float>(CoordLimit);
    // The negated comparisons are deliberate: NaN fails every comparison, so it enters this first
    // branch and becomes -CoordLimit. Written as v <= -limit, NaN would get through to lround. In
    // range, 2.5 gives 3 and -2.5 gives -3.
    if (!(v > -limit)) return static_cast<int32_t>(-CoordLimit);
    if (!(v < limit)) return static_cast<int32_t>(CoordLimit);
    return static_cast<int32_t>(std::lround(v));
}

// Every drawing operation starts here: the current raster port, and the scale again when
// the region changed size since it was computed.
void ScaleRefresh(Obj::Object plot) {
    VPset(plot);
    if (RegionPrivate(plot)->changed) {
        const GraphPlotPriv* p = PlotPrivate(plot);
        // The stored world box is applied again to the new pixel size. GraphPlotSetScale also
        // clears the changed flag, so the next drawing call skips this step.
        GraphPlotOps::SetScale(plot, p->wxMin, p->wyMin, p->wxMax, p->wyMax);
    }
}

platform::RasterPort& Port(Obj::Object plot) {
    return *RegionPrivate(plot)->rastPort;
}

} // namespace

void CheckAreaInfo(platform::RasterPort& rp) {
    // An area info already on the port is used as it is, whoever set it, so the allocation happens
    // once per port.
    if (rp.GetAreaInfo() != nullptr) return;
    FillWork& work = WorkOf(rp);
    work.areaInfo.reset(new (std::nothrow) platform::AreaInfo{});
    Assertions::Assert(work.areaInfo != nullptr, "NIL AreaInfo alloc?");
    work.areaBuffer.reset(new (std::nothrow) uint8_t[AreaBufferBytes]());
    Assertions::Assert(work.areaBuffer != nullptr, "NIL areabuffer alloc?");
    platform::InitArea(*work.areaInfo, work.areaBuffer.get(), AreaBufferBytes);
    rp.SetAreaInfo(work.areaInfo.get());
}

void CheckTmpRas(platform::RasterPort& rp, int32_t width, int32_t height) {
    // The width is rounded up to an even number and the size is one bit per pixel in whole bytes:
    // 5 by 3 pixels gives w = 6, 18 bits and (18 + 7) / 8 = 3 bytes. The 64-bit arithmetic keeps
    // the product from overflowing, and negative sizes count as 0.
    const int64_t w = (std::max<int64_t>(width, 0) + 1) / 2 * 2;
    const size_t size = static_cast<size_t>((w * std::max<int64_t>(height, 0) + 7) / 8);
    FillWork& work = WorkOf(rp);
    if (rp.GetTmpRas() == nullptr) {
        work.tmpRas.reset(new (std::nothrow) platform::TmpRas{});
        Assertions::Assert(work.tmpRas != nullptr, "NIL TmpRas alloc?");
    } else if (rp.GetTmpRas()->size >= size) {
        return; // A temporary raster never shrinks.
    }
    if (work.tmpRas == nullptr) {
        // A raster attached by someone else stays theirs; this port gets its own.
        work.tmpRas.reset(new (std::nothrow) platform::TmpRas{});
        Assertions::Assert(work.tmpRas != nullptr, "NIL TmpRas alloc?");
    }
    // Reached when the port has no raster or too small a one. The old buffer is freed here while
    // the TmpRas may still refer to it, so InitTmpRas must follow before anything is filled. At
    // least one byte is allocated even for an empty area.
    work.tmpBuffer.reset(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]());
    Assertions::Assert(work.tmpBuffer != nullptr, "NIL TmpRas alloc?");
    platform::InitTmpRas(*work.tmpRas, work.tmpBuffer.get(), size);
    rp.SetTmpRas(work.tmpRas.get());
}

void ReleaseAreaFill(platform::RasterPort* rp) {
    const FillWork* work = AttachedWork(*rp);
    if (work == nullptr) return;
    // The port's pointers are cleared before the attachment is dropped, since dropping it frees
    // what they point to. The comparisons leave an area info or raster set by someone else in
    // place. The port itself must not be null.
    if (rp->GetAreaInfo() == work->areaInfo.get()) rp->SetAreaInfo(nullptr);
    if (rp->GetTmpRas() == work->tmpRas.get()) rp->SetTmpRas(nullptr);
    rp->SetAttachment(nullptr);
}

int32_t LiveFillWorkCount() {
    return liveFillWork;
}

void TermPlots() {
    // Only the pointers are forgotten here; new objects need the classes to be registered again.
    plotClass = nullptr;
    iteratorClass = nullptr;
}

Obj::ObjClass* GraphPlotClass() {
    return plotClass;
}
Obj::ObjClass* GraphPlotIteratorClass() {
    return iteratorClass;
}

void RegisterGraphPlotIteratorClass() {
    // Only IsA is filled, so an object of this plain class supplies no data; PlotData and MarkData
    // need one whose class fills the other two slots.
    iteratorClass = Obj::Register("GraphPlotIterator", GraphPlotIteratorOps::Count,
                                  sizeof(GraphPlotIteratorRecord), 0, Obj::RootClass());
    GraphPlotIteratorOps::IsA.Register(iteratorClass, &GraphPlotIteratorIsA);
}

void RegisterGraphPlotClass() {
    // GraphRegion is the parent and must be registered first. IsA and Resize use slot numbers
    // shared with the region, so registering them here replaces the region's versions for plots.
    plotClass = Obj::Register("GraphPlot", GraphPlotOps::Count, sizeof(GraphPlotRecord),
                              sizeof(GraphPlotPriv), GraphRegionClass());
    using namespace GraphPlotOps;
    IsA.Register(plotClass, &GraphPlotIsA);
    Resize.Register(plotClass, &GraphPlotResize);
    SetScale.Register(plotClass, &GraphPlotSetScale);
    GetScale.Register(plotClass, &GraphPlotGetScale);
    SetDrwMode.Register(plotClass, &GraphPlotSetDrwMode);
    GetDrwMode.Register(plotClass, &GraphPlotGetDrwMode);
    SetLineStyle.Register(plotClass, &GraphPlotSetLineStyle);
    GetLineStyle.Register(plotClass, &GraphPlotGetLineStyle);
    Line.Register(plotClass, &GraphPlotLine);
    Box.Register(plotClass, &GraphPlotBox);
    Ellipse.Register(plotClass, &GraphPlotEllipse);
    Mark.Register(plotClass, &GraphPlotMark);
    PlotData.Register(plotClass, &GraphPlotPlotData);
    MarkData.Register(plotClass, &GraphPlotMarkData);
}

GraphPlotPriv* PlotPrivate(Obj::Object plot) {
    return Obj::Private<GraphPlotPriv>(plot, plotClass);
}

Obj::Object GraphPlotNew(Obj::Object screen, float xMin, float yMin, float xMax, float yMax) {
    return Obj::NewObject(
        plotClass, [&](Obj::Object p) { GraphPlotConstruct(p, screen, xMin, yMin, xMax, yMax); });
}

void GraphPlotConstruct(Obj::Object plot, Obj::Object screen, float xMin, float yMin, float xMax,
                        float yMax) {
    // The world box is checked before anything is built (set-scale checks it again).
    Assertions::Assert(xMin != xMax && yMin != yMax, "SetScale: max == min");
    // The region level comes first: the mode, style and scale calls below use its raster port and
    // its pixel bounds. Runtime then supplies the plot's private block, which those calls write
    // to.
    GraphRegionConstruct(plot, 0, 0, 0, 0, 0, screen);
    auto* p = static_cast<GraphPlotPriv*>(Obj::Runtime(plot, plotClass));
    // Each setting starts different from the wanted one, so that the operation really
    // applies it to the raster port.
    p->drawMode = 1;
    GraphPlotOps::SetDrwMode(plot, 0);
    p->lineStyle = 2;
    GraphPlotOps::SetLineStyle(plot, 0);
    p->iterator = nullptr;
    GraphPlotOps::SetScale(plot, xMin, yMin, xMax, yMax);
}

void GraphPlotDelete(Obj::Object& plot) {
    if (plot == nullptr) return;
    GraphPlotDestruct(plot);
    Obj::FreeObject(plot);
}

void GraphPlotDestruct(Obj::Object plot) {
    // The plot level is taken down before the region level, the reverse of construction. The
    // iterator is not freed, because the plot only refers to it and the caller keeps ownership.
    std::free(PlotPrivate(plot));
    reinterpret_cast<GraphPlotRecord*>(plot)->level.priv = nullptr;
    GraphRegionDestruct(plot);
}

int32_t TransX(Obj::Object plot, float wx) {
    const GraphPlotPriv* p = PlotPrivate(plot);
    // The result is relative to the region. With xOrg = 10 and xScale = 2, world 25 gives (25 -
    // 10) * 2 = 30.
    return Round((wx - p->xOrg) * p->xScale);
}

int32_t TransY(Obj::Object plot, float wy) {
    const GraphPlotPriv* p = PlotPrivate(plot);
    return Round((wy - p->yOrg) * p->yScale);
}

int32_t AmgTransX(Obj::Object plot, float wx) {
    return RgnCoordToAmgX(plot, TransX(plot, wx));
}
int32_t AmgTransY(Obj::Object plot, float wy) {
    return RgnCoordToAmgY(plot, TransY(plot, wy));
}

float invTransX(Obj::Object plot, int32_t px) {
    const GraphPlotPriv* p = PlotPrivate(plot);
    // Undoes TransX except for its rounding: with xOrg = 10 and xScale = 2, pixel 30 gives 30 / 2
    // + 10 = 25. The argument is a region pixel, not a platform coordinate.
    return static_cast<float>(px) / p->xScale + p->xOrg;
}

float invTransY(Obj::Object plot, int32_t py) {
    const GraphPlotPriv* p = PlotPrivate(plot);
    return static_cast<float>(py) / p->yScale + p->yOrg;
}

// Yields the world length of one millimetre along each axis. At 4 pixels per millimetre and 2
// pixels per world unit, x becomes 4 / 2 = 2. The scale must be current, so the callers here run
// ScaleRefresh first.
void GetMillimeter(Obj::Object plot, float& x, float& y) {
    const GraphPlotPriv* p = PlotPrivate(plot);
    Obj::Object screen = nullptr;
    GetScreen(plot, screen);
    Assertions::Assert(screen != nullptr, "GraphRegion: screen deleted");
    const ScreenFields& f = ScreenPublic(screen);
    x = f.pixPerMmX / p->xScale;
    y = f.pixPerMmY / p->yScale;
}

void GraphPlotIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("GraphPlot", buffer);
}

void GraphPlotResize(Obj::Object plot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The region's own version is fetched from its class and called directly; going through the
    // object's slot would lead back here without end. It sets the new bounds, from which the scale
    // is then recomputed through the slot, so that a derived class's SetScale runs too.
    GraphRegionOps::Resize.Get(GraphRegionClass())(plot, x0, y0, x1, y1);
    const GraphPlotPriv* p = PlotPrivate(plot);
    GraphPlotOps::SetScale(plot, p->wxMin, p->wyMin, p->wxMax, p->wyMax);
}

void GraphPlotSetScale(Obj::Object plot, float xMin, float yMin, float xMax, float yMax) {
    // Equal bounds would make the divisions below divide by zero. Reversed bounds are allowed and
    // give a negative factor, which mirrors the axis.
    Assertions::Assert(xMin != xMax && yMin != yMax, "SetScale: max == min");
    GraphPlotPriv* p = PlotPrivate(plot);
    GraphRegionPriv* r = RegionPrivate(plot);
    p->wxMin = xMin;
    p->wyMin = yMin;
    p->wxMax = xMax;
    p->wyMax = yMax;
    p->xOrg = xMin;
    p->yOrg = yMin;
    // The factor spans the distance between the first and last pixel, so xMax lands on the last
    // column: x0 = 10, x1 = 110 and a world range of 0 to 50 give 100 / 50 = 2, and world 50 maps
    // to region pixel 100. Subtracting in 64 bits avoids overflow.
    const float columns = static_cast<float>(int64_t{r->x1} - r->x0);
    const float rows = static_cast<float>(int64_t{r->y1} - r->y0);
    // A region without extent gets factor 1, so that invTransX and GetMillimeter do not divide by
    // zero.
    p->xScale = columns == 0.0f ? 1.0f : columns / (xMax - xMin);
    p->yScale = rows == 0.0f ? 1.0f : rows / (yMax - yMin);
    r->changed = false;
}

void GraphPlotGetScale(Obj::Object plot, float& xMin, float& yMin, float& xMax, float& yMax) {
    const GraphPlotPriv* p = PlotPrivate(plot);
    xMin = p->wxMin;
    yMin = p->wyMin;
    xMax = p->wxMax;
    yMax = p->wyMax;
}

void GraphPlotSetDrwMode(Obj::Object plot, uint8_t mode) {
    GraphPlotPriv* p = PlotPrivate(plot);
    // The stored mode doubles as the record of what was last sent to the port, so an unchanged
    // mode costs no port call. A mode above 4 is stored and reported as given but draws as mode 0
    // does.
    if (mode == p->drawMode) return;
    p->drawMode = mode;
    VPset(plot);
    Port(plot).SetDrMd(PlatformMode(mode));
}

void GraphPlotGetDrwMode(Obj::Object plot, uint8_t& mode) {
    mode = PlotPrivate(plot)->drawMode;
}

void GraphPlotSetLineStyle(Obj::Object plot, uint8_t style) {
    GraphPlotPriv* p = PlotPrivate(plot);
    // There is no pattern above style 3: such a style keeps the current one.
    if (style == p->lineStyle || style > 3) return;
    p->lineStyle = style;
    VPset(plot);
    Drawing::SetDrPt(Port(plot), LinePatterns[style]);
}

void GraphPlotGetLineStyle(Obj::Object plot, uint8_t& style) {
    style = PlotPrivate(plot)->lineStyle;
}

void GraphPlotLine(Obj::Object plot, float x0, float y0, float x1, float y1) {
    ScaleRefresh(plot);
    ChkWrtFgColor(plot);
    platform::RasterPort& rp = Port(plot);
    // Move sets the pen without drawing and Draw runs from there to the new point, leaving the pen
    // at its end.
    rp.Move(AmgTransX(plot, x0), AmgTransY(plot, y0));
    rp.Draw(AmgTransX(plot, x1), AmgTransY(plot, y1));
}

void GraphPlotBox(Obj::Object plot, bool fill, float x0, float y0, float x1, float y1) {
    ScaleRefresh(plot);
    ChkWrtFgColor(plot);
    platform::RasterPort& rp = Port(plot);
    if (fill) {
        ChkWrtBgColor(plot);
        int32_t ax0 = AmgTransX(plot, x0), ax1 = AmgTransX(plot, x1);
        int32_t ay0 = AmgTransY(plot, y0), ay1 = AmgTransY(plot, y1);
        // RectFill wants the smaller coordinate first. World order does not ensure that: the y
        // axis may run the other way on the platform, and the caller may pass the corners in
        // either order.
        if (ax0 > ax1) std::swap(ax0, ax1);
        if (ay0 > ay1) std::swap(ay0, ay1);
        rp.RectFill(ax0, ay0, ax1, ay1);
        return;
    }
    rp.Move(AmgTransX(plot, x0), AmgTransY(plot, y0));
    rp.Draw(AmgTransX(plot, x1), AmgTransY(plot, y0));
    rp.Draw(AmgTransX(plot, x1), AmgTransY(plot, y1));
    rp.Draw(AmgTransX(plot, x0), AmgTransY(plot, y1));
    rp.Draw(AmgTransX(plot, x0), AmgTransY(plot, y0));
}

void GraphPlotEllipse(Obj::Object plot, bool fill, float cx, float cy, float rx, float ry) {
    ScaleRefresh(plot);
    const GraphPlotPriv* p = PlotPrivate(plot);
    // An ellipse is never smaller than 3 pixels in radius.
    const int32_t a = std::max(Round(rx * p->xScale), 3);
    const int32_t b = std::max(Round(ry * p->yScale), 3);
    GraphRegionPriv* r = RegionPrivate(plot);
    if (fill) {
        // A filled ellipse is painted in the background colour.
        const uint32_t old = r->foreColor;
        GraphPlotOps::SetForeColor(plot, r->backColor);
        platform::RasterPort& rp = Port(plot);
        CheckAreaInfo(rp);
        // The bounds are inclusive, hence the + 1: x0 = 0 and x1 = 99 cover 100 columns. The
        // raster is sized for the whole region, not for this ellipse.
        CheckTmpRas(rp, ClampCoord(int64_t{r->x1} - r->x0 + 1),
                    ClampCoord(int64_t{r->y1} - r->y0 + 1));
        ChkWrtFgColor(plot);
        Assertions::Assert(rp.AreaEllipse(AmgTransX(plot, cx), AmgTransY(plot, cy), a, b) == 0,
                           "Out of buffer calling AreaEllipse");
        Assertions::Assert(rp.AreaEnd() == 0, "call to AreaEnd fail");
        GraphPlotOps::SetForeColor(plot, old);
        return;
    }
    GraphPlotOps::SetBackColor(plot, White);
    ChkWrtFgColor(plot);
    Port(plot).DrawEllipse(AmgTransX(plot, cx), AmgTransY(plot, cy), a, b);
}

void GraphPlotMark(Obj::Object plot, uint8_t type, float x, float y) {
    ScaleRefresh(plot);
    float mmX = 0, mmY = 0;
    GetMillimeter(plot, mmX, mmY);
    // Marks keep their physical size at any scale: they reach 2 mm from the centre, 4 mm across in
    // total.
    const float h = 2.0f * mmX;
    const float v = 2.0f * mmY;
    switch (type) {
    case 1:
        GraphPlotOps::Line(plot, x - h, y - v, x + h, y + v);
        GraphPlotOps::Line(plot, x - h, y + v, x + h, y - v);
        break;
    case 2: GraphPlotOps::Ellipse(plot, true, x, y, h, v); break;
    // A quarter of the size is a radius of 0.5 mm. At 4 pixels per millimetre that is 2 pixels,
    // which the ellipse operation raises to its minimum of 3.
    case 3: GraphPlotOps::Ellipse(plot, true, x, y, h / 4.0f, v / 4.0f); break;
    default: GraphPlotOps::Box(plot, true, x - h, y - v, x + h, y + v); break;
    }
}

void GraphPlotPlotData(Obj::Object plot, Obj::Object iterator) {
    VPset(plot);
    if (iterator == nullptr) return;
    // Checks that the object has a GraphPlotIterator level before its slots are used or it is
    // stored.
    Obj::oo(iterator, GraphPlotIteratorClass());
    PlotPrivate(plot)->iterator = iterator;
    ScaleRefresh(plot);
    // The series is drawn in the plot's foreground colour, like its lines.
    ChkWrtFgColor(plot);
    platform::RasterPort& rp = Port(plot);
    GraphPlotIteratorOps::IterReset(iterator);
    float x = 0, y = 0;
    // The first point only places the pen, so an empty series draws nothing and a series of one
    // point draws no line.
    if (!GraphPlotIteratorOps::IterNext(iterator, x, y)) return;
    rp.Move(AmgTransX(plot, x), AmgTransY(plot, y));
    while (GraphPlotIteratorOps::IterNext(iterator, x, y)) {
        // Each segment starts at the pen position left by the previous one. IterNext must
        // therefore not draw on the same port, or the line would continue from the wrong place.
        rp.Draw(AmgTransX(plot, x), AmgTransY(plot, y));
    }
}

void GraphPlotMarkData(Obj::Object plot, Obj::Object iterator) {
    VPset(plot);
    ScaleRefresh(plot);
    float h = 0, v = 0;
    // Here the millimetre is used undoubled, so data marks are boxes 2 mm across, half the size of
    // those drawn by Mark.
    GetMillimeter(plot, h, v);
    // Without an iterator there is nothing to mark, as for a data line.
    if (iterator == nullptr) return;
    Obj::oo(iterator, GraphPlotIteratorClass());
    PlotPrivate(plot)->iterator = iterator;
    // Starts the series from its beginning, so the same iterator can serve PlotData and MarkData
    // in turn.
    GraphPlotIteratorOps::IterReset(iterator);
    float x = 0, y = 0;
    while (GraphPlotIteratorOps::IterNext(iterator, x, y)) {
        GraphPlotOps::Box(plot, true, x - h, y - v, x + h, y + v);
    }
}

Obj::Object GraphPlotIteratorNew() {
    return Obj::NewObject(iteratorClass, [](Obj::Object it) { GraphPlotIteratorConstruct(it); });
}

void GraphPlotIteratorConstruct(Obj::Object iterator) {
    // The root level is set up before the iterator's own level, and a derived iterator class
    // should call this function before setting up its own. There is no private block, so the
    // result of Runtime is not needed.
    Obj::RootConstruct(iterator);
    Obj::Runtime(iterator, iteratorClass);
}

void GraphPlotIteratorDelete(Obj::Object& iterator) {
    if (iterator == nullptr) return;
    GraphPlotIteratorDestruct(iterator);
    Obj::FreeObject(iterator);
}

void GraphPlotIteratorDestruct(Obj::Object) {}

void GraphPlotIteratorIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("GraphPlotIterator", buffer);
}

} // namespace SimpleGraphics
