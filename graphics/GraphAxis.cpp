/*
 * Draws a numbered scale strip beside a plot, as an object class derived from the graph plot
 * class. Across its width the strip runs from 0 to 1, and along its length it takes the parent's
 * scale times a factor. GARefresh runs the region's refresh, renews the scale when the region has
 * changed, measures the strip and passes the range to OneAxisRefresh, which draws the line, ticks,
 * numbers and title. RegisterGraphAxisClass must run before an axis is made, and the parent, which
 * the axis only points to, must stay valid while the axis is refreshed.
 */
#include "graphics/GraphAxis.h"

#include "graphics/GraphRegion.h"
#include "graphics/GraphText.h"
#include "support/Assertions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace SimpleGraphics {

// The values must stay in ascending order, because GetNumInc takes the first one that is large
// enough.
const float NumIncTable[NumIncCount] = {
    0.00001f,  0.00005f,  0.0001f,    0.0005f,     0.001f,       0.005f,        0.01f,    0.05f,
    0.1f,      0.25f,     0.5f,       1.0f,        2.0f,         5.0f,          10.0f,    20.0f,
    50.0f,     100.0f,    200.0f,     500.0f,      1000.0f,      5000.0f,       10000.0f, 50000.0f,
    100000.0f, 500000.0f, 1000000.0f, 10000000.0f, 100000000.0f, 1000000000.0f,
};

namespace {

Obj::ObjClass* axisClass = nullptr;

// Where things go across the strip (1.0 touches the data area).
constexpr float MinorTickFromH = 0.8f;
constexpr float MajorTickFromH = 0.7f;
constexpr float MinorTickFromV = 0.95f;
constexpr float MajorTickFromV = 0.85f;
// Numbers sit just beyond the outer ends of the major ticks (0.7 and 0.85), so that the two do not
// overlap.
constexpr float NumberAtH = 0.65f;
constexpr float NumberAtV = 0.8f;
constexpr float TitleAtH = 0.1f;
constexpr float TitleAtV = 0.0f;
constexpr uint8_t NumberJustH = 3; // Centre, top.
constexpr uint8_t NumberJustV = 2; // Right, middle.
constexpr uint8_t TitleJustH = 4;  // Centre, baseline middle.
constexpr uint8_t TitleJustV = 0;  // Left, middle.
constexpr uint8_t TitleSize = 1;
constexpr float ThinStripMm = 12.0f;
constexpr uint8_t AxisAttrs = 12; // Clear, and bit 3, which nothing reads.

// Draws from `from` across the strip to its data edge at 1.0; `v` is the scale value along the
// axis.
void Tick(Obj::Object axis, bool horizontal, float v, float from) {
    if (horizontal) {
        GraphPlotOps::Line(axis, v, from, v, 1.0f);
    } else {
        GraphPlotOps::Line(axis, from, v, 1.0f, v);
    }
}

// Places a text object at a world point of the axis, sets its justification and size,
// and draws it.
void PlaceText(Obj::Object axis, Obj::Object text, float wx, float wy, uint8_t just, uint8_t size) {
    PositionInRegion(text, axis, TransX(axis, wx), TransY(axis, wy));
    GraphTextOps::SetJust(text, just);
    GraphTextOps::SetSize(text, size);
    GraphTextOps::Refresh(text);
}

// One text object serves for all the numbers: it is refilled, moved and drawn again for each. The
// labeler is given the parent, not the axis.
void DrawNumber(Obj::Object axis, bool horizontal, float v, uint8_t size) {
    GraphAxisPriv* a = AxisPrivate(axis);
    char text[AxisTextSize] = {};
    a->labeler(a->parent, v, std::span<char>(text));
    // A labeler may fill the whole buffer, and the string_view below needs a terminator.
    text[AxisTextSize - 1] = '\0';
    PutText(a->numText, std::string_view(text));
    if (horizontal) {
        PlaceText(axis, a->numText, v, NumberAtH, NumberJustH, size);
    } else {
        PlaceText(axis, a->numText, NumberAtV, v, NumberJustV, size);
    }
}

void DrawTitle(Obj::Object axis, bool horizontal, float t) {
    GraphAxisPriv* a = AxisPrivate(axis);
    PutText(a->titleText, std::string_view(a->axisTitle, strnlen(a->axisTitle, AxisTextSize)));
    if (horizontal) {
        PlaceText(axis, a->titleText, t, TitleAtH, TitleJustH, TitleSize);
    } else {
        PlaceText(axis, a->titleText, TitleAtV, t, TitleJustV, TitleSize);
    }
}

void OneAxisRefresh(Obj::Object axis, float lo, float hi, float thicknessMm) {
    GraphAxisPriv* a = AxisPrivate(axis);
    const bool horizontal = a->dir == 0;
    const float span = hi - lo;
    const uint8_t numSize = thicknessMm < ThinStripMm ? 0 : 1;
    if (horizontal) {
        GraphPlotOps::Line(axis, lo, 1.0f, hi, 1.0f);
    } else {
        GraphPlotOps::Line(axis, 1.0f, lo, 1.0f, hi);
    }
    // Zero means no minor ticks, and NextNumber would assert on it.
    if (a->minorInc != 0.0f) {
        const float first = NextNumber(lo, a->minorInc);
        const float sign = hi < lo ? -1.0f : 1.0f;
        // The loop adds the increment to x, so its sign must lead from lo towards hi.
        if (sign * a->minorInc < 0.0f) a->minorInc = -a->minorInc;
        for (float x = first; sign * x < sign * hi;) {
            Tick(axis, horizontal, x, horizontal ? MinorTickFromH : MinorTickFromV);
            const float next = x + a->minorInc;
            if (next == x) break; // The increment is lost in the value: no progress.
            x = next;
        }
    }
    // Without a configured increment, one is chosen that divides the span into at most seven
    // steps. It takes the sign of the span, so a descending scale is stepped downwards.
    const float inc = a->majorInc != 0.0f ? a->majorInc : GetNumInc(7, span);
    const float first = NextNumber(lo, inc);
    const float sign = inc > 0.0f ? 1.0f : -1.0f;
    float t = first;
    int k = 0;
    // Both limits matter. When the first tick falls on lo, first + span is hi and the tick at hi
    // is left out: 0 to 10 by 2 gives 0, 2, 4, 6, 8. Otherwise hi itself is allowed: 1 to 10 by 2
    // gives 2, 4, 6, 8, 10.
    for (float x = first; sign * x < sign * (first + span) && sign * x <= sign * hi; ++k) {
        if (k == 1) t = x;
        // With three or more ticks the title is centred midway between the second and third, clear
        // of their numbers: ticks 0, 2, 4 put it at 3.
        if (k == 2) t = (t + x) / 2.0f;
        Tick(axis, horizontal, x, horizontal ? MajorTickFromH : MajorTickFromV);
        if ((a->showFlags & ShowNumbers) != 0) DrawNumber(axis, horizontal, x, numSize);
        const float next = x + inc;
        if (next == x) break;
        x = next;
    }
    if ((a->showFlags & ShowTitle) != 0) DrawTitle(axis, horizontal, t);
}

} // namespace

