#include "viewer/TransportClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using ReplayTime::SysTime;
using TransportClock::Clock;

// One step of a script: an action on the clock at a wall time with the snapshot on screen,
// then the deadline expected for a snapshot's match time.
enum class Act { None, Anchor, Pause, Resume, Faster, Slower, Speed };
struct Step {
    Act act;
    SysTime now;   // Wall time of the action.
    float shownMs; // Match time on screen at the action (or the speed for Act::Speed).
    bool accepted; // What Faster, Slower and Speed return.
    float timeMs;  // A snapshot's match time ...
    SysTime due;   // ... and when it is due afterwards.
    bool playing;
};

void Check(const char* name, const std::vector<Step>& script) {
    Clock clock;
    int n = 0;
    for (const Step& s : script) {
        const std::string where = std::string(name) + ", step " + std::to_string(++n);
        bool accepted = true;
        switch (s.act) {
        case Act::None: break;
        case Act::Anchor: clock.Anchor(s.now, s.shownMs); break;
        case Act::Pause: clock.Pause(); break;
        case Act::Resume: clock.Resume(s.now, s.shownMs); break;
        case Act::Faster: accepted = clock.Faster(s.now, s.shownMs); break;
        case Act::Slower: accepted = clock.Slower(s.now, s.shownMs); break;
        case Act::Speed: accepted = clock.SetSpeed(s.shownMs, s.now, 500.0f); break;
        }
        EXPECT_EQ(accepted, s.accepted) << where;
        EXPECT_EQ(clock.Playing(), s.playing) << where;
        SysTime due{};
        ASSERT_TRUE(clock.Due(s.timeMs, due)) << where;
        EXPECT_EQ(due.seconds, s.due.seconds) << where;
        EXPECT_EQ(due.micros, s.due.micros) << where;
    }
}

TEST(TransportClock, AtNormalSpeedTheDeadlineIsTheUsualOne) {
    // Anchored at the first frame's showing and match time 0: start + t, whatever the
    // first snapshot's own time, and at once for a time that goes backwards.
    Check("normal", {
                        {Act::Anchor, {100, 600000}, 0.0f, true, 0.0f, {100, 600000}, true},
                        {Act::None, {}, 0, true, 40.0f, {100, 640000}, true},
                        {Act::None, {}, 0, true, 1999.5f, {102, 599500}, true},
                        {Act::None, {}, 0, true, 400.0f, {101, 0}, true},
                        {Act::Anchor, {100, 0}, 1000.0f, true, 900.0f, {100, 0}, true},
                    });
}

TEST(TransportClock, SpeedScalesTheTimeSinceTheAnchor) {
    Check("speed",
          {
              {Act::Anchor, {10, 0}, 0.0f, true, 1000.0f, {11, 0}, true},
              // 2x from the snapshot at 1000 ms shown at 11 s: 2000 ms is due 0.5 s later.
              {Act::Faster, {11, 0}, 1000.0f, true, 2000.0f, {11, 500000}, true},
              {Act::Faster, {11, 500000}, 2000.0f, true, 3000.0f, {11, 750000}, true}, // 4x
              {Act::Slower, {11, 750000}, 3000.0f, true, 3100.0f, {11, 800000}, true}, // 2x
              {Act::Slower, {12, 0}, 3100.0f, true, 3200.0f, {12, 100000}, true},      // 1x
              {Act::Slower, {12, 0}, 3100.0f, true, 3200.0f, {12, 200000}, true},      // 1/2
              {Act::Slower, {12, 0}, 3100.0f, true, 3200.0f, {12, 400000}, true},      // 1/4
              {Act::Slower, {12, 0}, 3100.0f, true, 3200.0f, {12, 800000}, true},      // 1/8
              // Below 1/8 there is no step: nothing changes, not even the anchor.
              {Act::Slower, {50, 0}, 9999.0f, false, 3200.0f, {12, 800000}, true},
          });
}

