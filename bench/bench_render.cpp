// Speed of the replay's frames, drawn headless as the viewer draws them, by the viewer's
// drawing modules started in the viewer's order: the frames of the generated
// 3600-snapshot match (two minutes and 24 seconds at 40 ms, bench/GeneratedMatch.h) whose
// sleds drag full trails of 175 points, beside clearing the field alone.
//
// Frame: SwapDrawingBuffers, DrawBumpers, DrawPucks, DrawSleds, ShowNextFrame (the whole
//        frame; the show waits for the next refresh tick, 60 per second without a display).
// Draw:  the same without the show: what the replay has to fit between two snapshots.
// Clear: SwapDrawingBuffers only.
// DrawDrawings, FrameDrawings: Draw and Frame through the frame composer with 200 of a
//        player's drawing records on screen (circles, lines, crosses and texts in turn,
//        spread over the field, as -Debug shows them).
// Items per second are frames per second of CPU time. At the end the medians (or single
// runs) are set side by side, in wall-clock and in CPU time, as ratios to Clear; on a
// loaded machine the CPU times are the steadier measure of the drawing work.

#include "bench/GeneratedMatch.h"
#include "model/BotDrawing.h"
#include "model/VantorSpecs.h"
#include "viewer/DrawingLayers.h"
#include "viewer/FrameComposer.h"
#include "viewer/VantorGraphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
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

// 200 records of snapshot 1: circles, lines, crosses and texts in turn, in every colour,
// in four layers, at places spread over the field by a fixed sequence.
DrawingLayers::Index Drawings() {
    using BotDrawing::Kind;
    std::vector<BotDrawing::Record> records;
    uint32_t seed = 12345;
    const auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * range;
    };
    for (int k = 0; k < 200; ++k) {
        BotDrawing::Record r;
        r.turn = 1;
        r.kind = static_cast<Kind>(k % 4);
        r.colour = static_cast<BotDrawing::Colour>(k % 9);
        r.layer = "layer" + std::to_string(k % 4);
        r.a = {next(800), next(800)};
        r.b = {next(800), next(800)};
        r.size = r.kind == Kind::Circle ? 5 + next(55) : 3 + next(17);
        if (r.kind == Kind::Text) r.text = "target " + std::to_string(k);
        records.push_back(r);
    }
    return DrawingLayers::Index(records);
}

const DrawingLayers::Index& TheDrawings() {
    static const DrawingLayers::Index drawings = Drawings();
    return drawings;
}

// DrawNext through the composer with the 200 records over every snapshot.
void ComposeNext(size_t& k) {
    const std::vector<Snapshot>& match = TheMatch();
    const Snapshot& snap = match[k];
    k = (k + 1) % match.size();
    FrameComposer::Overlay overlay;
    overlay.drawings = TheDrawings().ShapesAt(0);
    VantorGraphics::SwapDrawingBuffers();
    FrameComposer::Compose(snap, overlay);
}

void DrawDrawings(benchmark::State& state) {
    size_t k = 0;
    for (auto _ : state) ComposeNext(k);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(DrawDrawings)->Unit(benchmark::kMicrosecond);

void FrameDrawings(benchmark::State& state) {
    size_t k = 0;
    for (auto _ : state) {
        ComposeNext(k);
        VantorGraphics::ShowNextFrame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(FrameDrawings)->Unit(benchmark::kMicrosecond);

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
        TheDrawings();
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    const auto clear = reporter.median.find("Clear");
    if (clear != reporter.median.end() && clear->second.real > 0 && clear->second.cpu > 0) {
        std::printf("%-14s %12s %10s %8s %12s %10s %8s\n", "", "wall us", "frames/s", "ratio",
                    "CPU us", "frames/s", "ratio");
        for (const auto& [name, t] : reporter.median) {
            std::printf("%-14s %12.1f %10.1f %8.2f %12.1f %10.1f %8.2f\n", name.c_str(), t.real,
                        1e6 / t.real, t.real / clear->second.real, t.cpu, 1e6 / t.cpu,
                        t.cpu / clear->second.cpu);
        }
    }
    // The cost of 200 drawing records: each frame with them against the same without.
    for (const auto& [with, without] :
         {std::pair{"DrawDrawings", "Draw"}, std::pair{"FrameDrawings", "Frame"}}) {
        const auto a = reporter.median.find(with), b = reporter.median.find(without);
        if (a == reporter.median.end() || b == reporter.median.end() || b->second.cpu <= 0 ||
            b->second.real <= 0)
            continue;
        std::printf("%s / %s: wall %.2f, CPU %.2f (+%.1f us CPU for 200 records)\n", with, without,
                    a->second.real / b->second.real, a->second.cpu / b->second.cpu,
                    a->second.cpu - b->second.cpu);
    }
    benchmark::Shutdown();
    return 0;
}