Obj::ObjClass* GraphAxisClass() {
    return axisClass;
}

void RegisterGraphAxisClass() {
    axisClass = Obj::Register("GraphAxis", GraphAxisOps::Count, sizeof(GraphAxisRecord),
                              sizeof(GraphAxisPriv), GraphPlotClass());
    GraphAxisOps::IsA.Register(axisClass, &GraphAxisIsA);
    GraphAxisOps::Refresh.Register(axisClass, &GARefresh);
    GraphAxisOps::SetScale.Register(axisClass, &GASetScale);
}

GraphAxisPriv* AxisPrivate(Obj::Object axis) {
    return Obj::Private<GraphAxisPriv>(axis, axisClass);
}

Obj::Object GraphAxisNew(Obj::Object parent, uint8_t direction, std::string_view title,
                         float factor) {
    return Obj::NewObject(
        axisClass, [&](Obj::Object a) { GraphAxisConstruct(a, parent, direction, title, factor); });
}

void GraphAxisConstruct(Obj::Object axis, Obj::Object parent, uint8_t direction,
                        std::string_view title, float factor) {
    // The axis and its texts are made on the parent's screen, not inside the parent, so the axis
    // deletes its own texts in GraphAxisDestruct.
    Obj::Object screen = nullptr;
    GetScreen(parent, screen);
    GraphPlotConstruct(axis, screen, 0.0f, 0.0f, 1.0f, 1.0f);
    auto* a = static_cast<GraphAxisPriv*>(Obj::Runtime(axis, axisClass));
    a->dir = direction;
    a->parent = parent;
    a->factor = factor;
    a->showFlags = 15;
    // Until a labeler is set, numbers are written by the default one.
    a->labeler = &DefaultAxesLabeler;
    GraphRegionOps::AddAttributesSet(axis, AxisAttrs);
    SetTitle(axis, title);
    a->numText = GraphTextNew("xxx", 0, 0, 0, 0, 0, screen);
    GraphRegionOps::RemAttributesSet(a->numText, AttrClear);
    a->titleText = GraphTextNew(title, 0, 0, 0, 0, 0, screen);
}

void GraphAxisDelete(Obj::Object& axis) {
    if (axis == nullptr) return;
    GraphAxisDestruct(axis);
    Obj::FreeObject(axis);
}

void GraphAxisDestruct(Obj::Object axis) {
    GraphAxisPriv* a = AxisPrivate(axis);
    // The texts are reached through the private data, so they go before it is freed.
    GraphTextDelete(a->numText);
    GraphTextDelete(a->titleText);
    std::free(a);
    reinterpret_cast<GraphAxisRecord*>(axis)->level.priv = nullptr;
    GraphPlotDestruct(axis);
}

uint8_t GetDirection(Obj::Object axis) {
    return AxisPrivate(axis)->dir;
}

