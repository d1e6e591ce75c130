#pragma once
// The one conversion between the system's timespec and microsecond counts, so that every
// wait and clock reading splits and joins seconds the same way.

#include <cstdint>
#include <ctime>

namespace platform {

// A count of microseconds as a timespec; a negative count is taken as zero (a wait that
// is already over).
timespec TimespecFromMicros(int64_t micros);

// A timespec as whole microseconds; the nanoseconds below a microsecond are dropped.
int64_t MicrosFromTimespec(const timespec& time);

} // namespace platform
