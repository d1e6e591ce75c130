// Speed and memory of vantorexport on the generated match of 3600 snapshots (two minutes
// and 24 seconds at 40 ms, bench/GeneratedMatch.h) whose two sleds drag full trails of 175
// points, written to a temporary trace of about 21 MB, beside the renderer alone in the
// same run (the viewer's drawing modules, started in the viewer's order).
//
// Render:      SwapDrawingBuffers and DrawSnapshot over the match in memory, as bench_render
//              draws (the least any export of a frame costs).
// Camera:      the same plus FieldCamera::Take, the exporter's RGB copy of the field.
// Png/Gif/Mp4: the vantorexport program run on the trace at scale 1 (a PNG sequence of the
//              first 20 seconds, a GIF and an MP4 of the whole match), timed from start to
//              exit. Arg 0 runs the same export on a short trace of the match's first 100
//              snapshots: its peak RSS beside the long trace's shows whether memory grows
//              with the match.
// Counters: fps (frames written per second of wall-clock time), play (export time over
// the played time of the exported range: a GIF should stay under 0.1, an MP4 under 0.2),
// cpu_s (processor seconds of the program and of ffmpeg, which it waits for), rss_MB (the
// larger peak resident set of the two).
// With VANTOR_EXPORT_BASELINE=<another vantorexport>, every program benchmark also runs
// that binary (named "Baseline..."), interleaved in the same run, for before/after figures
// on a shared machine. MP4 runs only when ffmpeg is installed.

#include "bench/GeneratedMatch.h"
#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "platform/ProgramPipe.h"
#include "platform/Subprocess.h"
#include "support/DynStr0.h"
#include "tests/paths/BuildPaths.h"
#include "tools/vantorexport/FieldCamera.h"
#include "viewer/VantorGraphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace VantorSpecs;

using GeneratedMatch::Snapshots;
using GeneratedMatch::StepMs;
constexpr int ShortSnapshots = 100;
constexpr double PngSeconds = 20.0;

std::vector<Snapshot> match;
std::string folder; // temporary, removed at the end
std::string longTrace, shortTrace;
std::string program, baseline, ffmpeg;

void WriteTrace(const std::string& path, int count) {
    DynStr name;
    DynStr0::dStrInC(path, name);
    TraceFileIO::OpenOutFile(name);
    for (int s = 0; s < count; ++s) {
        const Snapshot& snap = match[static_cast<size_t>(s)];
        TraceFileIO::PutNextState(snap.time, snap.pucks, snap.bumpers, snap.sleds);
    }
    TraceFileIO::CloseOutFile();
}

