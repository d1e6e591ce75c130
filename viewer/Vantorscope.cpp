#include "viewer/Vantorscope.h"

#include "graphics/GraphRegion.h"
#include "model/TraceFileIO.h"
#include "model/TraceLines.h"
#include "model/VantorSpecs.h"
#include "platform/InputEvents.h"
#include "platform/RasterPort.h"
#include "platform/TaskSignals.h"
#include "platform/Window.h"
#include "support/AmigaTimer.h"
#include "support/ArgsSupport.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/DebugIO.h"
#include "support/Debugging.h"
#include "support/DynStr.h"
#include "viewer/EventMarks.h"
#include "viewer/ReplayOptions.h"
#include "viewer/SnapshotIndex.h"
#include "viewer/StatusOverlay.h"
#include "viewer/TransportClock.h"
#include "viewer/VantorGraphics.h"
#include "viewer/ViewerKeys.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Vantorscope {

// Kept in the data even though nothing reads it: the version command looks for it.
[[gnu::used]] extern const char VersionText[] = "$VER: 0.0 (30.4.2011)";

namespace {

AmigaTimer::TimerHandle timer = AmigaTimer::NoTimer;
SysTime deadline{};
SysTime startTime{};
SysTime endTime{};
// The snapshot on screen; the result counts its pucks.
VantorSpecs::Snapshot snapshot;
std::size_t shownIndex = 0;
SnapshotIndex::Cursor cursor;
TransportClock::Clock clock;
DynStr inFileName;
bool pauseRequested = false;
bool pausing = false;
bool startGiven = false;
float startMs = 0.0f;
std::string startText; // As given, for a message.
float speedGiven = 1.0f;
// Held by the module so that the end step frees them when an argument check stops the
// program half-way.
DynStr templ;
ArgsSupport::ParamsArray params = nullptr;
// Opt-in timing record for pacing measurements: with VANTOR_FRAME_LOG=<path>, one line per
// frame put on screen: its deadline, the wake-up from the timer and the moment the frame
// was on screen, each as seconds and microseconds of the system clock, then the number of
// the snapshot shown (from 1) and the refresh tick the showing waited for (so that showing
// minus tick is what presenting the frame cost). Frames shown at once for a key have
// deadline and wake-up 0.
std::FILE* frameLog = nullptr;

// The user's side, only with a display: the signal that queued input events set, and
// what the keys have switched on.
int inputBit = -1;
platform::SignalSet inputSignal = 0;
bool statusShown = false;
bool helpShown = false;
bool dragging = false;
bool redrawNeeded = false;
// Which kinds of events the timeline marks and N / P jump to (EventMarks' choices).
int eventChoice = 0;
// A long jump: the status box's extra line, when it was last shown, and whether Escape
// cancelled it.
std::string note;
std::chrono::steady_clock::time_point noteShown{};
bool jumpCancelled = false;

using Assertions::Assert;

void InitPgm() {
    timer = AmigaTimer::NoTimer;
    Assert(AmigaTimer::OpenATimer(timer, platform::UnitWaitUntil), "OpenATimer FAIL");
    startTime = {};
    endTime = {};
    pauseRequested = false;
    pausing = false;
    startGiven = false;
    startMs = 0.0f;
    startText.clear();
    speedGiven = 1.0f;
    dStrCreate(inFileName, 80);
}

void DisposeArgs() {
    if (params != nullptr) ArgsSupport::DisposeParamsArray(templ, params);
    dStrDispose(templ);
}

// A bad value of an argument: the usual message, and a line that says which value.
[[noreturn]] void BadValue(const std::string& problem) {
    Assertions::Fail("Bad CLI Params\n" + problem);
}

void GetArgs() {
    dStrInC(Template, templ);
    ArgsSupport::AllocParamsArray(templ, params);
    Assert(ArgsSupport::ProcessCLI(Template, params), "Bad CLI Params");
    // A path longer than the name's first capacity must arrive whole, so the copy grows.
    DynStr3::dStrAsgE(params[0].StrParam, inFileName);
    if (params[1].given) pauseRequested = true;
    std::string problem;
    if (params[2].given) {
        startGiven = true;
        startText = params[2].StrParam.view();
        if (!ReplayOptions::ParseStart(params[2].StrParam.view(), startMs, problem))
            BadValue(problem);
    }
    if (params[3].given &&
        !ReplayOptions::ParseSpeed(params[3].StrParam.view(), speedGiven, problem))
        BadValue(problem);
    DisposeArgs();
}

SysTime Now() {
    SysTime t{};
    AmigaTimer::GetSysTime(t.seconds, t.micros);
    return t;
}

void Log(SysTime due, SysTime woke, SysTime shown) {
    const int64_t tick = platform::LastTickMicros();
    std::fprintf(frameLog, "%u %06u %u %06u %u %06u %zu %lld %06lld\n", due.seconds, due.micros,
                 woke.seconds, woke.micros, shown.seconds, shown.micros, shownIndex + 1,
                 static_cast<long long>(tick / 1000000), static_cast<long long>(tick % 1000000));
    // Line by line, so that a watcher sees each frame as it comes.
    std::fflush(frameLog);
}

StatusOverlay::Status CurrentStatus() {
    StatusOverlay::Status s;
    const SnapshotIndex::Index& index = cursor.Entries();
    s.timeMs = snapshot.time;
    s.number = shownIndex + 1;
    if (index.EndKnown() && index.Count() > 0) {
        s.count = index.Count();
        s.lastTimeMs = index[index.Count() - 1].time;
    }
    s.speed = clock.Speed();
    s.paused = !clock.Playing();
    const StatusOverlay::Sides sides = StatusOverlay::CountPucks(snapshot.pucks);
    s.red = sides.red;
    s.blue = sides.blue;
    s.note = note;
    s.event = EventMarks::AtSnapshot(cursor.Events(), shownIndex, EventMarks::KindsOf(eventChoice));
    if (eventChoice != 0)
        s.shown = std::string("events shown: ") + EventMarks::ChoiceName(eventChoice);
    return s;
}

// Where snapshot n lies on the timeline: against the whole file once its end is known,
// else against what has been read.
double TimelineFraction(std::size_t n) {
    return StatusOverlay::SnapshotFraction(n, cursor.Entries().Count());
}

void DrawSnapshot(const VantorSpecs::Snapshot& s, std::size_t number) {
    VantorGraphics::DrawSnapshot(s);
    if (statusShown || helpShown) {
        platform::RasterPort& port = VantorGraphics::DrawingPort();
        if (statusShown) {
            StatusOverlay::Status status = CurrentStatus();
            // The frame being drawn may be the one after the snapshot on screen.
            status.timeMs = s.time;
            status.number = number + 1;
            status.event =
                EventMarks::AtSnapshot(cursor.Events(), number, EventMarks::KindsOf(eventChoice));
            StatusOverlay::DrawStatus(port, status);
            const auto pen = [](uint32_t index) {
                return SimpleGraphics::PCColorTableFilled()
                           ? static_cast<platform::Pen>(SimpleGraphics::PCColor(index))
                           : platform::Pen{2};
            };
            const std::vector<StatusOverlay::Tick> ticks = EventMarks::Ticks(
                cursor.Events(), cursor.Entries().Count(), EventMarks::KindsOf(eventChoice), pen);
            StatusOverlay::DrawTimeline(port, TimelineFraction(number), ticks);
        }
        if (helpShown) StatusOverlay::DrawHelp(port, ViewerKeys::Table());
    }
}

// Draws the snapshot on screen again (after a move or a change of what is shown over it)
// and shows it at once.
void Redraw() {
    redrawNeeded = false;
    VantorGraphics::SwapDrawingBuffers();
    DrawSnapshot(snapshot, shownIndex);
    VantorGraphics::ShowNextFrame();
    if (frameLog != nullptr) Log({}, {}, Now());
}

// The cursor's snapshot becomes the one on screen.
void TakeCurrent() {
    snapshot = cursor.Current();
    shownIndex = cursor.Position();
}

// Progress of a long jump: the status box and the window title say how far it has read;
// Escape cancels it (the break it set is taken back, the replay goes on).
bool JumpProgress(std::size_t reached) {
    platform::RefreshWindows();
    platform::InputEvent event;
    bool cancel = false;
    while (platform::NextInputEvent(event))
        if (ViewerKeys::ActionFor(event) == ViewerKeys::Action::End) cancel = true;
    if (cancel) {
        Break::ClrBreak();
        jumpCancelled = true;
        return false;
    }
    // A few times a second: each showing waits for a refresh tick.
    const auto now = std::chrono::steady_clock::now();
    if (!note.empty() && now - noteShown < std::chrono::milliseconds(250)) return true;
    if (note.empty()) {
        noteShown = now;
        note = " ";
        return true;
    }
    noteShown = now;
    note = "reading snapshot " + std::to_string(reached + 1) + " (Escape cancels)";
    const bool wasShown = statusShown;
    statusShown = true;
    Redraw();
    statusShown = wasShown;
    VantorGraphics::SetTitle("Game - reading " + std::to_string(reached + 1));
    return true;
}

// Moves to another snapshot, shows it, and re-anchors the clock when playing.
template <typename Move>
void Seek(Move move) {
    jumpCancelled = false;
    move();
    if (note.size() > 1) VantorGraphics::SetTitle("Game");
    note.clear();
    // A cancelled jump goes back to where it started, which may be the snapshot after
    // the one on screen when playing.
    if (jumpCancelled) cursor.Goto(shownIndex);
    TakeCurrent();
    redrawNeeded = true;
    if (clock.Playing()) clock.Resume(Now(), snapshot.time);
}

void SeekTo(std::size_t n) {
    Seek([n] { return cursor.Goto(n, JumpProgress); });
}

// The next (or previous) event of the kinds shown. The events of snapshots not read yet
// are unknown, so looking ahead first reads the file to its end (once; Escape cancels).
void JumpToEvent(bool forward) {
    clock.Pause();
    const unsigned kinds = EventMarks::KindsOf(eventChoice);
    Seek([forward, kinds] {
        if (forward && !cursor.Entries().EndKnown() && !cursor.GotoEnd(JumpProgress)) return false;
        const std::vector<MatchEvents::Event>& events = cursor.Events().Events();
        const std::ptrdiff_t k = forward ? MatchEvents::NextEvent(events, shownIndex, kinds)
                                         : MatchEvents::PreviousEvent(events, shownIndex, kinds);
        const std::size_t target =
            k < 0 ? shownIndex : events[static_cast<std::size_t>(k)].snapshot;
        return cursor.Goto(target, JumpProgress);
    });
    redrawNeeded = true;
}

// The actions of one key; true when something changed that the frame being waited for
// must be drawn again for.
bool Act(ViewerKeys::Action action) {
    using ViewerKeys::Action;
    const auto step = [](long delta) {
        clock.Pause();
        const long target = static_cast<long>(shownIndex) + delta;
        SeekTo(target < 0 ? 0 : static_cast<std::size_t>(target));
    };
    switch (action) {
    case Action::None:
    case Action::End: return false; // At End the platform set the break; it ends the replay.
    case Action::TogglePause:
        if (clock.Playing())
            clock.Pause();
        else
            clock.Resume(Now(), snapshot.time);
        redrawNeeded = redrawNeeded || statusShown;
        break;
    case Action::StepForward: step(1); break;
    case Action::StepBack: step(-1); break;
    case Action::StepForward10: step(ViewerKeys::BigStep); break;
    case Action::StepBack10: step(-ViewerKeys::BigStep); break;
    case Action::TimeForward:
        Seek([] { return cursor.GotoTime(snapshot.time + ViewerKeys::TimeStepMs, JumpProgress); });
        break;
    case Action::TimeBack:
        Seek([] { return cursor.GotoTime(snapshot.time - ViewerKeys::TimeStepMs, JumpProgress); });
        break;
    case Action::First: SeekTo(0); break;
    case Action::Last: Seek([] { return cursor.GotoEnd(JumpProgress); }); break;
    case Action::Faster: clock.Faster(Now(), snapshot.time); break;
    case Action::Slower: clock.Slower(Now(), snapshot.time); break;
    case Action::NormalSpeed: clock.SetSpeed(1.0f, Now(), snapshot.time); break;
    case Action::ToggleStatus:
        statusShown = !statusShown;
        redrawNeeded = true;
        break;
    case Action::NextEvent: JumpToEvent(true); break;
    case Action::PreviousEvent: JumpToEvent(false); break;
    case Action::CycleEvents:
        eventChoice = EventMarks::NextChoice(eventChoice);
        redrawNeeded = redrawNeeded || statusShown;
        break;
    case Action::Help:
        helpShown = true;
        redrawNeeded = true;
        break;
    }
    if (action == Action::Faster || action == Action::Slower || action == Action::NormalSpeed)
        redrawNeeded = redrawNeeded || statusShown;
    return true;
}

// A click or drag on the timeline seeks to where it points.
bool OnPointer(const platform::InputEvent& e) {
    using Kind = platform::InputEvent::Kind;
    if (e.window != VantorGraphics::GameWindow()) return false;
    if (e.kind == Kind::ButtonUp) {
        dragging = false;
        return false;
    }
    if (!statusShown) return false;
    if (e.kind == Kind::ButtonDown && e.button == 1 && StatusOverlay::OnTimeline(e.x, e.y))
        dragging = true;
    if (!dragging || (e.kind == Kind::Motion && (e.button & 1) == 0)) return false;
    const std::size_t count = cursor.Entries().Count();
    const double target = StatusOverlay::TimelineFraction(e.x) * static_cast<double>(count - 1);
    SeekTo(static_cast<std::size_t>(std::lround(target)));
    return true;
}

// A trace file dropped on the window replays from its start. It is read through first: a
// file that cannot be opened, holds no snapshot or a malformed one gives the reader's
// message in a requester (the assertion's, for a malformed snapshot), and the replay goes
// on where it was; Escape during the read-through cancels the drop.
bool OpenDropped(const std::string& path) {
    if (TraceLines::LineReader probe; !probe.Open(path.c_str())) {
        DebugIO::DebugIOMsg("vantorscope", "TraceFileIO: unable to open input file " + path, "Ok");
        return false;
    }
    DynStr name;
    dStrInC(path, name);
    const SnapshotIndex::Cursor saved = cursor;
    bool started = false;
    try {
        TraceFileIO::OpenInFile(name);
        started = cursor.Start();
        if (!started)
            DebugIO::DebugIOMsg("vantorscope", "Vantorscope: GetNextState FAIL " + path, "Ok");
        // The whole file is read once, so that a malformed snapshot further on stops the
        // drop now rather than the replay later; the index then knows every snapshot.
        if (started && !cursor.GotoEnd(JumpProgress)) started = false;
        if (started) started = cursor.Goto(0);
    } catch (const Assertions::AssertException&) {
        // The assertion's requester has shown the reader's message.
        started = false;
    }
    if (!started) {
        if (note.size() > 1) VantorGraphics::SetTitle("Game");
        note.clear();
        jumpCancelled = false;
        TraceFileIO::OpenInFile(inFileName);
        cursor = saved;
        Assert(cursor.Reseat(), "TraceFileIO: unable to open input file");
        return false;
    }
    if (note.size() > 1) VantorGraphics::SetTitle("Game");
    note.clear();
    DynStr3::dStrAsgE(name, inFileName);
    dStrDispose(name);
    TakeCurrent();
    redrawNeeded = true;
    // Play starts over as a replay of its own would: the next snapshot is due its time
    // after this one is shown.
    if (clock.Playing()) clock.Resume(Now(), 0.0f);
    return true;
}

// Handles every queued input event; true when something changed.
bool HandleInput() {
    bool changed = false;
    platform::InputEvent event;
    while (platform::NextInputEvent(event)) {
        using Kind = platform::InputEvent::Kind;
        if (event.kind == Kind::Key) {
            // The help stays until any key, which does nothing else.
            if (helpShown) {
                helpShown = false;
                redrawNeeded = changed = true;
                continue;
            }
            changed = Act(ViewerKeys::ActionFor(event)) || changed;
        } else if (event.kind == Kind::ButtonDown || event.kind == Kind::ButtonUp ||
                   event.kind == Kind::Motion) {
            changed = OnPointer(event) || changed;
        } else if (event.kind == Kind::Drop) {
            changed = OpenDropped(event.path) || changed;
        }
    }
    return changed;
}

// The cursor's snapshot when the cursor had to read past it to see that it is the one to
// show; its number.
VantorSpecs::Snapshot ahead;
std::size_t aheadIndex = 0;

// When snapshots fall due faster than the display refreshes, a refresh shows the latest
// one due and those before it are read (their events found) but never drawn. Starting
// from the cursor's snapshot, due at `deadline`, this moves on while the next one takes
// its place, and sets `deadline` to the chosen one's. Only reads ahead when the last two
// snapshots came closer than a refresh period, so a replay whose every snapshot gets a
// refresh of its own reads as it always did. Returns the snapshot to show: the cursor's,
// or `ahead` when the cursor stands on the snapshot after it.
const VantorSpecs::Snapshot& LatestDue() {
    const int64_t period = platform::RefreshPeriodMicros();
    const int64_t late = std::max(ReplayTime::Micros(deadline), ReplayTime::Micros(Now()));
    const SysTime limit = ReplayTime::FromMicros(late + period);
    const SnapshotIndex::Index& index = cursor.Entries();
    const auto timeOf = [&index](std::size_t n) { return index[n].time; };
    std::size_t at = cursor.Position();
    // The pace so far: whether this snapshot came closer than a period after the one before.
    constexpr SysTime never{UINT32_MAX, 0};
    if (at == 0 || !clock.Supersedes(timeOf(at - 1), timeOf(at), never, period))
        return cursor.Current();
    for (;;) {
        const float time = cursor.Current().time;
        if (at + 1 >= index.Count()) {
            ahead = cursor.Current();
            if (!cursor.Goto(at + 1)) return cursor.Current(); // The last snapshot.
        } else if (clock.Supersedes(time, timeOf(at + 1), limit, period)) {
            // Known already: the cursor reads it from where it is without a seek.
            ahead = cursor.Current();
            cursor.Goto(at + 1);
        } else {
            return cursor.Current();
        }
        // The cursor now stands on snapshot at + 1 and `ahead` holds snapshot at.
        SysTime later{};
        if (!Deadline(startTime, cursor.Current().time, later) ||
            !clock.Supersedes(time, cursor.Current().time, limit, period)) {
            aheadIndex = at;
            return ahead;
        }
        ++at;
        clock.Due(cursor.Current().time, deadline);
    }
}

// Plays the snapshot after the one on screen: deadline, draw, wait, show. False when a
// key changed what comes next before the deadline (nothing was shown then).
bool PlayFrame() {
    SysTime check{};
    Assert(Deadline(startTime, cursor.Current().time, check),
           "Vantorscope: snapshot time out of range");
    if (!clock.Due(cursor.Current().time, deadline)) {
        // Too far ahead of the anchor for the arithmetic (a slow speed for a long time):
        // play on from the snapshot on screen.
        clock.Resume(Now(), snapshot.time);
        if (!clock.Due(cursor.Current().time, deadline)) deadline = Now();
    }
    const VantorSpecs::Snapshot& next = pausing ? cursor.Current() : LatestDue();
    uint32_t signalBit = 0;
    Assert(AmigaTimer::StartATimer(timer, deadline.seconds, deadline.micros, signalBit),
           "StartATimer FAIL");
    VantorGraphics::SwapDrawingBuffers();
    DrawSnapshot(next, &next == &ahead ? aheadIndex : cursor.Position());
    for (;;) {
        uint32_t received = 0;
        Assert(AmigaTimer::WaitATimer(timer, inputSignal, received), "WaitATimer FAIL");
        if ((received & (uint32_t{1} << signalBit)) != 0) break;
        if (HandleInput()) {
            AmigaTimer::AbortATimer(timer);
            return false;
        }
    }
    const SysTime woke = frameLog != nullptr ? Now() : SysTime{};
    VantorGraphics::ShowNextFrame();
    if (&next == &ahead) {
        snapshot = ahead;
        shownIndex = aheadIndex;
    } else {
        TakeCurrent();
    }
    if (frameLog != nullptr) Log(deadline, woke, Now());
    return true;
}

// Paused: waits for input (or the break) and acts on it.
void WaitPaused() {
    uint32_t received = 0;
    Assert(AmigaTimer::WaitATimer(timer, inputSignal | platform::BreakSignal, received),
           "WaitATimer FAIL");
    if (Break::TstBreak()) return;
    HandleInput();
    if (redrawNeeded) Redraw();
}

void ListenForInput() {
    if (!platform::WindowsOnDisplay()) return;
    inputBit = platform::AllocSignal();
    if (inputBit < 0) return;
    inputSignal = platform::SignalSet{1} << inputBit;
    platform::ListenForInput(inputSignal);
}

void StopListening() {
    if (inputBit < 0) return;
    platform::StopInputEvents();
    platform::FreeSignal(inputBit);
    inputBit = -1;
    inputSignal = 0;
}

void ReportResult() {
    const StatusOverlay::Sides sides = StatusOverlay::CountPucks(snapshot.pucks);
    const SysTime elapsed = Elapsed(startTime, endTime);
    std::printf("\nRed  =%4d\nBlue =%4d\n%u.%u secs elapsed\n", sides.red, sides.blue,
                elapsed.seconds, elapsed.micros / 100000);
    std::fflush(stdout);
}

} // namespace

