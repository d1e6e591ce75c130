#pragma once
// The chart of a recorded match: for every snapshot of a trace file, how many pucks the
// red side, the blue side and nobody held, drawn over the match's time on a plot with a
// time axis and a puck axis.

#include "graphics/Obj.h"
#include "model/MatchEvents.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TraceChart {

// Inner size of the chart's window in pixels.
constexpr int32_t ChartWidth = 480;
constexpr int32_t ChartHeight = 320;

struct Sample {
    float seconds = 0.0f;
    std::array<int32_t, 3> held{}; // Indexed by VantorSpecs::Color: red, blue, neutral.
};

// Every snapshot of the trace file, in file order; `events`, when given, is fed every
// snapshot as it is read. A file that cannot be opened or a malformed snapshot halts
// through the trace reader's checks.
std::vector<Sample> ReadTrace(const std::string& path, MatchEvents::Finder* events = nullptr);

// The times in seconds of the lead changes among `events`.
std::vector<float> LeadChangeSeconds(const MatchEvents::Finder& events);

// Draws the chart of `samples` on a new screen of ChartWidth by ChartHeight and returns
// the screen (the caller deletes it). An empty series draws the axes alone. Every time of
// `leadChanges` gets a thin vertical line under the series.
Obj::Object DrawChart(const std::vector<Sample>& samples, const std::string& title,
                      const std::vector<float>& leadChanges = {});

// Writes the screen's window as a PNG file; empty on success, else the message.
std::string SaveChart(Obj::Object screen, const std::string& path);

} // namespace TraceChart
