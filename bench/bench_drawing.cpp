// Reading drawing records: a match of 3600 turns with 30 records a turn (circles, lines,
// crosses, texts and a log line, as the writers write them), fed to the reader in 64 KB
// pieces as a growing file would be, against a floor that only splits the same pieces into
// lines. Both report records (lines) per second and bytes per second.
//
// botcheck's path (--debug-out): the player's file grows by one turn's records at a time,
// one write each as the writers append; botcheck reads it after every turn, places the
// records at their snapshots and writes the file of records at the end (`Collect`; its
// counter `write_ms` is the wall time of that last step alone). Beside it the same appends
// alone (`Appends`), the player's part of that time.

#include "model/BotDrawing.h"
#include "tools/botcheck/DrawingCollector.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Turns = 3600;
constexpr int PerTurn = 30;
constexpr size_t Piece = 65536;

const std::string& Match() {
    static const std::string text = [] {
        std::string out;
        BotDrawing::Record r;
        for (int turn = 1; turn <= Turns; ++turn) {
            r.turn = turn;
            for (int i = 0; i < PerTurn; ++i) {
                r.kind = static_cast<BotDrawing::Kind>(i % 5);
                r.colour = static_cast<BotDrawing::Colour>(i % 9);
                r.layer = i % 2 == 0 ? "aim" : "plan";
                r.a = {float(turn % 800) + 0.25f, float(i * 25) + 0.5f};
                r.b = {float((turn * 7) % 800), float(800 - i * 25)};
                r.size = float(i) + 1.5f;
                r.text = "puck " + std::to_string(i) + " at turn " + std::to_string(turn);
                out += BotDrawing::Format(r) + "\n";
            }
        }
        return out;
    }();
    return text;
}

void BM_Reader(benchmark::State& state) {
    const std::string& text = Match();
    size_t records = 0;
    for (auto _ : state) {
        BotDrawing::Reader reader(1 << 20);
        for (size_t at = 0; at < text.size(); at += Piece)
            reader.Add(std::string_view(text).substr(at, Piece));
        reader.Finish();
        records = reader.Records().size();
        benchmark::DoNotOptimize(records);
    }
    if (records != size_t{Turns} * PerTurn) state.SkipWithError("records were lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * Turns * PerTurn);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LineSplitFloor(benchmark::State& state) {
    const std::string& text = Match();
    for (auto _ : state) {
        size_t lines = 0;
        for (size_t at = 0; at < text.size(); at += Piece) {
            const std::string_view piece = std::string_view(text).substr(at, Piece);
            const char* p = piece.data();
            const char* end = p + piece.size();
            while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) !=
                   nullptr) {
                ++lines;
                ++p;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Turns * PerTurn);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

std::string folder; // the files of botcheck's path; made by main, removed at its end

// The match's text cut at the turns: one piece per turn, as a player appends it.
const std::vector<std::string_view>& TurnPieces() {
    static const std::vector<std::string_view> pieces = [] {
        std::vector<std::string_view> out;
        const std::string_view text = Match();
        size_t start = 0;
        for (int turn = 0; turn < Turns; ++turn) {
            size_t end = start;
            for (int i = 0; i < PerTurn; ++i) end = text.find('\n', end) + 1;
            out.push_back(text.substr(start, end - start));
            start = end;
        }
        return out;
    }();
    return pieces;
}

// The player's appends, turn by turn, with botcheck's reads after each when `collect`.
void BotcheckPath(benchmark::State& state, bool collect) {
    const std::string player = folder + "/drawings.txt", out = folder + "/out.txt";
    int64_t records = 0;
    double writeSeconds = 0.0; // of the file of records at the end
    for (auto _ : state) {
        std::error_code ignored;
        std::filesystem::remove(player, ignored);
        Botcheck::DrawingCollector collector;
        std::string error;
        if (collect && !collector.Open(folder, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::FILE* file = std::fopen(player.c_str(), "ab");
        if (file == nullptr) {
            state.SkipWithError("cannot append to the player's file");
            return;
        }
        int32_t turn = 1;
        for (const std::string_view piece : TurnPieces()) {
            if (collect) collector.Sent(turn, turn);
            std::fwrite(piece.data(), 1, piece.size(), file);
            std::fflush(file);
            if (collect) collector.Collect();
            ++turn;
        }
        std::fclose(file);
        if (collect) {
            collector.Finish();
            const auto start = std::chrono::steady_clock::now();
            if (!collector.Write(out, {"benchmark"}, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            writeSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            records = collector.Note().records;
        }
    }
    if (collect && records != int64_t{Turns} * PerTurn) state.SkipWithError("records were lost");
    state.SetItemsProcessed(int64_t(state.iterations()) * Turns * PerTurn);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Match().size()));
    if (collect)
        state.counters["write_ms"] =
            benchmark::Counter(writeSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_BotcheckAppends(benchmark::State& state) {
    BotcheckPath(state, false);
}

void BM_BotcheckCollect(benchmark::State& state) {
    BotcheckPath(state, true);
}

BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LineSplitFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_BotcheckAppends)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_BotcheckCollect)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

int main(int argc, char** argv) {
    folder = (std::filesystem::temp_directory_path() /
              ("vantor-bench-drawing-" + std::to_string(getpid())))
                 .string();
    std::error_code made;
    if (!std::filesystem::create_directory(folder, made)) {
        std::fprintf(stderr, "bench_drawing: cannot make %s\n", folder.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    const bool known = !benchmark::ReportUnrecognizedArguments(argc, argv);
    if (known) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return known ? 0 : 1;
}