// Cuts the title to AxisTextSize - 1 bytes; zeroing the buffer first leaves it terminated.
// DrawTitle copies it into the text object, so a new title appears at the next refresh.
void SetTitle(Obj::Object axis, std::string_view title) {
    GraphAxisPriv* a = AxisPrivate(axis);
    const size_t n = std::min(title.size(), AxisTextSize - 1);
    std::memset(a->axisTitle, 0, AxisTextSize);
    std::memcpy(a->axisTitle, title.data(), n);
}

// Zero increments mean no minor ticks and an automatic major step. The factor takes effect when
// GASetScale next runs.
void Configure(Obj::Object axis, float factor, float minorInc, float majorInc) {
    GraphAxisPriv* a = AxisPrivate(axis);
    a->factor = factor;
    a->minorInc = minorInc;
    a->majorInc = majorInc;
}

// Null restores the default, since DrawNumber calls the labeler unchecked.
void SetLabeler(Obj::Object axis, AxisLabeler labeler) {
    AxisPrivate(axis)->labeler = labeler != nullptr ? labeler : &DefaultAxesLabeler;
}

void DefaultAxesLabeler(Obj::Object, float value, std::span<char> text) {
    if (text.empty()) return;
    std::snprintf(text.data(), text.size(), "%.1f", static_cast<double>(value));
}

// Gives the smallest table value that divides the range into at most `n` steps, with the range's
// sign. For n = 7 and range 10, 1.0 gives 10 steps and 2.0 gives 5, so the result is 2. Ranges too
// large for the table get its last value.
float GetNumInc(int32_t n, float range) {
    float sign = 1.0f;
    if (range < 0.0f) {
        range = -range;
        sign = -1.0f;
    }
    const float limit = static_cast<float>(n);
    for (const float v : NumIncTable) {
        if (!(range / v > limit)) return sign * v;
    }
    return sign * NumIncTable[NumIncCount - 1];
}

// Gives the first multiple of `inc` at or after `x` in the direction of `inc`: 3.2 gives 4 for inc
// 2, and 2 for inc -2.
float NextNumber(float x, float inc) {
    Assertions::Assert(inc != 0.0f, "Inc is zero in NextNumber");
    const float s = inc > 0.0f ? 1.0f : -1.0f;
    const int32_t step = inc > 0.0f ? 1 : -1;
    // Also refuses values that are not numbers, whose multiple cannot be counted.
    Assertions::Assert(std::fabs(x / inc) <= 32767.0f, "Too small Inc in NextNumber");
    const float absInc = std::fabs(inc);
    int32_t k = static_cast<int32_t>(std::trunc(x / absInc));
    // Starts one step early when the signs differ; the loop then walks forward to the result. For
    // x = -3.2 and inc = 2, k goes from -1 to -2, then back to -1, giving -2.
    if (x * inc < 0.0f) k -= step;
    while (static_cast<float>(k) * inc < s * x) k += step;
    return static_cast<float>(k) * absInc;
}

void GraphAxisIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("GraphAxis", buffer);
}

void GARefresh(Obj::Object axis) {
    AxisPrivate(axis);
    // Fetches the region class's own method; a call dispatched on the axis would come back here.
    GraphRegionOps::Refresh.Get(GraphRegionClass())(axis);
    // The scale must be renewed before lo and hi are read from it below.
    if (RegionPrivate(axis)->changed) GASetScale(axis, 0.0f, 0.0f, 0.0f, 0.0f);
    VPset(axis);
    float mmX = 0.0f, mmY = 0.0f;
    GetMillimeter(axis, mmX, mmY);
    const GraphPlotPriv* p = PlotPrivate(axis);
    const bool horizontal = AxisPrivate(axis)->dir == 0;
    const float lo = horizontal ? p->wxMin : p->wyMin;
    const float hi = horizontal ? p->wxMax : p->wyMax;
    const float across = horizontal ? mmY : mmX;
    // The strip is one unit wide, so dividing 1 by the units per millimetre gives its width: 0.1
    // gives 10 mm.
    const float thicknessMm = across != 0.0f ? 1.0f / across : 0.0f;
    OneAxisRefresh(axis, lo, hi, thicknessMm);
    RegionPrivate(axis)->refreshProc(axis);
}

// Ignores the limits passed in: the parent's current scale decides them. The plot class's method
// is called directly, since this one replaces it for axes.
void GASetScale(Obj::Object axis, float, float, float, float) {
    const GraphAxisPriv* a = AxisPrivate(axis);
    float pxMin = 0.0f, pyMin = 0.0f, pxMax = 0.0f, pyMax = 0.0f;
    GraphPlotOps::GetScale(a->parent, pxMin, pyMin, pxMax, pyMax);
    const auto setScale = GraphPlotOps::SetScale.Get(GraphPlotClass());
    if (a->dir == 0) {
        setScale(axis, pxMin * a->factor, 0.0f, pxMax * a->factor, 1.0f);
    } else {
        setScale(axis, 0.0f, pyMin * a->factor, 1.0f, pyMax * a->factor);
    }
}

} // namespace SimpleGraphics
