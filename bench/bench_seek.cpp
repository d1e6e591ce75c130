// Cost of moving about a long trace the way the viewer's keys do, through the snapshot
// index: the generated 3600-snapshot match (2 minutes 24 seconds at 40 ms,
// bench/GeneratedMatch.h) whose sleds drag full trails of 175 points, written to a scratch
// file by the trace writer (about 21 MB).
//
// Forward:        the next snapshot, read by streaming (what playing costs per snapshot).
// BackStep:       the snapshot before, read from its offset.
// RandomSeek:     a snapshot anywhere in the match, once the index knows the whole file.
// BackStepDraw, RandomSeekDraw: the same plus clearing and drawing the field (without
//                 the wait for the refresh tick), i.e. a key's whole cost before showing.
// EndFromStart:   End on a freshly opened file: streams the whole match once.
// Each move is timed on its own; the counters give the median and the 99th percentile in
// microseconds (a frame at 60 Hz is 16667 us).

#include "bench/GeneratedMatch.h"
#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "support/DynStr.h"
#include "viewer/SnapshotIndex.h"
#include "viewer/VantorGraphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace VantorSpecs;
using Clock = std::chrono::steady_clock;

using GeneratedMatch::Snapshots;

std::string tracePath;
SnapshotIndex::Cursor cursor;

// Writes the match through the trace writer, as an engine would.
void WriteMatch() {
    tracePath = (std::filesystem::temp_directory_path() /
                 ("vantor-bench-seek-" + std::to_string(getpid()) + ".trace"))
                    .string();
    DynStr name;
    dStrInC(tracePath, name);
    TraceFileIO::OpenOutFile(name);
    for (int s = 0; s < Snapshots; ++s) {
        const Snapshot snap = GeneratedMatch::SnapshotAt(s);
        TraceFileIO::PutNextState(snap.time, snap.pucks, snap.bumpers, snap.sleds);
    }
    TraceFileIO::CloseOutFile();
}

void Open() {
    if (!cursor.Open(tracePath).ok() || !cursor.Start()) std::abort();
}

void DrawCurrent() {
    const Snapshot& s = cursor.Current();
    VantorGraphics::SwapDrawingBuffers();
    VantorGraphics::DrawBumpers(s.bumpers);
    VantorGraphics::DrawPucks(s.pucks);
    VantorGraphics::DrawSleds(s.sleds);
}

// Times each move on its own and reports the median and 99th percentile.
template <typename Move>
void Timed(benchmark::State& state, Move move) {
    std::vector<double> us;
    us.reserve(100000);
    for (auto _ : state) {
        const auto start = Clock::now();
        move(state);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    const std::size_t p99 = std::min(us.size() - 1, static_cast<std::size_t>(0.99 * us.size()));
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[p99];
    state.counters["moves"] = static_cast<double>(us.size());
}

// The whole file indexed, the cursor at `n`.
void Ready(std::size_t n) {
    Open();
    if (!cursor.GotoEnd() || !cursor.Goto(n)) std::abort();
}

void Forward(benchmark::State& state) {
    Open();
    Timed(state, [](benchmark::State& st) {
        if (!cursor.Next()) {
            st.PauseTiming();
            Open();
            st.ResumeTiming();
        }
    });
}
BENCHMARK(Forward)->Unit(benchmark::kMicrosecond);

void BackStepWith(benchmark::State& state, bool draw) {
    Ready(Snapshots - 1);
    Timed(state, [draw](benchmark::State& st) {
        if (cursor.Position() == 0) {
            st.PauseTiming();
            cursor.Goto(Snapshots - 1);
            st.ResumeTiming();
        }
        cursor.Goto(cursor.Position() - 1);
        if (draw) DrawCurrent();
    });
}
void BackStep(benchmark::State& state) {
    BackStepWith(state, false);
}
void BackStepDraw(benchmark::State& state) {
    BackStepWith(state, true);
}
BENCHMARK(BackStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BackStepDraw)->Unit(benchmark::kMicrosecond);

void RandomSeekWith(benchmark::State& state, bool draw) {
    Ready(0);
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> any(0, Snapshots - 1);
    Timed(state, [&](benchmark::State&) {
        cursor.Goto(any(random));
        if (draw) DrawCurrent();
    });
}
void RandomSeek(benchmark::State& state) {
    RandomSeekWith(state, false);
}
void RandomSeekDraw(benchmark::State& state) {
    RandomSeekWith(state, true);
}
BENCHMARK(RandomSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(RandomSeekDraw)->Unit(benchmark::kMicrosecond);

void EndFromStart(benchmark::State& state) {
    Timed(state, [](benchmark::State& st) {
        st.PauseTiming();
        Open();
        st.ResumeTiming();
        cursor.GotoEnd();
    });
}
BENCHMARK(EndFromStart)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::error_code ignored;
    {
        const GeneratedMatch::OffScreenDrawing drawing;
        VantorGraphics::InitGameScreen();
        WriteMatch();
        std::printf("trace: %d snapshots, %.1f MB\n", Snapshots,
                    static_cast<double>(std::filesystem::file_size(tracePath, ignored)) / 1e6);
        benchmark::RunSpecifiedBenchmarks();
    }
    std::filesystem::remove(tracePath, ignored);
    benchmark::Shutdown();
    return 0;
}
