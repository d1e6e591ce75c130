/*
 * Puts a verdict on a snapshot time into words, with the times at fault, as a phrase that fits
 * into a longer message.
 */
#include "model/SnapshotTime.h"

#include <cstdio>

namespace SnapshotTime {

namespace {

std::string Milliseconds(double ms) {
    // The longest float, with sign, two decimals and unit, takes 46 characters here.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f ms", ms);
    return text;
}

} // namespace

std::string Explain(Verdict verdict, float timeMs, float previousMs) {
    const std::string time = "the time " + Milliseconds(timeMs);
    switch (verdict) {
    case Verdict::Valid: return "";
    case Verdict::BeforeStart: return time + " is before the start of the match";
    case Verdict::TooLate:
        // The limit, 4294967296 / 1000, prints as 4294967.30 ms.
        return time + " is past the longest match a replay can time (" +
               Milliseconds(static_cast<double>(LimitMicros) / 1000.0) + ")";
    case Verdict::Backwards:
        return time + " is earlier than the snapshot before (" + Milliseconds(previousMs) + ")";
    }
    return "";
}

} // namespace SnapshotTime
