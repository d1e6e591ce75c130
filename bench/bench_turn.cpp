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
// Counters: turns per second and the round-trip latency (median, 99th percentile); after
// the runs the medians, the 99th percentiles and their ratios are printed.

#include "platform/PipeService.h"
#include "tools/botcheck/Engine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace Service = platform::PipeService;

namespace {

constexpr int TurnsPerRun = 2000;

std::map<std::string, std::vector<double>> latencies; // per player, over all repetitions

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Reads whole state messages and answers each with the same move, nothing else.
int BareResponder(const std::string& cmd, const std::string& state) {
    const int32_t in = Service::Open("PIPE:" + Upper(state), Service::ModeOldFile);
    const int32_t out = Service::Open("PIPE:" + Upper(cmd), Service::ModeNewFile);
    if (in == 0 || out == 0) return 1;
    static const char move[] = "0.00 0.00 0.00 0.00 0.00\n";
    std::string pending;
    for (;;) {
        int lines = 0;
        bool last = false;
        size_t from = 0;
        while (lines < Botcheck::StateMessageLines) {
            const size_t lf = pending.find('\n', from);
            if (lf != std::string::npos) {
                if (lines == 0) last = pending.compare(0, 2, "-1") == 0;
                ++lines;
                from = lf + 1;
                continue;
            }
            if (Service::WaitForChar(in, 2000000) == 0) return 2;
            char buffer[4096];
            const int32_t got = Service::Read(in, buffer, sizeof buffer);
            if (got <= 0) return 3;
            pending.append(buffer, static_cast<size_t>(got));
        }
        pending.erase(0, from);
        if (last) return 0;
        if (Service::Write(out, move, sizeof move - 1) != sizeof move - 1) return 4;
    }
}

// Reads whole state messages in refills of 1024 bytes and answers each with the zero move
// in ten writes, as a player built on the pipe transport does, without parsing anything.
int SameCallsResponder(const std::string& cmd, const std::string& state) {
    const int32_t in = Service::Open("PIPE:" + Upper(state), Service::ModeOldFile);
    const int32_t out = Service::Open("PIPE:" + Upper(cmd), Service::ModeNewFile);
    if (in == 0 || out == 0) return 1;
    static const char* const pieces[] = {"0.00", " ",    "0.00", " ",    "0.00",
                                         " ",    "0.00", " ",    "0.00", "\n"};
    char buffer[1024];
    int32_t filled = 0;
    int32_t at = 0;
    for (;;) {
        bool last = false;
        for (int lines = 0; lines < Botcheck::StateMessageLines;) {
            if (at == filled) {
                filled = Service::ReadWithin(in, buffer, sizeof buffer, 2000000);
                if (filled <= 0) return 2;
                at = 0;
            }
            const char* lf = static_cast<const char*>(
                std::memchr(buffer + at, '\n', static_cast<size_t>(filled - at)));
            if (lines == 0 && at + 1 < filled && buffer[at] == '-' && buffer[at + 1] == '1')
                last = true;
            if (lf == nullptr) {
                at = filled;
                continue;
            }
            at = static_cast<int32_t>(lf - buffer) + 1;
            ++lines;
        }
        if (last) return 0;
        for (const char* piece : pieces) {
            const auto n = static_cast<int32_t>(std::strlen(piece));
            if (Service::Write(out, piece, n) != n) return 4;
        }
    }
}

// Reads state messages as Dicebot's pipe layer does (each refill waits for input, then
// reads at most 1024 bytes) and answers each with a move of Dicebot's width in ten writes,
// without parsing anything.
int DicebotSameCallsResponder(const std::string& cmd, const std::string& state) {
    const int32_t in = Service::Open("PIPE:" + Upper(state), Service::ModeOldFile);
    const int32_t out = Service::Open("PIPE:" + Upper(cmd), Service::ModeNewFile);
    if (in == 0 || out == 0) return 1;
    static const char* const pieces[] = {"  0.00", " ",      "  0.00", " ",      "  0.00",
                                         " ",      "  0.00", " ",      "  0.00", "\n"};
    char buffer[1024];
    int32_t filled = 0;
    int32_t at = 0;
    for (;;) {
        bool last = false;
        for (int lines = 0; lines < Botcheck::StateMessageLines;) {
            if (at == filled) {
                if (Service::WaitForChar(in, 200000) == 0) return 2;
                filled = Service::Read(in, buffer, sizeof buffer);
                if (filled <= 0) return 3;
                at = 0;
            }
            const char* lf = static_cast<const char*>(
                std::memchr(buffer + at, '\n', static_cast<size_t>(filled - at)));
            if (lines == 0 && at + 1 < filled && buffer[at] == '-' && buffer[at + 1] == '1')
                last = true;
            if (lf == nullptr) {
                at = filled;
                continue;
            }
            at = static_cast<int32_t>(lf - buffer) + 1;
            ++lines;
        }
        if (last) return 0;
        for (const char* piece : pieces) {
            const auto n = static_cast<int32_t>(std::strlen(piece));
            if (Service::Write(out, piece, n) != n) return 4;
        }
    }
}

// Where the engine and the players run (VANTOR_BENCH_PIN). Left to the scheduler ("none"),
// a player sometimes shares the engine's processor and sometimes not, and the wake-up
// through another processor costs more than the players differ, so run-to-run figures
// swing by a factor of two on a small virtual machine. "same" (the default) runs the
// engine and every player on processor 0: the figures then repeat within a few per cent.
// "split" runs the players on processor 1 and the engine on processor 0.
enum class Placement { None, Same, Split };

Placement ChosenPlacement() {
    const char* pin = std::getenv("VANTOR_BENCH_PIN");
    const std::string choice = pin == nullptr ? "same" : pin;
    if (choice == "split" && sysconf(_SC_NPROCESSORS_ONLN) >= 2) return Placement::Split;
    if (choice == "same") return Placement::Same;
    return Placement::None;
}

const char* PlacementText(Placement placement) {
    switch (placement) {
    case Placement::Same: return "engine and players on processor 0";
    case Placement::Split: return "players on processor 1, engine on processor 0";
    case Placement::None: break;
    }
    return "left to the scheduler";
}

void RunOn(int processor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    (void)sched_setaffinity(0, sizeof set, &set);
}

// Before a player starts (it inherits the affinity) and after.
void PlaceBeforeStart(Placement placement) {
    if (placement != Placement::None) RunOn(placement == Placement::Split ? 1 : 0);
}
void PlaceAfterStart(Placement placement) {
    if (placement != Placement::None) RunOn(0);
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1,
                      static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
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
        started = engine.Start({std::string(VANTOR_BIN_DIR) + "/" + player});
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
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    argc = count;
    argv = args.data();
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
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
