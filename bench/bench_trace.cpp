// Reading trace files: GetNextState over a generated trace of 3600 snapshots with full
// trails, against a bare pass over the same bytes that only splits tokens and converts
// them with std::from_chars, and GetNextState with the match event finder fed every
// snapshot (its cost is the difference to the plain read), and the finder alone over the
// snapshots held in memory. The reads report bytes per second.

#include "model/MatchEvents.h"
#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "support/DynStr0.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VantorSpecs;

namespace {

std::string tracePath;
std::string traceBytes;

DynStr Name(const std::string& text) {
    DynStr name;
    DynStr0::dStrInC(text, name);
    return name;
}

// Writes a trace of 3600 snapshots, every sled trail full (175 points), through the
// writer, and keeps its bytes for the bare pass.
void Generate() {
    tracePath = (std::filesystem::temp_directory_path() /
                 ("vantor-bench-" + std::to_string(getpid()) + ".trace"))
                    .string();
    TraceFileIO::Init();
    TraceFileIO::OpenOutFile(Name(tracePath));
    Snapshot s;
    for (int k = 0; k < NumSleds; ++k) {
        s.sleds[static_cast<std::size_t>(k)].trailNumPoints = TrailSize;
        s.sleds[static_cast<std::size_t>(k)].trailHeadPos = 0;
    }
    for (uint32_t n = 0; n < TraceFileIO::MaxSnapshots; ++n) {
        const float t = static_cast<float>(n);
        s.time = 40.0f * t;
        for (std::size_t i = 0; i < s.pucks.size(); ++i) {
            const float a = 0.01f * t + static_cast<float>(i);
            s.pucks[i] = {{400.0f + 390.0f * std::sin(a), 400.0f + 390.0f * std::cos(1.3f * a)},
                          static_cast<Color>((n / 50 + i) % 3)};
        }
        for (std::size_t i = 0; i < s.bumpers.size(); ++i)
            s.bumpers[i].pos = {200.0f + 100.0f * static_cast<float>(i), 300.0f + 0.01f * t};
        for (std::size_t k = 0; k < s.sleds.size(); ++k) {
            Sled& sled = s.sleds[k];
            const float a = 0.03f * t + 2.0f * static_cast<float>(k);
            sled.pos = {400.0f + 350.0f * std::cos(a), 400.0f + 350.0f * std::sin(1.7f * a)};
            sled.dir = a;
            sled.color = static_cast<Color>(k);
            sled.trailHeadPos = (sled.trailHeadPos + 1) % TrailSize;
            sled.trail[static_cast<std::size_t>(sled.trailHeadPos)] = sled.pos;
        }
        TraceFileIO::PutNextState(s.time, s.pucks, s.bumpers, s.sleds);
    }
    TraceFileIO::CloseOutFile(); // Says "Writing Trace File ..." before the table.
    std::ifstream in(tracePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    traceBytes = text.str();
}

void ReadWithGetNextState(benchmark::State& state) {
    const DynStr name = Name(tracePath);
    Snapshot s;
    std::size_t snapshots = 0;
    for (auto _ : state) {
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) ++snapshots;
        TraceFileIO::CloseInFile();
        benchmark::DoNotOptimize(s);
    }
    if (snapshots != static_cast<std::size_t>(state.iterations()) * TraceFileIO::MaxSnapshots)
        state.SkipWithError("the reader did not read every snapshot");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traceBytes.size()));
}

// The same read with the event finder taking every snapshot, as the viewer's index does.
void ReadWithEvents(benchmark::State& state) {
    const DynStr name = Name(tracePath);
    Snapshot s;
    MatchEvents::Finder finder;
    std::size_t events = 0;
    for (auto _ : state) {
        finder.Clear();
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) finder.Add(s);
        TraceFileIO::CloseInFile();
        events = finder.Events().size();
        benchmark::DoNotOptimize(events);
    }
    if (finder.Snapshots() != TraceFileIO::MaxSnapshots || events == 0)
        state.SkipWithError("the finder did not see every snapshot or found no event");
    state.counters["events"] = static_cast<double>(events);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traceBytes.size()));
}

// The finder alone over the same snapshots read once into memory beforehand: its own cost
// per file without the reader's noise, to set against ReadWithGetNextState's time.
void FinderAlone(benchmark::State& state) {
    std::vector<Snapshot> snapshots;
    {
        const DynStr name = Name(tracePath);
        Snapshot s;
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds))
            snapshots.push_back(s);
        TraceFileIO::CloseInFile();
    }
    MatchEvents::Finder finder;
    for (auto _ : state) {
        finder.Clear();
        for (const Snapshot& s : snapshots) finder.Add(s);
        benchmark::DoNotOptimize(finder.Events().data());
    }
    if (finder.Snapshots() != TraceFileIO::MaxSnapshots)
        state.SkipWithError("the finder did not see every snapshot");
    state.counters["events"] = static_cast<double>(finder.Events().size());
}

// Splits the bytes at blanks, tabs and line feeds and converts every token as a real,
// the least any reader of the format has to do.
void BareFromChars(benchmark::State& state) {
    for (auto _ : state) {
        const char* p = traceBytes.data();
        const char* const end = p + traceBytes.size();
        float sum = 0.0f;
        std::size_t tokens = 0;
        while (p != end) {
            while (p != end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
            const char* start = p;
            while (p != end && *p != ' ' && *p != '\t' && *p != '\n') ++p;
            if (start == p) break;
            float value = 0.0f;
            std::from_chars(start, p, value);
            sum += value;
            ++tokens;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * traceBytes.size()));
}

BENCHMARK(ReadWithGetNextState)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ReadWithEvents)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FinderAlone)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BareFromChars)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    Generate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TraceFileIO::Term();
    std::filesystem::remove(tracePath);
    return 0;
}
