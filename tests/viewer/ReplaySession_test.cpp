// The replay session without a window: actions and pointer moves with wall times, against
// a small trace, and what the session then shows, how it plays and what it asks to draw.

#include "viewer/ReplaySession.h"

#include "tests/model/TraceTestSupport.h"
#include "tests/viewer/EventSnapshots.h"
#include "viewer/FrameComposer.h"
#include "viewer/StatusOverlay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using ReplaySession::Effect;
using ReplaySession::Session;
using ReplaySession::State;
using ReplayTime::SysTime;
using ViewerKeys::Action;

class ReplaySessionTest : public ::testing::Test {
  protected:
    void SetUp() override { TraceFileIO::Init(); }
    void TearDown() override { TraceFileIO::Term(); }

    // Opens `count` event snapshots `apartMs` apart and starts a session on them, playing
    // at 1x from wall time 100 s.
    void Open(Session& session, int count, double apartMs = 1000.0) {
        std::string text = "a match\n";
        for (int i = 0; i < count; ++i) text += EventSnapshot(apartMs * i, i);
        const std::string path = dir_.File("session.trace");
        TraceTest::WriteText(path, text);
        ASSERT_TRUE(session.Cursor().Open(path).ok());
        ASSERT_TRUE(session.Start());
        session.BeginPlay(1.0f, {100, 0});
    }

    TraceTest::ScratchDir dir_;
};

// One action and what it leads to.
struct Step {
    Action action;
    std::size_t shown; // Snapshot on screen afterwards, from 1.
    State state;
    Effect effect;
};

void RunSteps(Session& session, const std::vector<Step>& steps, const char* name) {
    int n = 0;
    for (const Step& s : steps) {
        const Effect e = session.Act(s.action, {200, 0});
        const std::string where = std::string(name) + ", step " + std::to_string(++n);
        EXPECT_EQ(session.ShownIndex() + 1, s.shown) << where;
        EXPECT_EQ(session.Cursor().Position(), session.ShownIndex()) << where;
        EXPECT_EQ(session.Current(), s.state) << where;
        EXPECT_EQ(e.changed, s.effect.changed) << where;
        EXPECT_EQ(e.redraw, s.effect.redraw) << where;
        EXPECT_EQ(e.moved, s.effect.moved) << where;
        EXPECT_EQ(e.end, s.effect.end) << where;
    }
}

constexpr Effect Moved{true, true, true};
constexpr Effect Changed{true, false, false};
constexpr Effect Redraw{true, true, false};
constexpr Effect Nothing{false, false, false};
constexpr Effect Ends{false, false, false, true};

TEST_F(ReplaySessionTest, KeysMoveTheReplayAndSayWhatToDraw) {
    Session session;
    Open(session, 20);
    RunSteps(session,
             {
                 {Action::TogglePause, 1, State::Paused, Changed},
                 {Action::StepForward, 2, State::Paused, Moved},
                 {Action::StepForward, 3, State::Paused, Moved},
                 {Action::StepBack, 2, State::Paused, Moved},
                 {Action::StepForward10, 12, State::Paused, Moved},
                 {Action::StepBack10, 2, State::Paused, Moved},
                 {Action::StepBack10, 1, State::Paused, Moved},
                 {Action::StepBack, 1, State::Paused, Moved},
                 {Action::Last, 20, State::Paused, Moved},
                 {Action::StepForward, 20, State::Paused, Moved},
                 {Action::TimeBack, 10, State::Paused, Moved}, // 19 s - 10 s: snapshot at 9 s.
                 {Action::TimeForward, 20, State::Paused, Moved},
                 {Action::First, 1, State::Paused, Moved},
                 // The status box: speed and pause changes need a new frame only while shown.
                 {Action::Faster, 1, State::Paused, Changed},
                 {Action::ToggleStatus, 1, State::Paused, Redraw},
                 {Action::Slower, 1, State::Paused, Redraw},
                 {Action::CycleEvents, 1, State::Paused, Redraw},
                 {Action::ToggleStatus, 1, State::Paused, Redraw},
                 // The help stays until any key, which does nothing else.
                 {Action::Help, 1, State::Paused, Redraw},
                 {Action::StepForward, 1, State::Paused, Redraw},
                 {Action::None, 1, State::Paused, Nothing},
                 // End asks the program to end the replay, also over the help.
                 {Action::End, 1, State::Paused, Ends},
                 {Action::Help, 1, State::Paused, Redraw},
                 {Action::End, 1, State::Paused, Ends},
                 {Action::StepForward, 1, State::Paused, Redraw},
                 {Action::TogglePause, 1, State::Playing, Changed},
                 // A move while playing plays on from the new snapshot.
                 {Action::TimeForward, 11, State::Playing, Moved},
             },
             "keys");
}