void Init() {
    InitPgm();
}

void Term() {
    StopListening();
    if (timer != AmigaTimer::NoTimer) AmigaTimer::CloseATimer(timer);
    TraceFileIO::CloseInFile();
    if (frameLog != nullptr) std::fclose(frameLog);
    frameLog = nullptr;
    DisposeArgs();
    dStrDispose(inFileName);
}

int Run() {
    GetArgs();
    pausing = pauseRequested;
    TraceFileIO::OpenInFile(inFileName);
    VantorGraphics::InitGameScreen();
    // Keys pressed from the moment the window is there count.
    ListenForInput();
    Assert(cursor.Start(), "Vantorscope: GetNextState FAIL");
    if (startGiven) {
        cursor.GotoTime(startMs);
        const SnapshotIndex::Index& index = cursor.Entries();
        std::string problem;
        if (index.EndKnown() && cursor.Position() + 1 == index.Count() &&
            ReplayOptions::PastTheEnd(startText, startMs, index.Count(), cursor.Current().time,
                                      problem))
            BadValue(problem);
    }
    TakeCurrent();
    DrawSnapshot(snapshot, shownIndex);
    VantorGraphics::ShowNextFrame();
    startTime = Now();
    // Deadlines count from the first frame's showing; from a later start snapshot they
    // count from its time, so that play goes on at once.
    clock.SetSpeed(speedGiven, startTime, 0.0f);
    clock.Anchor(startTime, shownIndex == 0 ? 0.0f : snapshot.time);
    if (const char* path = std::getenv("VANTOR_FRAME_LOG")) frameLog = std::fopen(path, "w");

    for (;;) {
        if (!clock.Playing()) {
            WaitPaused();
            if (Break::TstBreak()) break;
            continue;
        }
        // Playing on past the last snapshot ends the replay.
        if (!cursor.Goto(shownIndex + 1)) break;
        if (!PlayFrame()) {
            if (redrawNeeded) Redraw();
            continue;
        }
        if (pausing) {
            Debugging::DebugOn(0);
            Debugging::DebugPause("Frame", 0);
            pausing = Debugging::IsDebugOn();
        }
        if (Break::TstBreak()) break;
    }

    StopListening();
    endTime = Now();
    ReportResult();
    Debugging::DebugOn(0);
    Debugging::DebugPause("Fin", 0);
    return 0;
}

} // namespace Vantorscope
