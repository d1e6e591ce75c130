/*
 * Splits microsecond counts into the seconds and nanoseconds the system uses, and joins them
 * again.
 */
#include "platform/TimeSpec.h"

namespace platform {

namespace {
constexpr int64_t MicrosPerSecond = 1000000;
constexpr int64_t NanosPerMicro = 1000;
} // namespace

timespec TimespecFromMicros(int64_t micros) {
    if (micros < 0) micros = 0;
    timespec time{};
    time.tv_sec = static_cast<time_t>(micros / MicrosPerSecond);
    // 1500000 microseconds give 1 second and 500000 * 1000 = 500000000 nanoseconds.
    time.tv_nsec = static_cast<long>(micros % MicrosPerSecond * NanosPerMicro);
    return time;
}

int64_t MicrosFromTimespec(const timespec& time) {
    return int64_t{time.tv_sec} * MicrosPerSecond + int64_t{time.tv_nsec} / NanosPerMicro;
}

} // namespace platform