TEST_F(ReplaySessionTest, PlayAfterAMoveOrASpeedChangeIsDueFromTheSnapshotOnScreen) {
    Session session;
    Open(session, 20);
    TransportClock::Clock& clock = session.Clock();
    SysTime due{};
    // Without an action the deadline is the first showing plus the snapshot's time.
    ASSERT_TRUE(clock.Due(3000.0f, due));
    EXPECT_EQ(due.seconds, 103u);
    session.Act(Action::TogglePause, {101, 0});
    session.Act(Action::Faster, {101, 0});      // 2x, paused.
    session.Act(Action::TogglePause, {150, 0}); // Plays on from snapshot 1 at 150 s.
    ASSERT_TRUE(clock.Due(1000.0f, due));
    EXPECT_EQ(due.seconds, 150u);
    EXPECT_EQ(due.micros, 500000u);
    session.Act(Action::StepForward10, {160, 0}); // Pauses at snapshot 11 (10 s).
    EXPECT_EQ(session.Current(), State::Paused);
    session.Act(Action::TogglePause, {170, 0});
    ASSERT_TRUE(clock.Due(11000.0f, due));
    EXPECT_EQ(due.seconds, 170u);
    EXPECT_EQ(due.micros, 500000u);
    // A paced frame moves the snapshot on screen; the next step counts from it.
    session.Cursor().Goto(12);
    session.Shown(12, 12000.0f);
    session.Act(Action::StepBack, {180, 0});
    EXPECT_EQ(session.ShownIndex(), 11u);
}

TEST_F(ReplaySessionTest, NAndPJumpToTheEventsOfTheKindsShown) {
    Session session;
    Open(session, 20);
    const std::vector<Action> none;
    struct Jump {
        std::vector<Action> before; // E presses first (they move nothing).
        Action action;
        std::size_t shown;
    };
    const Jump jumps[] = {
        {none, Action::NextEvent, 5},
        {none, Action::NextEvent, 8},
        {none, Action::NextEvent, 10},
        {none, Action::NextEvent, 12},
        {none, Action::NextEvent, 12},
        {none, Action::PreviousEvent, 10},
        {none, Action::PreviousEvent, 8},
        {none, Action::PreviousEvent, 5},
        {none, Action::PreviousEvent, 5},
        {{Action::CycleEvents, Action::CycleEvents}, Action::NextEvent, 8}, // Lead changes.
        {none, Action::NextEvent, 10},
        {none, Action::NextEvent, 10},
        {{Action::CycleEvents}, Action::PreviousEvent, 10}, // Seams: none.
        {{Action::CycleEvents, Action::CycleEvents, Action::CycleEvents}, Action::NextEvent, 12},
    };
    int n = 0;
    for (const Jump& j : jumps) {
        for (const Action a : j.before) EXPECT_FALSE(session.Act(a, {200, 0}).moved);
        const Effect e = session.Act(j.action, {200, 0});
        EXPECT_TRUE(e.moved) << "jump " << ++n;
        EXPECT_EQ(session.ShownIndex() + 1, j.shown) << "jump " << n;
        EXPECT_EQ(session.Current(), State::Paused) << "jump " << n;
    }
    // The frame's overlay: the status box of the snapshot on screen, with the captures
    // (the kinds chosen last) at it and on the timeline.
    FrameComposer::Overlay overlay;
    overlay.box = session.StatusFor(session.Cursor().Current(), session.ShownIndex());
    FrameComposer::AddEvents(overlay, session.Cursor().Events(), session.ShownIndex(),
                             session.Cursor().Entries().Count(), session.EventKinds());
    EXPECT_EQ(overlay.box.number, 12u);
    EXPECT_EQ(overlay.box.count, 20u);
    EXPECT_TRUE(overlay.box.paused);
    EXPECT_EQ(overlay.box.event, "Blue takes 1 puck");
    EXPECT_EQ(overlay.ticks.size(), 4u);
}

