// What botcheck itself costs: a turn through its engine with the bare responder of
// bench_turn against the same exchange with nothing in between (a prepared message of the
// same size written to an anonymous pipe, the move read back, a responder that only reads
// and writes), and Idlebot's turn through the engine for scale. The repetitions run
// interleaved, so all see the same load; after the runs the medians of the wall time per
// turn, botcheck's overhead (engine with the bare responder minus the raw exchange) and its
// share of Idlebot's median turn are printed. BM_StateMessage is the part of botcheck's own
// work that grows with the message: the synthetic match's next snapshot and the message's
// text. BM_PeakRss runs a whole match in a child process and reports the engine process's
// peak resident set (VmHWM) for 1,000 and 10,000 turns; their medians and the growth per
// turn between them are printed after the runs. The engine and the player run where
// VANTOR_BENCH_PIN says (bench/Placement.h), as in bench_turn.

#include "bench/Interleaved.h"
#include "bench/Placement.h"
#include "bench/Responders.h"
#include "platform/Subprocess.h"
#include "tests/paths/BuildPaths.h"
#include "tools/botcheck/Engine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int TurnsPerRun = 2000;
using Clock = std::chrono::steady_clock;

std::map<std::string, std::vector<double>> turnMs; // per kind, over all repetitions
std::map<int, std::vector<double>> peakKiB;        // per match length, over all repetitions

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A state message as botcheck sends it (124 lines, about 8 KB with both trails full): the
// synthetic match's second one, made once.
std::string PreparedMessage() {
    Botcheck::SnapshotSource source = Botcheck::SyntheticMatch();
    auto first = std::make_unique<VantorSpecs::Snapshot>();
    auto second = std::make_unique<VantorSpecs::Snapshot>();
    source(*first);
    source(*second);
    return Botcheck::StateMessage(2, *second, first.get());
}

int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void EngineTurns(benchmark::State& state, const std::string& kind) {
    setenv("VANTOR_ANSWERS", "", 1);
    Botcheck::Options options;
    options.turns = INT_MAX;
    Botcheck::Engine engine(options);
    const BenchSupport::Placement placement = BenchSupport::ChosenPlacement();
    BenchSupport::PlaceBeforeStart(placement);
    const bool started = kind == "idlebot" ? engine.Start({buildpaths::BinDir() + "/idlebot"})
                                           : engine.Start(BenchResponders::BareResponder);
    BenchSupport::PlaceAfterStart(placement);
    if (!started) {
        state.SkipWithError("the player did not connect");
        return;
    }
    std::vector<double> run;
    run.reserve(TurnsPerRun);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!engine.PlayTurn()) {
            state.SkipWithError("the match broke off");
            break;
        }
        run.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    engine.Finish();
    state.counters["turn_median_ms"] = Median(run);
    auto& all = turnMs[kind];
    all.insert(all.end(), run.begin(), run.end());
}

