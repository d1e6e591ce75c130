#pragma once
// The one rule for snapshot times, which every program that reads a trace applies through
// the trace reader: a time is in milliseconds since the start of the match, so it is not
// negative; snapshots come in the order they happened, so a time is not earlier than the
// one before (the same time again is allowed, and a long pause is no fault either: readers of
// the replay itself waive this, see TraceReader::TimeOrder); and the
// replay times every snapshot in 32-bit microseconds from its start, so a time stays below
// 2^32 microseconds (about 71.6 minutes).

#include <cstdint>
#include <string>

namespace SnapshotTime {

// 2^32 microseconds: the first time a replay cannot time.
inline constexpr float LimitMicros = 4294967296.0f;

enum class Verdict : std::uint8_t { Valid, BeforeStart, TooLate, Backwards };

// Whether a snapshot may have the time `timeMs` after one at `previousMs` (`hasPrevious`
// false for the first snapshot). The limit is tested as the replay computes its deadline,
// in single precision, so that every time allowed here gives a deadline. NaN is before the
// start.
inline Verdict Judge(float timeMs, bool hasPrevious, float previousMs) {
    if (!(timeMs >= 0.0f)) return Verdict::BeforeStart;
    if (!(1000.0f * timeMs < LimitMicros)) return Verdict::TooLate;
    if (hasPrevious && timeMs < previousMs) return Verdict::Backwards;
    return Verdict::Valid;
}

// The verdict in words: "the time -40.00 ms is before the start of the match", "the time
// 80.00 ms is earlier than the snapshot before (120.00 ms)", ...; "" for a valid time.
std::string Explain(Verdict verdict, float timeMs, float previousMs);

} // namespace SnapshotTime
