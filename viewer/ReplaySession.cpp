/*
 * Keeps a replay's state consistent while keys, pointer moves and paced frames change it. Act and
 * Point turn input into a change of a flag or the clock, or into a cursor move, and answer with
 * the Effect the program must carry out. Every such move runs through Seek, which takes the shown
 * snapshot back from the cursor and restarts the clock if the replay was playing. During a long
 * move the program's hook may call JumpProgress and CancelJump, whose fields Seek reads and
 * resets. Start has to succeed before BeginPlay, since the clock is anchored on the snapshot it
 * found.
 */
#include "viewer/ReplaySession.h"

#include "viewer/EventMarks.h"

#include <cmath>
#include <utility>

namespace ReplaySession {

namespace {

// A jump's progress line changes a few times a second: each showing waits for a refresh.
constexpr int64_t ProgressPeriodMicros = 250000;

} // namespace

bool Session::Start(float startMs) {
    state_ = State::Playing;
    if (!cursor_.Start()) return false;
    // The result is not needed: with a start past the end the cursor stays on the last snapshot,
    // and the position is read back below.
    if (startMs >= 0.0f) cursor_.GotoTime(startMs);
    shownIndex_ = cursor_.Position();
    shownMs_ = cursor_.Current().time;
    return true;
}

void Session::BeginPlay(float speed, ReplayTime::SysTime now) {
    clock_.SetSpeed(speed, now, 0.0f);
    clock_.Anchor(now, shownIndex_ == 0 ? 0.0f : shownMs_);
    state_ = clock_.Playing() ? State::Playing : State::Paused;
}

// The cursor is not touched here and may be ahead of the screen during play. Steps, time jumps and
// event jumps therefore count from these two fields, not from the cursor's position.
void Session::Shown(std::size_t n, float timeMs) {
    shownIndex_ = n;
    shownMs_ = timeMs;
}

void Session::Restarted(ReplayTime::SysTime now) {
    shownIndex_ = cursor_.Position();
    shownMs_ = cursor_.Current().time;
    // The next snapshot is due its time after this one is shown.
    if (clock_.Playing()) clock_.Resume(now, 0.0f);
}

void Session::Pause() {
    clock_.Pause();
    state_ = State::Paused;
}

void Session::Resume(ReplayTime::SysTime now) {
    clock_.Resume(now, shownMs_);
    state_ = State::Playing;
}

MatchEvents::KindSet Session::EventKinds() const {
    return EventMarks::KindsOf(eventChoice_);
}

void Session::SetDrawings(DrawingLayers::Index drawings) {
    drawings_ = std::move(drawings);
    // The old choice counted layers of the drawings just replaced.
    layerChoice_ = 0;
}

// Limits how often the note is rewritten. The first report of a jump only stores the time: if it
// comes at 0 ms, one at 100 ms is ignored, one at 260 ms sets the note and returns true, and the
// next can do so from 510 ms on.
bool Session::JumpProgress(std::size_t reached, ReplayTime::SysTime now) {
    const int64_t at = ReplayTime::Micros(now);
    if (note_.empty() && !progressShown_ && noteShownMicros_ == 0) {
        noteShownMicros_ = at;
        return false;
    }
    if (at - noteShownMicros_ < ProgressPeriodMicros) return false;
    noteShownMicros_ = at;
    note_ = "reading snapshot " + std::to_string(reached + 1) + " (Escape cancels)";
    progressShown_ = true;
    return true;
}

bool Session::EndJump() {
    const bool shown = progressShown_;
    note_.clear();
    // Zero marks that no report has come yet, so the next jump's first report again only stores
    // the time.
    noteShownMicros_ = 0;
    progressShown_ = false;
    jumpCancelled_ = false;
    return shown;
}

// Shared frame of all moves: remember the state, run the move, undo it if cancelled, then publish
// where the cursor ended. The move's own result is ignored, because a move that stops early still
// leaves the cursor on a snapshot that can be shown.
template <typename Move>
Effect Session::Seek(Move move, ReplayTime::SysTime now) {
    // If a seek is already under way, the state from before it is kept; otherwise the replay would
    // return to Seeking and stay there.
    before_ = state_ == State::Seeking ? before_ : state_;
    state_ = State::Seeking;
    jumpCancelled_ = false;
    move();
    // A cancelled jump goes back to where it started, which may be the snapshot after
    // the one on screen when playing.
    if (jumpCancelled_) cursor_.Goto(shownIndex_);
    // Must follow the test above, since it clears jumpCancelled_.
    EndJump();
    // Read back rather than assumed: ten steps ahead from snapshot 95 of 100 (numbered from 0) end
    // at 99, not at 105.
    shownIndex_ = cursor_.Position();
    shownMs_ = cursor_.Current().time;
    state_ = before_;
    if (state_ == State::Playing) clock_.Resume(now, shownMs_);
    return {true, true, true};
}

Effect Session::SeekTo(std::size_t n, ReplayTime::SysTime now) {
    return Seek([this, n] { return cursor_.Goto(n, progress_); }, now);
}

// Pausing first makes Paused the state Seek returns to, so a step never resumes play. A target
// below 0 becomes 0: ten back from snapshot 4 shows snapshot 0.
Effect Session::Step(long delta, ReplayTime::SysTime now) {
    Pause();
    const long target = static_cast<long>(shownIndex_) + delta;
    return SeekTo(target < 0 ? 0 : static_cast<std::size_t>(target), now);
}

// The next (or previous) event of the kinds shown. The events of snapshots not read yet
// are unknown, so looking ahead first reads the file to its end (once; Escape cancels).
Effect Session::JumpToEvent(bool forward, ReplayTime::SysTime now) {
    Pause();
    const MatchEvents::KindSet kinds = EventKinds();
    return Seek(
        [this, forward, kinds] {
            // False means the read was cancelled or met a malformed snapshot; the event search is
            // skipped and Seek settles the position.
            if (forward && !cursor_.Entries().EndKnown() && !cursor_.GotoEnd(progress_))
                return false;
            const std::vector<MatchEvents::Event>& events = cursor_.Events().Events();
            // Searches from the snapshot on screen, because GotoEnd may just have moved the cursor
            // to the end of the file.
            const std::ptrdiff_t k = forward
                                         ? MatchEvents::NextEvent(events, shownIndex_, kinds)
                                         : MatchEvents::PreviousEvent(events, shownIndex_, kinds);
            // A negative k means no event was found; going to shownIndex_ then also undoes the
            // move to the end.
            const std::size_t target =
                k < 0 ? shownIndex_ : events[static_cast<std::size_t>(k)].snapshot;
            return cursor_.Goto(target, progress_);
        },
        now);
}

// The order of the tests matters: End works even while the help is open, and any other action then
// only closes it and is not carried out. Time jumps and First and Last keep the replay playing if
// it was, while steps and event jumps leave it paused.
Effect Session::Act(ViewerKeys::Action action, ReplayTime::SysTime now) {
    using ViewerKeys::Action;
    if (action == Action::End) return {.end = true};
    // The help stays until any key, which does nothing else.
    if (helpShown_) {
        helpShown_ = false;
        return {true, true, false};
    }
    // What changes the status box only needs a new frame when the box is shown.
    const Effect status{true, statusShown_, false};
    switch (action) {
    case Action::None:
    case Action::End: return {}; // Answered above.
    case Action::TogglePause:
        if (clock_.Playing())
            Pause();
        else
            Resume(now);
        return status;
    case Action::StepForward: return Step(1, now);
    case Action::StepBack: return Step(-1, now);
    case Action::StepForward10: return Step(ViewerKeys::BigStep, now);
    case Action::StepBack10: return Step(-ViewerKeys::BigStep, now);
    case Action::TimeForward:
        return Seek(
            [this] { return cursor_.GotoTime(shownMs_ + ViewerKeys::TimeStepMs, progress_); }, now);
    case Action::TimeBack:
        // A time before the first snapshot needs no check here: the cursor answers it with
        // snapshot 0.
        return Seek(
            [this] { return cursor_.GotoTime(shownMs_ - ViewerKeys::TimeStepMs, progress_); }, now);
    case Action::First: return SeekTo(0, now);
    case Action::Last: return Seek([this] { return cursor_.GotoEnd(progress_); }, now);
    case Action::Faster: clock_.Faster(now, shownMs_); return status;
    case Action::Slower: clock_.Slower(now, shownMs_); return status;
    case Action::NormalSpeed: clock_.SetSpeed(1.0f, now, shownMs_); return status;
    case Action::ToggleStatus: statusShown_ = !statusShown_; return {true, true, false};
    case Action::NextEvent: return JumpToEvent(true, now);
    case Action::PreviousEvent: return JumpToEvent(false, now);
    case Action::CycleEvents: eventChoice_ = EventMarks::NextChoice(eventChoice_); return status;
    case Action::CycleLayers:
        // The drawings are part of the frame itself, so a change always draws it again.
        if (drawings_.Layers().empty()) return {};
        layerChoice_ = drawings_.NextChoice(layerChoice_);
        return {true, true, false};
    case Action::Help: helpShown_ = true; return {true, true, false};
    }
    return {};
}

// A drag begins with a press on the timeline. After that only x counts, so the pointer may leave
// the strip vertically and still seek.
Effect Session::Point(Pointer kind, int x, int y, bool buttonHeld, ReplayTime::SysTime now) {
    // Handled before the status test, so that hiding the box in the middle of a drag cannot leave
    // the drag active.
    if (kind == Pointer::Release) {
        dragging_ = false;
        return {};
    }
    if (!statusShown_) return {};
    if (kind == Pointer::Press && StatusOverlay::OnTimeline(x, y)) dragging_ = true;
    if (!dragging_ || (kind == Pointer::Motion && !buttonHeld)) return {};
    const std::size_t count = cursor_.Entries().Count();
    // The fraction spans the snapshots known so far: with 101 of them, 0.5 gives number 50. Until
    // the end of the file is known, the timeline cannot reach past what was read.
    const double target = StatusOverlay::TimelineFraction(x) * static_cast<double>(count - 1);
    return SeekTo(static_cast<std::size_t>(std::lround(target)), now);
}

StatusOverlay::Status Session::StatusFor(const VantorSpecs::Snapshot& s, std::size_t number) const {
    StatusOverlay::Status status;
    const SnapshotIndex::Index& index = cursor_.Entries();
    status.timeMs = s.time;
    status.number = number + 1;
    // Until the end is known the total and the last time are not filled in, because the count so
    // far would pass for the length of the match.
    if (index.EndKnown() && index.Count() > 0) {
        status.count = index.Count();
        status.lastTimeMs = index[index.Count() - 1].time;
    }
    status.speed = clock_.Speed();
    status.paused = !clock_.Playing();
    const StatusOverlay::Sides sides = StatusOverlay::CountPucks(s.pucks);
    status.red = sides.red;
    status.blue = sides.blue;
    status.note = note_;
    if (eventChoice_ != 0)
        status.shown = std::string("events shown: ") + EventMarks::ChoiceName(eventChoice_);
    status.drawings = drawings_.ChoiceText(layerChoice_);
    status.log = drawings_.LogAt(number);
    return status;
}

double Session::TimelineFraction(std::size_t n) const {
    return StatusOverlay::SnapshotFraction(n, cursor_.Entries().Count());
}

} // namespace ReplaySession