// The exchange alone: the prepared message out, the move line back, over anonymous pipes
// to a child that reads whole messages and answers each with one write.
void RawTurns(benchmark::State& state) {
    const std::string message = PreparedMessage();
    int toPlayer[2], fromPlayer[2];
    if (pipe(toPlayer) != 0 || pipe(fromPlayer) != 0) {
        state.SkipWithError("no pipes");
        return;
    }
    const int lines = CountLines(message);
    const BenchSupport::Placement placement = BenchSupport::ChosenPlacement();
    BenchSupport::PlaceBeforeStart(placement);
    // The responder reads and writes the pipes' ends it inherits, as a player would.
    const auto respond = [&]() -> int {
        close(toPlayer[1]);
        close(fromPlayer[0]);
        static const char move[] = "0.00 0.00 0.00 0.00 0.00\n";
        int seen = 0;
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(toPlayer[0], buffer, sizeof buffer);
            if (got <= 0) return 0;
            seen += static_cast<int>(std::count(buffer, buffer + got, '\n'));
            while (seen >= lines) {
                seen -= lines;
                if (write(fromPlayer[1], move, sizeof move - 1) != sizeof move - 1) return 1;
            }
        }
    };
    platform::Subprocess responder;
    if (!responder.Start(respond, platform::SpawnOptions{}).ok()) {
        state.SkipWithError("cannot start the responder");
        return;
    }
    BenchSupport::PlaceAfterStart(placement);
    close(toPlayer[0]);
    close(fromPlayer[1]);
    std::vector<double> run;
    run.reserve(TurnsPerRun);
    for (auto _ : state) {
        const auto start = Clock::now();
        if (write(toPlayer[1], message.data(), message.size()) !=
            static_cast<ssize_t>(message.size())) {
            state.SkipWithError("write failed");
            break;
        }
        char answer[64];
        size_t have = 0;
        while (have == 0 || answer[have - 1] != '\n') {
            const ssize_t got = read(fromPlayer[0], answer + have, sizeof answer - have);
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        run.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    close(toPlayer[1]);
    close(fromPlayer[0]);
    (void)responder.Wait();
    state.counters["turn_median_ms"] = Median(run);
    auto& all = turnMs["raw"];
    all.insert(all.end(), run.begin(), run.end());
}

// Botcheck's own work for one message, without the pipes: the synthetic match's next snapshot
// and the message's text.
void BM_StateMessage(benchmark::State& state) {
    Botcheck::SnapshotSource source = Botcheck::SyntheticMatch();
    auto current = std::make_unique<VantorSpecs::Snapshot>();
    auto previous = std::make_unique<VantorSpecs::Snapshot>();
    Botcheck::MessageWriter writer;
    int32_t turn = 1;
    source(*current);
    for (auto _ : state) {
        std::swap(current, previous);
        source(*current);
        benchmark::DoNotOptimize(writer.Write(++turn, *current, previous.get()).data());
    }
}
BENCHMARK(BM_StateMessage)->Unit(benchmark::kMicrosecond);

void BM_RawExchange(benchmark::State& state) {
    RawTurns(state);
}
void BM_EngineBareResponder(benchmark::State& state) {
    EngineTurns(state, "bare");
}
void BM_EngineIdlebot(benchmark::State& state) {
    EngineTurns(state, "idlebot");
}

BENCHMARK(BM_RawExchange)
    ->Iterations(TurnsPerRun)
    ->Repetitions(7)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineBareResponder)
    ->Iterations(TurnsPerRun)
    ->Repetitions(7)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineIdlebot)
    ->Iterations(TurnsPerRun)
    ->Repetitions(7)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The peak resident set of a process, in KiB, from /proc/self/status.
long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// A whole match of `turns` turns against Idlebot, in a child process of its own so that
// its peak is the engine's alone; the child reports it through a pipe.
void BM_PeakRss(benchmark::State& state) {
    const int turns = static_cast<int>(state.range(0));
    long peak = -1;
    for (auto _ : state) {
        int report[2];
        if (pipe(report) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const auto match = [&]() -> int {
            close(report[0]);
            Botcheck::Options options;
            options.turns = turns;
            options.limitMs = 5000;
            long kib = -1;
            {
                Botcheck::Engine engine(options);
                const Botcheck::Report& result = engine.Run({buildpaths::BinDir() + "/idlebot"});
                if (result.Passed()) kib = PeakRssKiB();
            }
            return write(report[1], &kib, sizeof kib) == sizeof kib ? 0 : 1;
        };
        platform::SpawnOptions spawn;
        spawn.Set("VANTOR_ANSWERS", "");
        platform::Subprocess child;
        const bool started = child.Start(match, spawn).ok();
        close(report[1]);
        if (!started || read(report[0], &peak, sizeof peak) != sizeof peak) peak = -1;
        close(report[0]);
        (void)child.Wait();
    }
    if (peak < 0) {
        state.SkipWithError("the match failed");
        return;
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    peakKiB[turns].push_back(static_cast<double>(peak));
}
BENCHMARK(BM_PeakRss)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!BenchSupport::InitializeInterleaved(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("placement: %s\n", BenchSupport::PlacementText(BenchSupport::ChosenPlacement()));
    const double raw = Median(turnMs["raw"]);
    const double bare = Median(turnMs["bare"]);
    const double idle = Median(turnMs["idlebot"]);
    if (raw > 0.0 && bare > 0.0 && idle > 0.0) {
        std::printf("wall time per turn, median over all turns: raw exchange %.3f ms, engine with "
                    "the bare responder %.3f ms, engine with Idlebot %.3f ms\n",
                    raw, bare, idle);
        const double overhead = bare - raw;
        std::printf("botcheck's overhead per turn: %.3f ms = %.1f%% of Idlebot's median turn "
                    "(limit 10%%); engine+bare / raw %.2f, idlebot / engine+bare %.2f\n",
                    overhead, 100.0 * overhead / idle, bare / raw, idle / bare);
    }
    const double shortPeak = Median(peakKiB[1000]);
    const double longPeak = Median(peakKiB[10000]);
    if (shortPeak > 0.0 && longPeak > 0.0) {
        std::printf("peak resident set of a match against Idlebot, median: 1,000 turns %.0f KiB, "
                    "10,000 turns %.0f KiB; %.1f bytes more per turn\n",
                    shortPeak, longPeak, (longPeak - shortPeak) * 1024.0 / 9000.0);
    }
    return 0;
}
