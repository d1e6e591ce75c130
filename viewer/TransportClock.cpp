/*
 * Turns match times into wall-clock deadlines. Resume and SetSpeed move the anchor through Anchor,
 * and Due, which Supersedes calls for both of its snapshots, measures from that anchor at the
 * current speed.
 */
#include "viewer/TransportClock.h"

namespace TransportClock {

void Clock::Anchor(ReplayTime::SysTime wall, float matchMs) {
    wall_ = wall;
    matchMs_ = matchMs;
}

void Clock::Resume(ReplayTime::SysTime now, float shownMs) {
    playing_ = true;
    Anchor(now, shownMs);
}

bool Clock::SetSpeed(float speed, ReplayTime::SysTime now, float shownMs) {
    // The range test is negated so that a NaN speed, which fails every such comparison, is refused
    // too.
    if (!(speed >= MinSpeed && speed <= MaxSpeed)) return false;
    speed_ = speed;
    Anchor(now, shownMs);
    return true;
}

bool Clock::Faster(ReplayTime::SysTime now, float shownMs) {
    // The steps ascend, so the first larger one is the nearest: 3x goes to 4x.
    for (const float step : SpeedSteps)
        if (step > speed_) return SetSpeed(step, now, shownMs);
    return false;
}

bool Clock::Slower(ReplayTime::SysTime now, float shownMs) {
    for (auto it = SpeedSteps.rbegin(); it != SpeedSteps.rend(); ++it)
        if (*it < speed_) return SetSpeed(*it, now, shownMs);
    return false;
}

bool Clock::Due(float timeMs, ReplayTime::SysTime& due) const {
    const float ahead = timeMs - matchMs_;
    if (ahead != ahead) return false; // Not a number.
    // With the anchor at match time 0 and speed 1 the offset is timeMs itself, so the
    // deadline is the one a replay without keys has always had.
    const float offset = ahead > 0.0f ? ahead / speed_ : 0.0f;
    return ReplayTime::Deadline(wall_, offset, due);
}

bool Clock::Supersedes(float timeMs, float laterMs, ReplayTime::SysTime limit,
                       int64_t periodMicros) const {
    ReplayTime::SysTime due{}, laterDue{};
    if (!Due(timeMs, due) || !Due(laterMs, laterDue)) return false;
    const int64_t earlier = ReplayTime::Micros(due), later = ReplayTime::Micros(laterDue);
    // At speed 16, match times 160 ms apart fall due 10 ms apart; with a 20 ms period the later
    // one takes over, provided it is also due before the limit.
    return later > earlier && later - earlier < periodMicros && later < ReplayTime::Micros(limit);
}

} // namespace TransportClock
