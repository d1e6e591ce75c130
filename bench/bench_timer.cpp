// How late a paced wait returns after its absolute deadline: WaitATimer on the
// wait-until unit against a plain clock_nanosleep to the same kind of deadline, both
// measured in the same run. Each iteration waits 10 ms; the counters give the median
// and the 99th percentile of the lateness in microseconds.

#include "platform/TimeSpec.h"
#include "support/AmigaTimer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

constexpr int64_t PeriodMicros = 10000;
constexpr int Waits = 300;

int64_t NowMicros() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return platform::MicrosFromTimespec(now);
}

void Report(benchmark::State& state, std::vector<double> late) {
    std::sort(late.begin(), late.end());
    const auto at = [&](double q) {
        return late[std::min(late.size() - 1, static_cast<size_t>(std::lround(
                                                  q * static_cast<double>(late.size() - 1))))];
    };
    state.counters["late_median_us"] = at(0.5);
    state.counters["late_p99_us"] = at(0.99);
    state.counters["late_max_us"] = late.back();
}

void BM_WaitATimerLateness(benchmark::State& state) {
    AmigaTimer::Init();
    AmigaTimer::TimerHandle timer = AmigaTimer::NoTimer;
    if (!AmigaTimer::OpenATimer(timer, 3)) {
        state.SkipWithError("OpenATimer FAIL");
        return;
    }
    std::vector<double> late;
    for (auto _ : state) {
        const int64_t deadline = NowMicros() + PeriodMicros;
        uint32_t bit = 0;
        uint32_t received = 0;
        AmigaTimer::StartATimer(timer, static_cast<uint32_t>(deadline / 1000000),
                                static_cast<uint32_t>(deadline % 1000000), bit);
        AmigaTimer::WaitATimer(timer, 0, received);
        late.push_back(static_cast<double>(NowMicros() - deadline));
    }
    AmigaTimer::CloseATimer(timer);
    AmigaTimer::Term();
    Report(state, std::move(late));
}

// The same deadlines slept to directly, as the floor the kernel allows.
void BM_ClockNanosleepLateness(benchmark::State& state) {
    std::vector<double> late;
    for (auto _ : state) {
        const int64_t deadline = NowMicros() + PeriodMicros;
        const timespec until = platform::TimespecFromMicros(deadline);
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
        late.push_back(static_cast<double>(NowMicros() - deadline));
    }
    Report(state, std::move(late));
}

} // namespace

BENCHMARK(BM_WaitATimerLateness)->Iterations(Waits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClockNanosleepLateness)->Iterations(Waits)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
