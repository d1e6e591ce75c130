// Reading drawing records: a match of 3600 turns with 30 records a turn (circles, lines,
// crosses, texts and a log line, as the writers write them), fed to the reader in 64 KB
// pieces as a growing file would be, against a floor that only splits the same pieces into
// lines. Both report records (lines) per second and bytes per second.

#include "model/BotDrawing.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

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

BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LineSplitFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
