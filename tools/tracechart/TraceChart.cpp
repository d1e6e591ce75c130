/*
 * Counts the pucks of each colour in every snapshot of a trace and plots the three counts over
 * time. ReadTrace fills the samples and can feed an event finder in the same pass;
 * LeadChangeSeconds then picks the lead changes out of that finder, DrawChart paints both on a new
 * screen, and SaveChart writes that screen's window as a PNG. A puck's colour value is the index
 * that ties together the counts, the line colours and the legend names.
 */
#include "tools/tracechart/TraceChart.h"

#include "graphics/GraphPlotWithAxes.h"
#include "graphics/GraphText.h"
#include "graphics/Screen.h"
#include "model/TraceReader.h"
#include "model/VantorSpecs.h"
#include "platform/PngWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace TraceChart {

namespace {

using namespace SimpleGraphics;

constexpr uint32_t SideColors[3] = {RedColor, BlueColor, DarkYellowColor};
constexpr const char* SideNames[3] = {"Red", "Blue", "Neutral"};

// Whole numbers without decimals (puck counts, most seconds), others with one.
void ChartLabeler(Obj::Object, float value, std::span<char> text) {
    if (text.empty()) return;
    const float whole = std::round(value);
    // A value within 0.001 of a whole number prints without decimals, so 29.9996 gives 30 while
    // 2.5 gives 2.5. The limit of 1e9 keeps the result of lround within a 32-bit long; larger
    // values take the other format.
    if (std::fabs(value - whole) < 0.001f && std::fabs(whole) < 1e9f) {
        std::snprintf(text.data(), text.size(), "%ld", std::lround(whole));
    } else {
        std::snprintf(text.data(), text.size(), "%.1f", static_cast<double>(value));
    }
}

void DrawSeries(Obj::Object plot, const std::vector<Sample>& samples, size_t side) {
    GraphRegionOps::SetForeColor(plot, SideColors[side]);
    // The loop below needs two samples for a segment, so a lone sample is drawn as a line from a
    // point to itself. Without samples nothing is drawn.
    if (samples.size() == 1) {
        const float y = static_cast<float>(samples[0].held[side]);
        GraphPlotOps::Line(plot, samples[0].seconds, y, samples[0].seconds, y);
        return;
    }
    for (size_t i = 1; i < samples.size(); ++i) {
        GraphPlotOps::Line(plot, samples[i - 1].seconds,
                           static_cast<float>(samples[i - 1].held[side]), samples[i].seconds,
                           static_cast<float>(samples[i].held[side]));
    }
}

} // namespace

bool ReadTrace(const std::string& path, std::vector<Sample>& samples, std::string& error,
               MatchEvents::Finder* events) {
    samples.clear();
    TraceReader::Reader reader;
    const TraceReader::Opened opened = reader.Open(path);
    if (!opened.ok()) {
        error = opened.Message(path);
        return false;
    }
    // The snapshot is large; it lives on the heap.
    auto state = std::make_unique<VantorSpecs::Snapshot>();
    for (;;) {
        const TraceReader::Result read = reader.Next(*state);
        // Both ways out are tested before the snapshot is used, so a malformed one reaches neither
        // the samples nor the finder.
        if (read.IsEnd()) return true;
        if (read.IsMalformed()) {
            error = TraceReader::Message(path, read.fault);
            return false;
        }
        Sample s;
        s.seconds = state->time / 1000.0f;
        for (const VantorSpecs::Puck& p : state->pucks) {
            const auto c = static_cast<size_t>(p.color);
            // A colour value beyond the three is skipped rather than counted past the end of the
            // array, so the counts can add up to less than the number of pucks.
            if (c < s.held.size()) ++s.held[c];
        }
        samples.push_back(s);
        if (events != nullptr) events->Add(*state);
    }
}

std::vector<float> LeadChangeSeconds(const MatchEvents::Finder& events) {
    std::vector<float> seconds;
    for (const MatchEvents::Event& e : events.Events()) {
        if (e.kind == MatchEvents::Kind::Lead) seconds.push_back(e.time / 1000.0f);
    }
    return seconds;
}

Obj::Object DrawChart(const std::vector<Sample>& samples, const std::string& title,
                      const std::vector<float>& leadChanges) {
    ScreenSpec spec{0, 0, ChartWidth - 1, ChartHeight - 1, {}};
    // The copy stops one short of the title's size and the spec starts out zeroed, so a long title
    // is cut but still ends in a null.
    std::strncpy(spec.title, title.c_str(), ScreenTitleSize - 1);
    Obj::Object screen = ScreenNew(0, &spec);

    // The whole window white first: the corner between the axes belongs to no region.
    Obj::Object back = GraphRegionNew(0, 0, ChartWidth - 1, ChartHeight - 1, AttrClear, screen);
    // The window opens without a title; the screen's title operation gives it one.
    ScreenOps::Title(screen, title);
    GraphRegionOps::Refresh(back);
    GraphRegionDelete(back);

    float tMax = samples.empty() ? 0.0f : samples.back().seconds;
    // A lone snapshot at time 0 would give a time range from 0 to 0; the axis then runs to 1
    // second instead. The negated test also catches a NaN, which a plain "<= 0" would let through.
    if (!(tMax > 0.0f)) tMax = 1.0f;
    Obj::Object plot =
        GraphPlotWithAxesNew(screen, 0.0f, 0.0f, tMax, static_cast<float>(VantorSpecs::NumPucks));
    GraphPlotWithAxesOps::AddGraphAxis(plot, 0, "Time (s)", &ChartLabeler, 1.0f, 0.0f, 0.0f);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 1, "Pucks", &ChartLabeler, 1.0f, 0.0f, 0.0f);
    GraphPlotWithAxesOps::PlotAxes(plot);
    // Lead changes first, in a colour no series uses, so that the series stay on top.
    GraphRegionOps::SetForeColor(plot, CyanColor);
    for (const float t : leadChanges) {
        GraphPlotOps::Line(plot, t, 0.0f, t, static_cast<float>(VantorSpecs::NumPucks));
    }
    for (size_t side = 0; side < 3; ++side) DrawSeries(plot, samples, side);

    // A legend in the upper left corner of the data area.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GraphRegionGetsize(plot, x0, y0, x1, y1);
    int32_t x = x0 + 8;
    for (size_t side = 0; side < 3; ++side) {
        Obj::Object label = GraphTextNew(SideNames[side], x, y1 - 16, 0, 0, 0, screen);
        GraphTextOps::SetForeColor2(label, SideColors[side]);
        GraphRegionOps::Refresh(label);
        int32_t lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;
        GraphRegionGetsize(label, lx0, ly0, lx1, ly1);
        // The next label starts 12 pixels after the measured right edge of this one, whatever the
        // width of its text, so the size has to be read before the label is deleted.
        x = lx1 + 12;
        GraphTextDelete(label);
    }
    GraphPlotWithAxesDelete(plot);
    return screen;
}

std::string SaveChart(Obj::Object screen, const std::string& path) {
    platform::Window* window = ScreenPrivate(screen)->window;
    if (window == nullptr) return "tracechart: the chart has no window";
    return platform::SavePng(window->RPort(), window->GetColorMap(), path);
}

} // namespace TraceChart