TEST(TransportClock, StepsRunFromAnySpeedToTheNextStep) {
    Check("steps", {
                       {Act::Speed, {20, 0}, 3.0f, true, 800.0f, {20, 100000}, true},
                       {Act::Faster, {20, 0}, 500.0f, true, 900.0f, {20, 100000}, true}, // 4x
                       {Act::Speed, {20, 0}, 3.0f, true, 800.0f, {20, 100000}, true},
                       {Act::Slower, {20, 0}, 500.0f, true, 900.0f, {20, 200000}, true}, // 2x
                       {Act::Speed, {20, 0}, 16.0f, true, 2100.0f, {20, 100000}, true},
                       {Act::Faster, {30, 0}, 500.0f, false, 2100.0f, {20, 100000}, true},
                       {Act::Speed, {20, 0}, 0.125f, true, 600.0f, {20, 800000}, true},
                   });
    Clock clock;
    for (const float bad : {0.0f, 0.1f, 16.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(clock.SetSpeed(bad, {1, 0}, 0.0f)) << bad;
        EXPECT_EQ(clock.Speed(), 1.0f) << bad;
    }
}

TEST(TransportClock, PauseAndResumeReanchorWithoutCatchingUp) {
    Check("pause", {
                       {Act::Anchor, {5, 0}, 0.0f, true, 200.0f, {5, 200000}, true},
                       {Act::Pause, {}, 0, true, 200.0f, {5, 200000}, false},
                       // Ten seconds later, resumed at the snapshot of 200 ms: 240 ms is due
                       // 40 ms after the resume, not at once.
                       {Act::Resume, {15, 300000}, 200.0f, true, 240.0f, {15, 340000}, true},
                       // A seek back while playing is a resume at the new snapshot.
                       {Act::Resume, {16, 0}, 40.0f, true, 80.0f, {16, 40000}, true},
                       // The speed survives pausing.
                       {Act::Faster, {16, 0}, 40.0f, true, 80.0f, {16, 20000}, true},
                       {Act::Pause, {}, 0, true, 80.0f, {16, 20000}, false},
                       {Act::Resume, {17, 0}, 80.0f, true, 120.0f, {17, 20000}, true},
                   });
}

TEST(TransportClock, DueRefusesOffsetsTheDeadlineCannotHold) {
    Clock clock;
    clock.Anchor({100, 0}, 0.0f);
    SysTime due{};
    EXPECT_FALSE(clock.Due(std::numeric_limits<float>::quiet_NaN(), due));
    ASSERT_TRUE(clock.SetSpeed(0.125f, {100, 0}, 0.0f));
    // 600 s of match time at 1/8 is 80 minutes of wall time: beyond 2^32 microseconds.
    EXPECT_FALSE(clock.Due(600000.0f, due));
    EXPECT_TRUE(clock.Due(500000.0f, due));
}

TEST(TransportClock, ALaterSnapshotTakesThePlaceOfOneThatNoRefreshCouldShowAlone) {
    // Anchored at 10 s and match time 0; a 60 Hz period. `limit` is the end of the
    // refresh that would show the earlier snapshot.
    constexpr int64_t period = 16666;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float speed, timeMs, laterMs;
        SysTime limit;
        bool supersedes;
    };
    const Case cases[] = {
        {"1x, 40 ms apart", 1.0f, 40.0f, 80.0f, {11, 0}, false},
        {"2x, 20 ms of wall time apart", 2.0f, 40.0f, 80.0f, {11, 0}, false},
        {"4x, 10 ms apart", 4.0f, 40.0f, 80.0f, {11, 0}, true},
        {"16x, 2.5 ms apart", 16.0f, 40.0f, 80.0f, {11, 0}, true},
        {"4x, due after the refresh", 4.0f, 40.0f, 80.0f, {10, 15000}, false},
        {"4x, due at the end of the refresh", 4.0f, 40.0f, 80.0f, {10, 20000}, false},
        {"16x, just before it", 16.0f, 40.0f, 80.0f, {10, 5001}, true},
        {"a repeated time", 16.0f, 40.0f, 40.0f, {11, 0}, false},
        {"a time that goes back", 16.0f, 80.0f, 40.0f, {11, 0}, false},
        {"a time without a deadline", 16.0f, 40.0f, nan, {11, 0}, false},
        {"a negative time", 16.0f, -40.0f, 0.0f, {11, 0}, false},
    };
    for (const Case& c : cases) {
        Clock clock;
        ASSERT_TRUE(clock.SetSpeed(c.speed, {10, 0}, 0.0f)) << c.name;
        EXPECT_EQ(clock.Supersedes(c.timeMs, c.laterMs, c.limit, period), c.supersedes) << c.name;
    }
}

} // namespace
