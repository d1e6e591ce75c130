// Dynamic strings: what the sizing policy saves when a line buffer is refilled character
// by character (as the pipe and trace readers do), and the cost of splitting a line into
// tokens.

#include "support/DynStr.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

namespace P = DynStr3Policies;

// Refills one reused buffer with a 100-character line, one character at a time.
void RefillLine(benchmark::State& state, int32_t kind, uint8_t flags, uint32_t low, uint32_t high) {
    P::SetEmbeddedDynStrPolicy(kind, flags, low, high, 0);
    DynStr line;
    for (auto _ : state) {
        DynStr3::dStrInE("", line);
        for (int i = 0; i < 100; ++i) DynStr3::dChrCat(static_cast<char>('0' + i % 10), line);
        benchmark::DoNotOptimize(line.text.get());
    }
    P::SetEmbeddedDynStrPolicy(P::StdPolicy, 0, 0, 0, 0);
}

void BM_RefillStandard(benchmark::State& state) {
    RefillLine(state, P::StdPolicy, 0, 0, 0);
}
void BM_RefillNoShrink2100(benchmark::State& state) {
    RefillLine(state, P::ExpectedRangePolicy, P::NoShrink, 2100, 2100);
}
void BM_RefillExactFit(benchmark::State& state) {
    RefillLine(state, P::ExactFitPolicy, 0, 0, 0);
}

void BM_Tokens(benchmark::State& state) {
    DynStr line;
    DynStr3::dStr0Cat("  1   123.456   654.321\t 1.5  -2.25  0  175  12.5 13.5 14.5 15.5", line);
    DynStr token;
    for (auto _ : state) {
        int32_t pos = 0;
        int count = 0;
        for (;;) {
            DynStr2A::dNextToken(line, WhiteSpaceDelims, token, pos);
            if (token.length == 0) break;
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}

BENCHMARK(BM_RefillStandard);
BENCHMARK(BM_RefillNoShrink2100);
BENCHMARK(BM_RefillExactFit);
BENCHMARK(BM_Tokens);

} // namespace

BENCHMARK_MAIN();
