#pragma once
// The match the replay benchmarks draw, seek in and export: 3600 snapshots (two minutes
// and 24 seconds at 40 ms) whose two sleds drag full trails of 175 points, their places
// a steady drift with a wobble that wraps at the edges, so that the trails cross the
// seams now and then. Also the start of the replay's modules with windows off-screen.

#include "model/VantorSpecs.h"
#include "support/Lifecycle.h"
#include "viewer/ViewerModules.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace GeneratedMatch {

inline constexpr int Snapshots = 3600;
inline constexpr float StepMs = 40.0f;

inline float Wrap(float v) {
    const float w = std::fmod(v, VantorSpecs::FieldSize);
    return w < 0 ? w + VantorSpecs::FieldSize : w;
}

// Sled i's place at step s.
inline VantorSpecs::Point SledAt(int i, int s) {
    const float t = static_cast<float>(s);
    if (i == 0) return {Wrap(100 + 2.5f * t + 40 * std::sin(t / 25)), Wrap(300 + 1.5f * t)};
    return {Wrap(700 - 1.8f * t), Wrap(500 + 2.2f * t + 50 * std::cos(t / 30))};
}

// Snapshot s of the match; every trail holds 175 points, the newest at the head.
inline VantorSpecs::Snapshot SnapshotAt(int s) {
    using namespace VantorSpecs;
    Snapshot snap;
    snap.time = StepMs * static_cast<float>(s);
    for (int p = 0; p < NumPucks; ++p) {
        const float phase = static_cast<float>(p) * 0.7f + static_cast<float>(s) / 60;
        // The pucks start on a grid of 12 columns.
        const int column = p % 12;
        const int row = p / 12;
        snap.pucks[static_cast<size_t>(p)] = {
            {Wrap(40 + 65 * static_cast<float>(column) + 20 * std::sin(phase)),
             Wrap(40 + 75 * static_cast<float>(row) + 20 * std::cos(phase))},
            static_cast<Color>((p + s / 90) % 3)};
    }
    const Point bumperPlaces[NumBumpers] = {{200, 200}, {600, 200}, {200, 600}, {600, 600}};
    for (int b = 0; b < NumBumpers; ++b)
        snap.bumpers[static_cast<size_t>(b)] = {bumperPlaces[b], static_cast<Color>(b % 2)};
    for (int i = 0; i < NumSleds; ++i) {
        Sled& sled = snap.sleds[static_cast<size_t>(i)];
        sled.pos = SledAt(i, s);
        const Point before = SledAt(i, s - 1);
        sled.dir = std::atan2(sled.pos.y - before.y, sled.pos.x - before.x);
        sled.color = static_cast<Color>(i);
        sled.trailNumPoints = TrailSize;
        sled.trailHeadPos = s % TrailSize;
        for (int k = 0; k < TrailSize; ++k)
            sled.trail[static_cast<size_t>((s - k + 10 * TrailSize) % TrailSize)] =
                SledAt(i, s - k);
    }
    return snap;
}

// The viewer's drawing modules (ViewerModules::Drawing, the viewer's order without the
// break), started with the game window kept off-screen so that every run draws alike,
// and ended in reverse order when this goes.
class OffScreenDrawing {
  public:
    OffScreenDrawing() : modules_(OffScreenModules()) {}

  private:
    static Lifecycle::ModuleList OffScreenModules() {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return ViewerModules::Drawing();
    }
    Lifecycle::Scope modules_;
};

} // namespace GeneratedMatch
