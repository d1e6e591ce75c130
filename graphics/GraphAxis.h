#pragma once
// Axes: a GraphAxis is a plot occupying a strip beside the data area of a
// GraphPlotWithAxes, a horizontal axis below it, a vertical axis to its left. Its world
// box runs along the axis over the parent's range times a factor, and from 0.0 to 1.0
// across the strip (1.0 touches the data area). It draws a base line, minor and major
// ticks, numbers at the major ticks and a title.

#include "graphics/GraphPlot.h"
#include "graphics/Obj.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace SimpleGraphics {

constexpr size_t AxisTextSize = 33;

// Turns a tick value into its label (a fixed text of AxisTextSize characters).
using AxisLabeler = void (*)(Obj::Object parent, float value, std::span<char> text);

// Bits of showFlags.
constexpr uint8_t ShowNumbers = 2;
constexpr uint8_t ShowTitle = 4;

struct GraphAxisPriv {
    uint8_t dir; // 0 = horizontal (x, below the plot); any other value = vertical.
    Obj::Object parent;
    char axisTitle[AxisTextSize];
    uint8_t showFlags;
    float factor;
    AxisLabeler labeler;
    float minorInc; // 0 = no minor ticks.
    float majorInc; // 0 = chosen automatically.
    Obj::Object numText;
    Obj::Object titleText;
};

struct GraphAxisRecord {
    GraphPlotRecord plot;
    Obj::LevelSignature level;
};

// The round increments tried for automatic ticks, in order.
constexpr int NumIncCount = 30;
extern const float NumIncTable[NumIncCount];

Obj::ObjClass* GraphAxisClass();
void RegisterGraphAxisClass();

Obj::Object GraphAxisNew(Obj::Object parent, uint8_t direction, std::string_view title,
                         float factor);
void GraphAxisConstruct(Obj::Object axis, Obj::Object parent, uint8_t direction,
                        std::string_view title, float factor);
void GraphAxisDelete(Obj::Object& axis);
void GraphAxisDestruct(Obj::Object axis);

// The axis's private block (checked: the object must contain a GraphAxis level).
GraphAxisPriv* AxisPrivate(Obj::Object axis);

uint8_t GetDirection(Obj::Object axis);
void SetTitle(Obj::Object axis, std::string_view title);
void Configure(Obj::Object axis, float factor, float minorInc, float majorInc);
void SetLabeler(Obj::Object axis, AxisLabeler labeler);

// The value in fixed-point notation with one digit after the decimal point.
void DefaultAxesLabeler(Obj::Object parent, float value, std::span<char> text);

// The first table increment that divides |range| into at most n intervals, with range's
// sign; the last one when none does.
float GetNumInc(int32_t n, float range);
// The first multiple of |inc| reached from x in the direction of inc's sign. Halts with
// "Inc is zero in NextNumber" or "Too small Inc in NextNumber".
float NextNumber(float x, float inc);

// Implementations of the operations (call them through GraphAxisOps).
void GraphAxisIsA(Obj::Object axis, std::span<char> buffer);
void GARefresh(Obj::Object axis);
void GASetScale(Obj::Object axis, float xMin, float yMin, float xMax, float yMax);

// The operations of "GraphAxis": those of GraphPlot.
namespace GraphAxisOps {
using namespace GraphPlotOps;
constexpr int32_t Count = GraphPlotOps::Count;
} // namespace GraphAxisOps

} // namespace SimpleGraphics
