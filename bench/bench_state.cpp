// The player's side of one turn without the engine and the scheduler: a full state message
// (largest size, both trails full) is put into an anonymous pipe and read back with
// InGameState, against readers that only split the same bytes into 124 lines through the
// same pipe (with a wait and a read per refill, and with the reader's own ReadWithin
// refills). A move written with OutGameMove into a pipe that is drained after each turn,
// against its ten pieces written with the same calls alone. The differences are what the
// player adds to a turn on top of moving the bytes.

#include "platform/PipeService.h"
#include "player/PlayerLib.h"
#include "support/DynStr3Policies.h"
#include "tools/botcheck/Messages.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace Service = platform::PipeService;

namespace {

std::string Message() {
    Botcheck::SnapshotSource source = Botcheck::SyntheticMatch();
    VantorSpecs::Snapshot previous{};
    VantorSpecs::Snapshot current{};
    source(previous);
    source(current);
    return Botcheck::StateMessage(17, current, &previous);
}

// An anonymous pipe adopted by the pipe service: the write end stays a plain descriptor.
struct PipePair {
    PipePair() {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        reader = Service::Adopt(fds[0], Service::ModeOldFile);
        writer = fds[1];
    }
    ~PipePair() {
        Service::Close(reader);
        close(writer);
    }
    void Put(const std::string& text) const {
        if (write(writer, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
    }
    Service::Handle reader = 0;
    int writer = -1;
};

void BM_InGameState(benchmark::State& state) {
    setenv("VANTOR_ANSWERS", "", 1);
    PlayerLib::Init();
    const std::string message = Message();
    PipePair pair;
    PipeIO::PipeRec rec;
    rec.FH = pair.reader;
    rec.Timeout = 200;
    int32_t turn = 0;
    static PlayerLib::PlayerPucks pucks;
    static PlayerLib::PlayerBumpers bumpers;
    static PlayerLib::PlayerSleds sleds;
    for (auto _ : state) {
        pair.Put(message);
        PlayerLib::InGameState(&rec, turn, pucks, bumpers, sleds);
        benchmark::DoNotOptimize(sleds);
    }
    if (turn != 17) state.SkipWithError("the message was misread");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
    rec.FH = 0;
    PlayerLib::Term();
    DynStr3Policies::Init();
}

// Puts the message into the pipe and reads it back in pieces of up to 1024 bytes with
// `refill` (the bytes read; 0 or less when the read failed), only finding the line ends.
template <typename Refill>
void SplitLines(benchmark::State& state, Refill refill) {
    const std::string message = Message();
    PipePair pair;
    for (auto _ : state) {
        pair.Put(message);
        int lines = 0;
        while (lines < Botcheck::StateMessageLines) {
            char buffer[1024];
            const int32_t got = refill(pair.reader, buffer, static_cast<int32_t>(sizeof buffer));
            if (got <= 0) std::abort();
            const char* const end = buffer + got;
            for (const char* at = buffer; (at = static_cast<const char*>(std::memchr(
                                               at, '\n', static_cast<size_t>(end - at))));
                 ++at)
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
}

// A plain line splitter: a wait and a read for every 1024 bytes.
void BM_BareLines(benchmark::State& state) {
    SplitLines(state, [](Service::Handle in, char* buffer, int32_t size) {
        if (Service::WaitForChar(in, 200000) == 0) return int32_t{0};
        return Service::Read(in, buffer, size);
    });
}

// The calls InGameState makes (refills of 1024 bytes through ReadWithin) and nothing else:
// what InGameState costs beyond this is its parsing.
void BM_SameCallsLines(benchmark::State& state) {
    SplitLines(state, [](Service::Handle in, char* buffer, int32_t size) {
        return Service::ReadWithin(in, buffer, size, 200000);
    });
}

void BM_OutGameMove(benchmark::State& state) {
    setenv("VANTOR_ANSWERS", "", 1);
    PipePair pair; // Written through the adopted read end's partner: swap the roles.
    PipeIO::PipeRec rec;
    rec.FH = Service::Adopt(dup(pair.writer), Service::ModeNewFile);
    rec.ReadMode = false;
    char drain[4096];
    for (auto _ : state) {
        PlayerLib::OutGameMove(&rec, {-0.25f, 12.5f}, {0.0f, 0.0f}, 3.75f);
        state.PauseTiming();
        (void)Service::Read(pair.reader, drain, sizeof drain);
        state.ResumeTiming();
    }
    Service::Close(rec.FH);
}

// The move's ten pieces written with the pipe service's calls alone: what OutGameMove
// costs beyond this is its formatting and checks.
void BM_SameCallsMove(benchmark::State& state) {
    PipePair pair;
    const Service::Handle out = Service::Adopt(dup(pair.writer), Service::ModeNewFile);
    static const char* const pieces[] = {"-0.25", " ",    "12.50", " ",    "0.00",
                                         " ",     "0.00", " ",     "3.75", "\n"};
    char drain[4096];
    for (auto _ : state) {
        for (const char* piece : pieces) {
            const auto n = static_cast<int32_t>(std::strlen(piece));
            if (Service::Write(out, piece, n) != n) std::abort();
        }
        state.PauseTiming();
        (void)Service::Read(pair.reader, drain, sizeof drain);
        state.ResumeTiming();
    }
    Service::Close(out);
}

// The conversions alone, over every token of the message.
void BM_ParseReals(benchmark::State& state) {
    const std::string message = Message();
    std::vector<std::string_view> tokens;
    for (size_t at = 0; at < message.size();) {
        const size_t end = message.find_first_of(" \t\n", at);
        if (end > at) tokens.emplace_back(message.data() + at, end - at);
        at = end + 1;
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::string_view t : tokens) {
            float v = 0.0f;
            PlayerLib::ParseReal(t, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tokens.size()));
}

BENCHMARK(BM_InGameState);
BENCHMARK(BM_ParseReals);
BENCHMARK(BM_BareLines);
BENCHMARK(BM_SameCallsLines);
BENCHMARK(BM_OutGameMove);
BENCHMARK(BM_SameCallsMove);

} // namespace

BENCHMARK_MAIN();
