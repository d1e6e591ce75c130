#pragma once
// Which snapshots an export shows, worked out from the snapshot times alone (in
// milliseconds, file order). Match times given in seconds are compared with the times as
// the reader holds them (floats), so a time typed as the trace writes it matches exactly.

#include <optional>
#include <vector>

namespace Schedule {

// The last snapshot whose time is at or before `seconds`; none when every snapshot is later.
std::optional<long> SnapshotAt(const std::vector<float>& times, double seconds);

// True when `seconds` lies after the last snapshot's time (compared as the reader holds
// the times), so that no snapshot of the match is shown at that time.
bool PastTheEnd(const std::vector<float>& times, double seconds);

// The snapshots from `from` to `to` seconds (both included; unset = open): first and last
// index. False when no snapshot lies in the range.
bool Range(const std::vector<float>& times, std::optional<double> from, std::optional<double> to,
           long& first, long& last);

// An animation frame: the snapshot and how long it stays, in hundredths of a second.
struct GifFrame {
    long index;
    int delay;
};
// The frames of an animated GIF of snapshots first..last at `speed`: each snapshot stays
// until the next one's recorded time (divided by the speed), rounded on the running total
// so the whole keeps its pace. Viewers stretch delays below 2 hundredths, so a snapshot
// that would start less than 2 hundredths after the frame before is left out; the last
// frame stays as long as the interval before it (at least 2 hundredths).
std::vector<GifFrame> GifFrames(const std::vector<float>& times, long first, long last,
                                double speed);

// The snapshot for each frame of a video at `fps` frames a second over snapshots
// first..last at `speed`: frame k shows the match time of the first snapshot plus
// k * speed / fps seconds, i.e. the last snapshot at or before it.
std::vector<long> VideoFrames(const std::vector<float>& times, long first, long last, int fps,
                              double speed);

// `cells` evenly spaced snapshots from first to last, both ends included (fewer when the
// range holds fewer snapshots; each then appears once).
std::vector<long> SheetPicks(long first, long last, long cells);

} // namespace Schedule
