/*
 * Turns snapshot times into the lists of indices an export walks through. Range gives the first
 * and last index, and GifFrames, VideoFrames and SheetPicks then choose from that span by recorded
 * time, by a fixed frame rate or by even spacing. The functions keep no state, and the lists run
 * in rising order, as a trace that is read forward needs.
 */
#include "tools/vantorexport/Schedule.h"

#include <cmath>

namespace Schedule {

namespace {

float Millis(double seconds) {
    return static_cast<float>(seconds * 1000.0);
}

} // namespace

std::optional<long> SnapshotAt(const std::vector<float>& times, double seconds) {
    const float limit = Millis(seconds);
    std::optional<long> found;
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i] <= limit) found = static_cast<long>(i);
    }
    return found;
}

bool PastTheEnd(const std::vector<float>& times, double seconds) {
    return !times.empty() && Millis(seconds) > times.back();
}

bool Range(const std::vector<float>& times, std::optional<double> from, std::optional<double> to,
           long& first, long& last) {
    first = -1;
    last = -1;
    for (size_t i = 0; i < times.size(); ++i) {
        if (from && times[i] < Millis(*from)) continue;
        if (to && times[i] > Millis(*to)) continue;
        if (first < 0) first = static_cast<long>(i);
        last = static_cast<long>(i);
    }
    return first >= 0;
}

std::vector<GifFrame> GifFrames(const std::vector<float>& times, long first, long last,
                                double speed) {
    std::vector<GifFrame> frames;
    if (first < 0 || last < first) return frames;
    const double origin = times[static_cast<size_t>(first)];
    auto start = [&](long i) {
        const double ms = (times[static_cast<size_t>(i)] - origin) / speed;
        // Each start is rounded from the origin, not from the frame before, so rounding errors do
        // not add up.
        return static_cast<long>(std::llround(ms / 10.0));
    };
    long previousStart = 0;
    for (long i = first; i <= last; ++i) {
        const long at = start(i);
        if (!frames.empty()) {
            // previousStart stays put when a snapshot is left out, so the frame before it takes
            // over its time. Times 0, 16, 33 and 50 ms at speed 1 start at 0, 2, 3 and 5: the
            // third is dropped and the second stays 3 hundredths.
            if (at < previousStart + 2) continue;
            frames.back().delay = static_cast<int>(at - previousStart);
        }
        frames.push_back({i, 0});
        previousStart = at;
    }
    const int previousDelay = frames.size() > 1 ? frames[frames.size() - 2].delay : 0;
    frames.back().delay = previousDelay > 2 ? previousDelay : 2;
    for (GifFrame& f : frames)
        if (f.delay > 65535) f.delay = 65535;
    return frames;
}

std::vector<long> VideoFrames(const std::vector<float>& times, long first, long last, int fps,
                              double speed) {
    std::vector<long> frames;
    if (first < 0 || last < first) return frames;
    const double origin = times[static_cast<size_t>(first)];
    const double span = times[static_cast<size_t>(last)] - origin;
    // The tiny addend keeps a product just under a whole number from losing the final frame. A
    // span of 1000 ms at 25 fps and speed 1 gives 26 frames, both ends included.
    const long count = static_cast<long>(std::floor(span / 1000.0 / speed * fps + 1e-9)) + 1;
    long shown = first;
    for (long k = 0; k < count; ++k) {
        const double at = origin + k * speed * 1000.0 / fps;
        while (shown < last && times[static_cast<size_t>(shown + 1)] <= at) ++shown;
        frames.push_back(shown);
    }
    return frames;
}

std::vector<long> SheetPicks(long first, long last, long cells) {
    std::vector<long> picks;
    const long n = last - first + 1;
    if (n <= 0 || cells <= 0) return picks;
    if (n <= cells) {
        for (long i = first; i <= last; ++i) picks.push_back(i);
        return picks;
    }
    // A single cell shows the end of the range; the formula below would divide by zero.
    if (cells == 1) return {last};
    // Adding half the divisor rounds to the nearest index: 4 cells over 0 to 10 pick 0, 3, 7 and
    // 10.
    for (long k = 0; k < cells; ++k)
        picks.push_back(first + (k * (n - 1) + (cells - 1) / 2) / (cells - 1));
    return picks;
}

} // namespace Schedule