TEST_F(ReplaySessionTest, ClicksOnTheTimelineSeekOnlyWhileTheStatusBoxIsShown) {
    Session session;
    Open(session, 20);
    session.Act(Action::Last, {200, 0}); // The end is known: 20 snapshots.
    session.Act(Action::First, {200, 0});
    const int row = StatusOverlay::TimelineTop + 1;
    const int middle = StatusOverlay::TimelineColumn(10.0 / 19.0);
    using ReplaySession::Pointer;
    EXPECT_FALSE(session.Point(Pointer::Press, middle, row, true, {200, 0}).moved);
    session.Point(Pointer::Release, middle, row, false, {200, 0});
    session.Act(Action::ToggleStatus, {200, 0});
    // Above the timeline nothing happens; on it the click seeks and a drag follows.
    EXPECT_FALSE(session.Point(Pointer::Press, middle, 400, true, {200, 0}).moved);
    EXPECT_EQ(session.ShownIndex(), 0u);
    session.Point(Pointer::Release, middle, 400, false, {200, 0});
    EXPECT_TRUE(session.Point(Pointer::Press, middle, row, true, {200, 0}).moved);
    EXPECT_EQ(session.ShownIndex(), 10u);
    const int end = StatusOverlay::TimelineColumn(1.0);
    EXPECT_TRUE(session.Point(Pointer::Motion, end, 300, true, {200, 0}).moved);
    EXPECT_EQ(session.ShownIndex(), 19u);
    // Motion without the button held, or after the release, moves nothing.
    EXPECT_FALSE(session.Point(Pointer::Motion, middle, row, false, {200, 0}).moved);
    session.Point(Pointer::Release, middle, row, false, {200, 0});
    EXPECT_FALSE(session.Point(Pointer::Motion, middle, row, true, {200, 0}).moved);
    EXPECT_EQ(session.ShownIndex(), 19u);
}

TEST_F(ReplaySessionTest, ALongJumpReportsItsProgressAndACancelGoesBack) {
    Session session;
    Open(session, 300, 40.0);
    session.Act(Action::StepForward, {200, 0}); // Paused on snapshot 2.
    // The hook reports at 64, 128, 192, 256 read; wall times 0.2 s apart.
    std::vector<std::string> notes;
    int calls = 0;
    session.SetProgress([&](std::size_t reached) {
        ++calls;
        if (session.JumpProgress(reached, {300, static_cast<uint32_t>(calls) * 200000}))
            notes.push_back(session.Note());
        return true;
    });
    EXPECT_TRUE(session.Act(Action::Last, {200, 0}).moved);
    EXPECT_EQ(session.ShownIndex(), 299u);
    EXPECT_EQ(calls, 4);
    // The first report only notes the start; a line comes once 0.25 s have passed.
    EXPECT_EQ(notes, std::vector<std::string>({"reading snapshot 192 (Escape cancels)"}));
    EXPECT_TRUE(session.Note().empty());

    // A cancelled jump leaves the snapshot on screen where it was.
    Session second;
    Open(second, 300, 40.0);
    second.Act(Action::StepForward, {200, 0});
    second.SetProgress([&](std::size_t) {
        second.CancelJump();
        return false;
    });
    EXPECT_TRUE(second.Act(Action::NextEvent, {200, 0}).moved);
    EXPECT_EQ(second.ShownIndex(), 1u);
    EXPECT_EQ(second.Cursor().Position(), 1u);
    EXPECT_FALSE(second.Cursor().Entries().EndKnown());
}

TEST_F(ReplaySessionTest, AJumpIntoADamagedSnapshotStopsAtTheLastGoodOne) {
    // Eight snapshots, the ninth cut in its sleds.
    std::string text;
    for (int i = 0; i < 8; ++i) text += EventSnapshot(1000.0 * i, i);
    text += "snapshot 8000\n0\n0\n2\n650 400 0 0\n";
    const std::string path = dir_.File("cut.trace");
    TraceTest::WriteText(path, text);
    for (const Action jump : {Action::Last, Action::StepForward10, Action::TimeForward}) {
        Session session;
        ASSERT_TRUE(session.Cursor().Open(path).ok());
        ASSERT_TRUE(session.Start());
        session.BeginPlay(1.0f, {100, 0});
        const Effect e = session.Act(jump, {200, 0});
        EXPECT_TRUE(e.moved);
        EXPECT_EQ(session.ShownIndex(), 7u);
        EXPECT_EQ(session.Cursor().Current().time, 7000.0f);
        ASSERT_TRUE(session.Cursor().Fault().has_value());
        EXPECT_EQ(session.Cursor().Fault()->snapshot, 9u);
        EXPECT_EQ(session.Cursor().Fault()->section, TraceReader::Section::Sleds);
    }
}

} // namespace
