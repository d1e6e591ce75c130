#pragma once
// What a replay is doing between frames, apart from the program around it: the cursor
// over the trace and the snapshot on screen, the transport clock, what is shown over the
// field (status box, help, the kinds of events marked, a player's drawings and which of
// their layers) and the progress of a long jump.
// The program feeds it actions and pointer moves with the wall time and does what the
// answer says (draw the snapshot on screen again, drop the frame being waited for); the
// main loop, the input and the drawing stay in the program. No display, timer or file
// system call is made here, so the same object can serve any front end.

#include "model/VantorSpecs.h"
#include "viewer/DrawingLayers.h"
#include "viewer/ReplayTime.h"
#include "viewer/SnapshotIndex.h"
#include "viewer/StatusOverlay.h"
#include "viewer/TransportClock.h"
#include "viewer/ViewerKeys.h"

#include <cstddef>
#include <functional>
#include <string>

namespace ReplaySession {

enum class State : uint8_t {
    Playing, // Frames come at their deadlines.
    Paused,  // The snapshot on screen stays until an action.
    Seeking, // A move is reading the file; Escape may cancel it.
};

// What an action asks of the program.
struct Effect {
    // Something changed that the frame being waited for (drawn before the action) must be
    // drawn again for: the program drops it.
    bool changed = false;
    // The snapshot on screen must be drawn again (it may be another one now: the
    // cursor's, see Moved).
    bool redraw = false;
    // The cursor's snapshot is now the one on screen; the program takes its copy.
    bool moved = false;
    // The replay is to end (the program ends it as it ends on a break).
    bool end = false;
};

// A pointer event over the game window, in window coordinates.
enum class Pointer : uint8_t { Press, Release, Motion };

class Session {
  public:
    // A long jump reports how far it has read through this hook (the program polls its
    // input for a cancel and may show the progress); returning false cancels the jump.
    using Progress = std::function<bool(std::size_t reached)>;

    // Starts on the file TraceFileIO has just opened: snapshot 0 on screen, or the last one
    // at or before `startMs` when one is given (negative: none). False when the file holds
    // no snapshot.
    bool Start(float startMs = -1.0f);
    // Plays at `speed` from `now`, anchored at match time 0 for the first snapshot (so
    // deadlines are the start plus each snapshot's time) and at the snapshot's own time
    // for a later start.
    void BeginPlay(float speed, ReplayTime::SysTime now);

    // One action of the key table. While the help is shown any key only takes it away.
    Effect Act(ViewerKeys::Action action, ReplayTime::SysTime now);
    // A click or drag: on the timeline (when the status box is shown) it seeks.
    Effect Point(Pointer kind, int x, int y, bool buttonHeld, ReplayTime::SysTime now);
    // A paced frame showed snapshot `n` of time `timeMs`.
    void Shown(std::size_t n, float timeMs);
    // A file dropped on the window was opened through the cursor and is now on screen at
    // its first snapshot; play starts over as a replay of its own would.
    void Restarted(ReplayTime::SysTime now);

    // Jump progress, for the program's hook: whether a line should be shown now (a few
    // times a second, not at the first report, so that a short jump shows none), with
    // the note set to say how far the jump has read; and the cancel of the jump in
    // flight (the program's hook then returns false).
    bool JumpProgress(std::size_t reached, ReplayTime::SysTime now);
    void CancelJump() { jumpCancelled_ = true; }
    void SetProgress(Progress progress) { progress_ = std::move(progress); }
    // The note's line while a jump is under way (empty otherwise).
    const std::string& Note() const { return note_; }
    // Ends a jump's progress: true when a line was shown (the program puts its title
    // back).
    bool EndJump();

    State Current() const { return state_; }
    std::size_t ShownIndex() const { return shownIndex_; }
    float ShownMs() const { return shownMs_; }
    bool StatusShown() const { return statusShown_; }
    bool HelpShown() const { return helpShown_; }
    // Which kinds of events the timeline marks and N / P jump to (EventMarks' choices).
    int EventChoice() const { return eventChoice_; }
    MatchEvents::KindSet EventKinds() const;

    // A player's drawings of the trace (-Debug); none by default. Setting them shows all
    // their layers again.
    void SetDrawings(DrawingLayers::Index drawings);
    const DrawingLayers::Index& Drawings() const { return drawings_; }
    // Which layers of the drawings are shown (DrawingLayers' choice); D cycles it when
    // there are layers and does nothing otherwise.
    int LayerChoice() const { return layerChoice_; }

    // The status box of a frame of snapshot `number` (from 0) with pieces `s`, with the
    // drawings' log line and layer choice; the events at the snapshot are the frame
    // composer's to add.
    StatusOverlay::Status StatusFor(const VantorSpecs::Snapshot& s, std::size_t number) const;
    // Where snapshot n lies on the timeline: against the whole file once its end is
    // known, else against what has been read.
    double TimelineFraction(std::size_t n) const;

    SnapshotIndex::Cursor& Cursor() { return cursor_; }
    const SnapshotIndex::Cursor& Cursor() const { return cursor_; }
    TransportClock::Clock& Clock() { return clock_; }
    const TransportClock::Clock& Clock() const { return clock_; }

  private:
    // Moves the cursor by `move`, puts its snapshot on screen and re-anchors the clock
    // when playing; a cancelled move goes back to the snapshot on screen.
    template <typename Move>
    Effect Seek(Move move, ReplayTime::SysTime now);
    Effect SeekTo(std::size_t n, ReplayTime::SysTime now);
    Effect Step(long delta, ReplayTime::SysTime now);
    Effect JumpToEvent(bool forward, ReplayTime::SysTime now);
    void Pause();
    void Resume(ReplayTime::SysTime now);

    SnapshotIndex::Cursor cursor_;
    TransportClock::Clock clock_;
    State state_ = State::Playing;
    State before_ = State::Playing; // The state a jump returns to.
    std::size_t shownIndex_ = 0;
    float shownMs_ = 0.0f;
    bool statusShown_ = false;
    bool helpShown_ = false;
    bool dragging_ = false;
    int eventChoice_ = 0;
    DrawingLayers::Index drawings_;
    int layerChoice_ = 0;
    // A long jump: the status box's extra line, when it was last shown, whether it was
    // cancelled, and whether any line was shown.
    std::string note_;
    int64_t noteShownMicros_ = 0;
    bool jumpCancelled_ = false;
    bool progressShown_ = false;
    Progress progress_;
};

} // namespace ReplaySession