void Render(benchmark::State& state) {
    size_t k = 0;
    for (auto _ : state) {
        VantorGraphics::SwapDrawingBuffers();
        VantorGraphics::DrawSnapshot(match[k]);
        k = (k + 1) % match.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void Camera(benchmark::State& state) {
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FieldCamera::Take(match[k]).rgb.data());
        k = (k + 1) % match.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

struct ChildRun {
    int status = -1;
    double seconds = 0, cpu = 0, rssMb = 0;
    std::string errors;
};

// Runs `argv` with its output thrown away and its error output kept; wall-clock time from
// the start to its exit, processor time and peak resident set (its own and those of the
// children it waited for).
ChildRun RunProgram(const std::vector<std::string>& argv) {
    ChildRun run;
    const std::string errFile = folder + "/errors.txt";
    platform::SpawnOptions options;
    options.argv = argv;
    options.out = platform::Stream::Null();
    options.err = platform::Stream::File(errFile);
    platform::Subprocess child;
    const auto start = std::chrono::steady_clock::now();
    const platform::OsResult started = child.Start(options);
    if (!started.ok()) {
        run.errors = "cannot start " + argv[0] + ": " + started.Text();
        return run;
    }
    const platform::ExitStatus ended = child.Wait();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = ended.Number();
    run.cpu = ended.cpuSeconds;
    run.rssMb = static_cast<double>(ended.peakRssKiB) / 1024.0;
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

enum class Kind { Png, Gif, Mp4 };

// One export per iteration with the given binary; arg 1 = the long trace, 0 = the short.
void Export(benchmark::State& state, const std::string* binary, Kind kind) {
    const bool isLong = state.range(0) == 1;
    const std::string& trace = isLong ? longTrace : shortTrace;
    const int snapshots = isLong ? Snapshots : ShortSnapshots;
    double playSeconds = (snapshots - 1) * StepMs / 1000.0;
    long frames = snapshots;
    std::vector<std::string> argv = {*binary, trace};
    const std::string out = folder + "/out";
    fs::create_directories(out);
    switch (kind) {
    case Kind::Png:
        playSeconds = std::min(playSeconds, PngSeconds);
        frames = std::lround(playSeconds * 1000.0 / StepMs) + 1;
        argv.insert(argv.end(), {out + "/f%04d.png", "-To", std::to_string(PngSeconds)});
        break;
    case Kind::Gif: argv.push_back(out + "/match.gif"); break;
    case Kind::Mp4:
        frames = std::lround(playSeconds * 30) + 1;
        argv.push_back(out + "/match.mp4");
        break;
    }
    double cpu = 0, rss = 0, seconds = 0;
    for (auto _ : state) {
        const ChildRun run = RunProgram(argv);
        fs::remove_all(out);
        fs::create_directories(out);
        if (run.status != 0) {
            state.SkipWithError(("vantorexport failed: " + run.errors).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        cpu += run.cpu;
        rss = std::max(rss, run.rssMb);
    }
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || seconds == 0) return;
    state.SetItemsProcessed(static_cast<int64_t>(frames) * state.iterations());
    state.counters["fps"] = static_cast<double>(frames) * n / seconds;
    state.counters["play"] = seconds / n / playSeconds;
    state.counters["cpu_s"] = cpu / n;
    state.counters["rss_MB"] = rss;
}

// Each kind with this build's program, then with the baseline's, so that the two run
// close in time (--benchmark_enable_random_interleaving mixes their repetitions).
void RegisterExports() {
    struct Entry {
        const char* name;
        Kind kind;
    };
    for (const Entry& e :
         {Entry{"Png", Kind::Png}, Entry{"Gif", Kind::Gif}, Entry{"Mp4", Kind::Mp4}}) {
        if (e.kind == Kind::Mp4 && ffmpeg.empty()) continue;
        for (const std::string* binary : {&program, &baseline}) {
            if (binary->empty()) continue;
            const std::string name = (binary == &baseline ? "Baseline" : "") + std::string(e.name);
            benchmark::RegisterBenchmark(name.c_str(), Export, binary, e.kind)
                ->Arg(0)
                ->Arg(1)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    program = buildpaths::BinDir() + "/vantorexport";
    if (const char* other = std::getenv("VANTOR_EXPORT_BASELINE")) baseline = other;
    ffmpeg = platform::FindProgram("ffmpeg");
    const GeneratedMatch::OffScreenDrawing drawing;
    FieldCamera::Start();
    for (int s = 0; s < Snapshots; ++s) match.push_back(GeneratedMatch::SnapshotAt(s));
    folder =
        (fs::temp_directory_path() / ("vantor-bench-export-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    longTrace = folder + "/long.trace";
    shortTrace = folder + "/short.trace";
    WriteTrace(longTrace, Snapshots);
    WriteTrace(shortTrace, ShortSnapshots);
    std::printf("trace: %d snapshots, %.1f MB; ffmpeg: %s\n", Snapshots,
                static_cast<double>(fs::file_size(longTrace)) / 1e6,
                ffmpeg.empty() ? "not installed, no MP4" : ffmpeg.c_str());
    benchmark::RegisterBenchmark("Render", Render)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Camera", Camera)->Unit(benchmark::kMicrosecond);
    RegisterExports();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
