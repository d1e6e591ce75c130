// One turn of a match as the engine sees it: the state message out, the move back. The two
// real players against responders that only read the 124 lines and write a fixed move, all
// driven by botcheck's engine side over FIFOs of the pipe service in the same run:
// - the bare responder reads 4096 bytes at a time and writes the move in one piece;
// - the same-calls responder makes the OS calls Idlebot's line reader and move writer make
//   (refills of 1024 bytes through ReadWithin, the move in ten pieces) and nothing else,
//   so Idlebot's distance to it is what parsing and the libraries add;
// - the Dicebot same-calls responder does the same for Dicebot's own pipe layer (a wait of
//   at most 0.2 seconds and a read of 1024 bytes per refill, the move in ten pieces of
//   "%6.2f" and blanks).
// The engine and the players run on processors chosen by VANTOR_BENCH_PIN (bench/Placement.h;
// by default the players on processor 1, the engine on processor 0).
// Counters: turns per second and the round-trip latency (median, 99th percentile); after
// the runs the medians, the 99th percentiles and their ratios are printed.
// VANTOR_BENCH_BASELINE=DIR adds the idlebot and dicebot programs of DIR (another build's
// bin folder, an earlier commit for one) to the same interleaved run, with their ratios
// and those of the players here to them: before and after side by side.

#include "bench/Interleaved.h"
#include "bench/Placement.h"
#include "bench/Responders.h"
#include "tests/paths/BuildPaths.h"
#include "tools/botcheck/Engine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using BenchResponders::BareResponder;
using BenchResponders::DicebotSameCallsResponder;
using BenchResponders::SameCallsResponder;
using BenchSupport::ChosenPlacement;
using BenchSupport::PlaceAfterStart;
using BenchSupport::PlaceBeforeStart;
using BenchSupport::Placement;
using BenchSupport::PlacementText;

constexpr int TurnsPerRun = 2000;

std::map<std::string, std::vector<double>> latencies; // per player, over all repetitions

std::string BaselineDir() {
    const char* dir = std::getenv("VANTOR_BENCH_BASELINE");
    return dir == nullptr ? "" : dir;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1,
                      static_cast<size_t>(std::lround(q * static_cast<double>(v.size() - 1))))];
}

void Turns(benchmark::State& state, const std::string& player) {
    setenv("VANTOR_ANSWERS", "", 1);
    Botcheck::Options options;
    options.turns = INT_MAX;
    Botcheck::Engine engine(options);
    const Placement placement = ChosenPlacement();
    PlaceBeforeStart(placement);
    // Dicebot greets on its standard output: it goes to /dev/null, not into the report.
    std::fflush(stdout);
    const int shown = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    bool started = false;
    if (player == "idlebot" || player == "dicebot")
        started = engine.Start({buildpaths::BinDir() + "/" + player});
    else if (player == "idlebot baseline" || player == "dicebot baseline")
        started = engine.Start({BaselineDir() + "/" + player.substr(0, player.find(' '))});
    else if (player == "bare")
        started = engine.Start(BareResponder);
    else if (player == "same calls")
        started = engine.Start(SameCallsResponder);
    else
        started = engine.Start(DicebotSameCallsResponder);
    if (shown >= 0) dup2(shown, STDOUT_FILENO);
    for (const int fd : {shown, quiet})
        if (fd >= 0) close(fd);
    PlaceAfterStart(placement);
    if (!started) {
        state.SkipWithError("the player did not connect");
        return;
    }
    std::vector<double> run;
    run.reserve(TurnsPerRun);
    for (auto _ : state) {
        if (!engine.PlayTurn()) {
            state.SkipWithError("the match broke off");
            break;
        }
        run.push_back(engine.lastLatencyMs());
    }
    engine.Finish();
    if (!engine.report().violations.empty())
        state.SkipWithError(engine.report().violations.front().c_str());
    state.counters["turns_per_s"] =
        benchmark::Counter(static_cast<double>(run.size()), benchmark::Counter::kIsRate);
    state.counters["latency_median_ms"] = Quantile(run, 0.5);
    state.counters["latency_p99_ms"] = Quantile(run, 0.99);
    auto& all = latencies[player];
    all.insert(all.end(), run.begin(), run.end());
}

void BM_TurnIdlebot(benchmark::State& state) {
    Turns(state, "idlebot");
}
void BM_TurnBareResponder(benchmark::State& state) {
    Turns(state, "bare");
}
void BM_TurnSameCallsResponder(benchmark::State& state) {
    Turns(state, "same calls");
}
void BM_TurnDicebot(benchmark::State& state) {
    Turns(state, "dicebot");
}
void BM_TurnDicebotSameCallsResponder(benchmark::State& state) {
    Turns(state, "dicebot same calls");
}

// The repetitions of all of them run interleaved (see main), so all see the same load.
BENCHMARK(BM_TurnBareResponder)
    ->Iterations(TurnsPerRun)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnSameCallsResponder)
    ->Iterations(TurnsPerRun)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnIdlebot)
    ->Iterations(TurnsPerRun)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnDicebotSameCallsResponder)
    ->Iterations(TurnsPerRun)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TurnDicebot)
    ->Iterations(TurnsPerRun)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!BenchSupport::InitializeInterleaved(argc, argv)) return 1;
    if (!BaselineDir().empty()) {
        for (const char* player : {"idlebot baseline", "dicebot baseline"}) {
            benchmark::RegisterBenchmark(
                (std::string("BM_Turn ") + player).c_str(),
                [player](benchmark::State& state) { Turns(state, player); })
                ->Iterations(TurnsPerRun)
                ->Repetitions(5)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("placement: %s\n", PlacementText(ChosenPlacement()));
    // Each ratio: a player against the responder that makes its system calls, and Idlebot
    // against the bare responder.
    const struct {
        const char* name;
        const char* player;
        const char* against;
    } ratios[] = {
        {"idlebot / same-calls", "idlebot", "same calls"},
        {"idlebot / bare", "idlebot", "bare"},
        {"same-calls / bare", "same calls", "bare"},
        {"dicebot / dicebot same-calls", "dicebot", "dicebot same calls"},
        {"dicebot / idlebot", "dicebot", "idlebot"},
        {"idlebot baseline / same-calls", "idlebot baseline", "same calls"},
        {"idlebot baseline / bare", "idlebot baseline", "bare"},
        {"dicebot baseline / dicebot same-calls", "dicebot baseline", "dicebot same calls"},
        {"idlebot / idlebot baseline", "idlebot", "idlebot baseline"},
        {"dicebot / dicebot baseline", "dicebot", "dicebot baseline"},
    };
    for (const double q : {0.5, 0.99}) {
        std::printf("round-trip latency, %s over all turns:", q == 0.5 ? "median" : "p99");
        const char* sep = " ";
        for (const auto& [player, all] : latencies) {
            std::printf("%s%s %.3f ms", sep, player.c_str(), Quantile(all, q));
            sep = ", ";
        }
        std::printf("\nratios of the %s:", q == 0.5 ? "medians" : "p99s");
        sep = " ";
        for (const auto& r : ratios) {
            const auto above = latencies.find(r.player);
            const auto below = latencies.find(r.against);
            if (above == latencies.end() || below == latencies.end()) continue;
            const double base = Quantile(below->second, q);
            if (base <= 0.0 || above->second.empty()) continue;
            std::printf("%s%s %.2f", sep, r.name, Quantile(above->second, q) / base);
            sep = ", ";
        }
        std::printf("\n");
    }
    return 0;
}
