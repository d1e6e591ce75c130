#pragma once
// The replay's transport clock: playing or paused, a speed, and an anchor (a wall time and
// the match time shown at that moment). Playing at speed s, the snapshot of match time t
// is due (t - anchor match time) / s after the anchor's wall time. Resuming, seeking and
// changing the speed re-anchor the clock at the snapshot on screen, so play never
// catches up for the time spent paused or at another speed. Pure: the caller reads the
// wall clock.

#include "viewer/ReplayTime.h"

#include <array>
#include <cstdint>

namespace TransportClock {

// The speeds the keys step through; NormalStep is 1x.
inline constexpr std::array<float, 8> SpeedSteps = {0.125f, 0.25f, 0.5f, 1.0f,
                                                    2.0f,   4.0f,  8.0f, 16.0f};
inline constexpr int NormalStep = 3;
inline constexpr float MinSpeed = 0.125f;
inline constexpr float MaxSpeed = 16.0f;

class Clock {
  public:
    // Playing at 1x, anchored at wall time 0 and match time 0.
    Clock() = default;

    // Anchors the clock: from `wall` on, match time runs from `matchMs` at the speed.
    void Anchor(ReplayTime::SysTime wall, float matchMs);

    bool Playing() const { return playing_; }
    // Pausing keeps the anchor for nothing: resuming sets a new one.
    void Pause() { playing_ = false; }
    // Plays on from the snapshot of match time `shownMs`, on screen at `now`.
    void Resume(ReplayTime::SysTime now, float shownMs);

    float Speed() const { return speed_; }
    // A speed from MinSpeed to MaxSpeed, re-anchored at the snapshot on screen. False
    // (nothing changes) for a speed out of that range.
    bool SetSpeed(float speed, ReplayTime::SysTime now, float shownMs);
    // The next step above or below the current speed (which need not be a step); false
    // at the end of the steps.
    bool Faster(ReplayTime::SysTime now, float shownMs);
    bool Slower(ReplayTime::SysTime now, float shownMs);

    // When the snapshot of match time `timeMs` is due: the anchor's wall time plus
    // (timeMs - anchor match time) / speed; the anchor's wall time itself for a match
    // time at or before the anchor's. At speed 1 anchored at match time 0 this is exactly
    // ReplayTime::Deadline(anchor wall, timeMs). False when the offset is not a number
    // or too large for the deadline arithmetic.
    bool Due(float timeMs, ReplayTime::SysTime& due) const;

    // Whether the snapshot of match time `laterMs`, the one after that of `timeMs`, takes
    // its place on screen: the later one falls due strictly after the earlier, less than
    // one refresh period (`periodMicros`) after it and before `limit` (the end of the
    // refresh that would show the earlier one), so no refresh could show the earlier one
    // alone. Times that go backwards or repeat never take a place; neither do times
    // without a deadline.
    bool Supersedes(float timeMs, float laterMs, ReplayTime::SysTime limit,
                    int64_t periodMicros) const;

    ReplayTime::SysTime AnchorWall() const { return wall_; }
    float AnchorMatchMs() const { return matchMs_; }

  private:
    bool playing_ = true;
    float speed_ = 1.0f;
    ReplayTime::SysTime wall_{};
    float matchMs_ = 0.0f;
};

} // namespace TransportClock
