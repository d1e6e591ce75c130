#pragma once
// The wall times of the replay: a system time in seconds and microseconds, the deadline
// of a snapshot (a start time plus the snapshot's match time) and the time between two
// system times. Pure arithmetic; the caller reads the clock.

#include <cstdint>

namespace ReplayTime {

struct SysTime {
    uint32_t seconds;
    uint32_t micros;
};

// An absolute deadline: the start time plus a snapshot time in milliseconds. False when
// the time is not a number, negative, or too large for the arithmetic (2^32 microseconds
// or more).
bool Deadline(SysTime start, float timeMs, SysTime& deadline);

// End minus start, borrowing a second when the microseconds go below zero.
SysTime Elapsed(SysTime start, SysTime end);

// A system time as microseconds, and back, for comparisons and sums.
inline int64_t Micros(SysTime t) {
    return int64_t{t.seconds} * 1000000 + t.micros;
}
inline SysTime FromMicros(int64_t us) {
    return {static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000)};
}

} // namespace ReplayTime
