// Speed of the replay's frames, drawn headless as the viewer draws them: the frames of a
// generated 3600-snapshot match (two minutes and 24 seconds at 40 ms) whose sleds drag
// full trails of 175 points, beside clearing the field alone.
//
// Frame: SwapDrawingBuffers, DrawBumpers, DrawPucks, DrawSleds, ShowNextFrame (the whole
//        frame; the show waits for the next refresh tick, 60 per second without a display).
// Draw:  the same without the show: what the replay has to fit between two snapshots.
// Clear: SwapDrawingBuffers only.
// Items per second are frames per second of CPU time. At the end the medians (or single
// runs) are set side by side, in wall-clock and in CPU time, as ratios to Clear; on a
// loaded machine the CPU times are the steadier measure of the drawing work.

#include "graphics/FontSupport.h"
#include "graphics/IntuiSupport.h"
#include "graphics/Obj.h"
#include "graphics/SimpleGraphics.h"
#include "graphics/SimpleScreens.h"
#include "model/VantorSpecs.h"
#include "support/Assertions.h"
#include "support/Debugging.h"
#include "support/DynStr3Policies.h"
#include "support/ListV2Processor.h"
#include "viewer/VantorGraphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace VantorSpecs;

constexpr int Snapshots = 3600;
constexpr float StepMs = 40.0f;

float Wrap(float v) {
    const float w = std::fmod(v, FieldSize);
    return w < 0 ? w + FieldSize : w;
}

// Sled i's place at step s: a steady drift with a wobble, wrapping at the edges, so that
// its trail crosses the seams now and then.
Point SledAt(int i, int s) {
    const float t = static_cast<float>(s);
    if (i == 0) return {Wrap(100 + 2.5f * t + 40 * std::sin(t / 25)), Wrap(300 + 1.5f * t)};
    return {Wrap(700 - 1.8f * t), Wrap(500 + 2.2f * t + 50 * std::cos(t / 30))};
}

// The generated match. Every snapshot's trails hold 175 points, the newest at the head.
std::vector<Snapshot> Match() {
    std::vector<Snapshot> match(Snapshots);
    for (int s = 0; s < Snapshots; ++s) {
        Snapshot& snap = match[static_cast<size_t>(s)];
        snap.time = StepMs * static_cast<float>(s);
        for (int p = 0; p < NumPucks; ++p) {
            const float phase = static_cast<float>(p) * 0.7f + static_cast<float>(s) / 60;
            snap.pucks[static_cast<size_t>(p)] = {
                {Wrap(40 + 65 * static_cast<float>(p % 12) + 20 * std::sin(phase)),
                 Wrap(40 + 75 * static_cast<float>(p / 12) + 20 * std::cos(phase))},
                static_cast<Color>((p + s / 90) % 3)};
        }
        const Point bumperPlaces[NumBumpers] = {{200, 200}, {600, 200}, {200, 600}, {600, 600}};
        for (int b = 0; b < NumBumpers; ++b)
            snap.bumpers[static_cast<size_t>(b)] = {bumperPlaces[b], static_cast<Color>(b % 2)};
        for (int i = 0; i < NumSleds; ++i) {
            Sled& sled = snap.sleds[static_cast<size_t>(i)];
            sled.pos = SledAt(i, s);
            const Point before = SledAt(i, s - 1);
            sled.dir = std::atan2(sled.pos.y - before.y, sled.pos.x - before.x);
            sled.color = static_cast<Color>(i);
            sled.trailNumPoints = TrailSize;
            sled.trailHeadPos = s % TrailSize;
            for (int k = 0; k < TrailSize; ++k)
                sled.trail[static_cast<size_t>((s - k + 10 * TrailSize) % TrailSize)] =
                    SledAt(i, s - k);
        }
    }
    return match;
}

const std::vector<Snapshot>& TheMatch() {
    static const std::vector<Snapshot> match = Match();
    return match;
}

void Clear(benchmark::State& state) {
    for (auto _ : state) VantorGraphics::SwapDrawingBuffers();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Clear)->Unit(benchmark::kMicrosecond);

// Clears the drawing buffer and draws the next snapshot of the match into it.
void DrawNext(size_t& k) {
    const std::vector<Snapshot>& match = TheMatch();
    const Snapshot& snap = match[k];
    k = (k + 1) % match.size();
    VantorGraphics::SwapDrawingBuffers();
    VantorGraphics::DrawBumpers(snap.bumpers);
    VantorGraphics::DrawPucks(snap.pucks);
    VantorGraphics::DrawSleds(snap.sleds);
}

void Draw(benchmark::State& state) {
    size_t k = 0;
    for (auto _ : state) DrawNext(k);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Draw)->Unit(benchmark::kMicrosecond);

void Frame(benchmark::State& state) {
    size_t k = 0;
    for (auto _ : state) {
        DrawNext(k);
        VantorGraphics::ShowNextFrame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(Frame)->Unit(benchmark::kMicrosecond);

struct Times {
    double real = 0, cpu = 0;
};

// Passes everything to the console and keeps each benchmark's median times (or its one
// run without repetitions) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") ||
                (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                median[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
    }
    std::map<std::string, Times> median;
};

// The modules in the viewer's start-up order, with the game window kept off-screen.
void StartModules() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    Assertions::Init();
    ListV2Processor::Init();
    DynStr3Policies::Init();
    Debugging::Init();
    Obj::Init();
    IntuiSupport::Init();
    FontSupport::Init();
    SimpleScreens::Init();
    SimpleGraphics::Init();
    VantorGraphics::Init();
    VantorGraphics::InitGameScreen();
}

void EndModules() {
    VantorGraphics::Term();
    SimpleGraphics::Term();
    SimpleScreens::Term();
    FontSupport::Term();
    IntuiSupport::Term();
    Obj::Term();
    Debugging::Term();
    ListV2Processor::Term();
    Assertions::Term();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    StartModules();
    TheMatch(); // Generated before any timing.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    EndModules();
    const auto clear = reporter.median.find("Clear");
    if (clear != reporter.median.end() && clear->second.real > 0 && clear->second.cpu > 0) {
        std::printf("%-6s %12s %10s %8s %12s %10s %8s\n", "", "wall us", "frames/s", "ratio",
                    "CPU us", "frames/s", "ratio");
        for (const auto& [name, t] : reporter.median) {
            std::printf("%-6s %12.1f %10.1f %8.2f %12.1f %10.1f %8.2f\n", name.c_str(), t.real,
                        1e6 / t.real, t.real / clear->second.real, t.cpu, 1e6 / t.cpu,
                        t.cpu / clear->second.cpu);
        }
    }
    benchmark::Shutdown();
    return 0;
}
