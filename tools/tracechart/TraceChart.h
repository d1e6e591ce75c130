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

// The snapshots of the trace file in file order, up to its end or its first malformed
// snapshot; `events`, when given, is fed every snapshot as it is read. False with the trace
// reader's message in `error` when the file cannot be opened or a snapshot is malformed
// (`samples` then holds the snapshots before it).
bool ReadTrace(const std::string& path, std::vector<Sample>& samples, std::string& error,
               MatchEvents::Finder* events = nullptr);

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
