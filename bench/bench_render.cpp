// Speed of the replay's frames, drawn headless as the viewer draws them, by the viewer's
// drawing modules started in the viewer's order: the frames of the generated
// 3600-snapshot match (two minutes and 24 seconds at 40 ms, bench/GeneratedMatch.h) whose
// sleds drag full trails of 175 points, beside clearing the field alone.
//
// Frame: SwapDrawingBuffers, DrawBumpers, DrawPucks, DrawSleds, ShowNextFrame (the whole
//        frame; the show waits for the next refresh tick, 60 per second without a display).
// Draw:  the same without the show: what the replay has to fit between two snapshots.
// Clear: SwapDrawingBuffers only.
// Items per second are frames per second of CPU time. At the end the medians (or single
// runs) are set side by side, in wall-clock and in CPU time, as ratios to Clear; on a
// loaded machine the CPU times are the steadier measure of the drawing work.

#include "bench/GeneratedMatch.h"
#include "model/VantorSpecs.h"
#include "viewer/VantorGraphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace VantorSpecs;

// The generated match, snapshot by snapshot.
std::vector<Snapshot> Match() {
    std::vector<Snapshot> match;
    match.reserve(GeneratedMatch::Snapshots);
    for (int s = 0; s < GeneratedMatch::Snapshots; ++s)
        match.push_back(GeneratedMatch::SnapshotAt(s));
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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    {
        const GeneratedMatch::OffScreenDrawing drawing;
        VantorGraphics::InitGameScreen();
        TheMatch(); // Generated before any timing.
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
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
