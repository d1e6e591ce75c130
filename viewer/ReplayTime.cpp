/*
 * Adds match time to wall time and subtracts wall times, keeping microseconds below one million.
 */
#include "viewer/ReplayTime.h"

namespace ReplayTime {

bool Deadline(SysTime start, float timeMs, SysTime& result) {
    // The microseconds are truncated to 32 bits; from 2^32 on the deadline would wrap.
    const float micros = 1000.0f * timeMs;
    // Written as negated comparisons so that NaN fails too.
    if (!(timeMs >= 0.0f) || !(micros < 4294967296.0f)) return false;
    result.seconds = start.seconds + static_cast<uint32_t>(timeMs) / 1000;
    result.micros = start.micros + static_cast<uint32_t>(micros) % 1000000;
    // Carries a second: 10 s 600000 plus 2500 ms gives 12 s 1100000, hence 13 s 100000.
    if (result.micros >= 1000000) {
        result.micros -= 1000000;
        result.seconds += 1;
    }
    return true;
}

SysTime Elapsed(SysTime start, SysTime end) {
    if (end.micros < start.micros)
        return {end.seconds - start.seconds - 1, 1000000 - start.micros + end.micros};
    return {end.seconds - start.seconds, end.micros - start.micros};
}

} // namespace ReplayTime
