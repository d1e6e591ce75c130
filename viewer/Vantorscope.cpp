#include "viewer/Vantorscope.h"

#include "graphics/GraphRegion.h"
#include "model/TraceReader.h"
#include "model/VantorSpecs.h"
#include "platform/InputEvents.h"
#include "platform/Process.h"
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
#include "viewer/DrawingLayers.h"
#include "viewer/FrameComposer.h"
#include "viewer/ReplayOptions.h"
#include "viewer/ReplaySession.h"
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
#include <utility>
#include <vector>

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
// The cursor, the clock, what is shown over the field and the jumps.
ReplaySession::Session session;
SnapshotIndex::Cursor& cursor = session.Cursor();
TransportClock::Clock& clock = session.Clock();
DynStr inFileName;
bool pauseRequested = false;
bool pausing = false;
bool startGiven = false;
float startMs = 0.0f;
std::string startText; // As given, for a message.
float speedGiven = 1.0f;
bool debugGiven = false;
std::string debugFile; // -Debug FILE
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
// whether the snapshot on screen must be drawn again for what the input changed.
int inputBit = -1;
platform::SignalSet inputSignal = 0;
bool redrawNeeded = false;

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
    debugGiven = false;
    debugFile.clear();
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
    debugGiven = params[4].given;
    if (debugGiven) debugFile = params[4].StrParam.view();
    DisposeArgs();
}

// -Debug FILE: the player's drawings, read once. Lines that do not read are warnings and
// the replay goes on; a file that cannot be read is refused with one line, as the tools
// refuse a bad command line.
void LoadDrawings() {
    if (!debugGiven) return;
    DrawingLayers::Index drawings;
    std::vector<std::string> warnings;
    std::string error = "a file of drawing records is needed";
    if (debugFile.empty() || !DrawingLayers::Load(debugFile, drawings, warnings, error)) {
        std::fprintf(stderr, "vantorscope: -Debug: %s\n", error.c_str());
        throw platform::ProgramExit{2};
    }
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "vantorscope: -Debug %s: %s\n", debugFile.c_str(), warning.c_str());
    session.SetDrawings(std::move(drawings));
}

SysTime Now() {
    SysTime t{};
    AmigaTimer::GetSysTime(t.seconds, t.micros);
    return t;
}

void Log(SysTime due, SysTime woke, SysTime shown) {
    const int64_t tick = platform::LastTickMicros();
    std::fprintf(frameLog, "%u %06u %u %06u %u %06u %zu %lld %06lld\n", due.seconds, due.micros,
                 woke.seconds, woke.micros, shown.seconds, shown.micros, session.ShownIndex() + 1,
                 static_cast<long long>(tick / 1000000), static_cast<long long>(tick % 1000000));
    // Line by line, so that a watcher sees each frame as it comes.
    std::fflush(frameLog);
}

// The frame of snapshot `number` (from 0): the pieces, then what is shown over them (the
// status box also while a jump reports its progress).
void DrawSnapshot(const VantorSpecs::Snapshot& s, std::size_t number, bool withStatus = false) {
    FrameComposer::Overlay overlay;
    overlay.status = withStatus || session.StatusShown();
    overlay.help = session.HelpShown();
    overlay.drawings = session.Drawings().ShapesAt(number);
    overlay.layerChoice = session.LayerChoice();
    if (overlay.status) {
        overlay.box = session.StatusFor(s, number);
        overlay.fraction = session.TimelineFraction(number);
        FrameComposer::AddEvents(overlay, cursor.Events(), number, cursor.Entries().Count(),
                                 session.EventKinds());
    }
    FrameComposer::Compose(s, overlay);
}

// Draws the snapshot on screen again (after a move or a change of what is shown over it)
// and shows it at once.
void Redraw(bool withStatus = false) {
    redrawNeeded = false;
    VantorGraphics::SwapDrawingBuffers();
    DrawSnapshot(snapshot, session.ShownIndex(), withStatus);
    VantorGraphics::ShowNextFrame();
    if (frameLog != nullptr) Log({}, {}, Now());
}

// The cursor's snapshot becomes the one on screen.
void TakeCurrent() {
    snapshot = cursor.Current();
}

// Progress of a long jump: the status box and the window title say how far it has read;
// Escape cancels it and the replay goes on.
bool JumpProgress(std::size_t reached) {
    platform::RefreshWindows();
    platform::InputEvent event;
    bool cancel = false;
    while (platform::NextInputEvent(event))
        if (ViewerKeys::ActionFor(event) == ViewerKeys::Action::End) cancel = true;
    if (cancel) {
        session.CancelJump();
        return false;
    }
    if (session.JumpProgress(reached, Now())) {
        Redraw(true);
        VantorGraphics::SetTitle("Game - reading " + std::to_string(reached + 1));
    }
    return true;
}

// Puts the window's title back after a jump that showed its progress there.
void EndJump() {
    if (session.EndJump()) VantorGraphics::SetTitle("Game");
}

// A malformed snapshot that a jump met: the jump stopped at the last good one; a
// requester says which snapshot is damaged and why, and the replay goes on.
void ReportFault(SnapshotIndex::Cursor& reader) {
    if (!reader.Fault()) return;
    DebugIO::DebugIOMsg("vantorscope", TraceReader::Message(reader.Path(), *reader.Fault()), "Ok");
    reader.TakeFault();
}

// What the session asked for: the cursor's snapshot on screen, a frame to draw again.
bool Apply(const ReplaySession::Effect& effect) {
    if (effect.end) Break::SetBreak();
    ReportFault(cursor);
    if (effect.moved) {
        TakeCurrent();
        // The title said how far a jump had read.
        VantorGraphics::SetTitle("Game");
    }
    redrawNeeded = redrawNeeded || effect.redraw;
    return effect.changed;
}

// A trace file dropped on the window replays from its start. It is read through first by a
// cursor of its own, which replaces the replay's only when the whole file reads well: a
// file that cannot be opened, holds no snapshot or a malformed one gives the reader's
// message in a requester and the replay goes on where it was; Escape during the
// read-through cancels the drop.
bool OpenDropped(const std::string& path) {
    SnapshotIndex::Cursor dropped;
    if (const TraceReader::Opened opened = dropped.Open(path); !opened.ok()) {
        DebugIO::DebugIOMsg("vantorscope", opened.Message(path), "Ok");
        return false;
    }
    EndJump();
    bool started = dropped.Start();
    if (!started && !dropped.Fault())
        DebugIO::DebugIOMsg("vantorscope", "Vantorscope: GetNextState FAIL " + path, "Ok");
    // The whole file is read once, so that a malformed snapshot further on stops the drop
    // now rather than the replay later; the index then knows every snapshot.
    if (started && !dropped.GotoEnd(JumpProgress)) started = false;
    if (started) started = dropped.Goto(0);
    EndJump();
    ReportFault(dropped);
    if (!started) return false;
    cursor = std::move(dropped);
    DynStr name;
    dStrInC(path, name);
    DynStr3::dStrAsgE(name, inFileName);
    dStrDispose(name);
    TakeCurrent();
    redrawNeeded = true;
    // The drawings belong to the trace given at the start.
    session.SetDrawings({});
    // Play starts over as a replay of its own would.
    session.Restarted(Now());
    return true;
}

// Handles every queued input event; true when something changed.
bool HandleInput() {
    bool changed = false;
    platform::InputEvent event;
    while (platform::NextInputEvent(event)) {
        using Kind = platform::InputEvent::Kind;
        using ReplaySession::Pointer;
        if (event.kind == Kind::Key) {
            changed = Apply(session.Act(ViewerKeys::ActionFor(event), Now())) || changed;
        } else if (event.kind == Kind::Drop) {
            changed = OpenDropped(event.path) || changed;
        } else if (event.window != VantorGraphics::GameWindow()) {
            continue;
        } else if (event.kind == Kind::ButtonUp) {
            changed =
                Apply(session.Point(Pointer::Release, event.x, event.y, false, Now())) || changed;
        } else if (event.kind == Kind::ButtonDown && event.button == 1) {
            changed =
                Apply(session.Point(Pointer::Press, event.x, event.y, true, Now())) || changed;
        } else if (event.kind == Kind::Motion) {
            changed = Apply(session.Point(Pointer::Motion, event.x, event.y,
                                          (event.button & 1) != 0, Now())) ||
                      changed;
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
        session.Shown(aheadIndex, ahead.time);
    } else {
        TakeCurrent();
        session.Shown(cursor.Position(), snapshot.time);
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

// Playing into a malformed snapshot (or a file without one) stops the replay with the
// reader's message.
[[noreturn]] void StopAtFault() {
    if (cursor.Fault()) Assertions::Fail(TraceReader::Message(cursor.Path(), *cursor.Fault()));
    Assertions::Fail("Vantorscope: GetNextState FAIL\n" + cursor.Path() + " holds no snapshot");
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
    cursor.Close();
    if (frameLog != nullptr) std::fclose(frameLog);
    frameLog = nullptr;
    DisposeArgs();
    dStrDispose(inFileName);
}

int Run() {
    GetArgs();
    LoadDrawings();
    pausing = pauseRequested;
    {
        const TraceReader::Opened opened = cursor.Open(inFileName.view());
        Assert(opened.ok(), opened.Message(inFileName.view()));
    }
    VantorGraphics::InitGameScreen();
    // Keys pressed from the moment the window is there count.
    ListenForInput();
    session.SetProgress(JumpProgress);
    if (!session.Start(startGiven ? startMs : -1.0f)) StopAtFault();
    ReportFault(cursor); // A damaged snapshot after the -Start one.
    if (startGiven) {
        const SnapshotIndex::Index& index = cursor.Entries();
        std::string problem;
        if (index.EndKnown() && cursor.Position() + 1 == index.Count() &&
            ReplayOptions::PastTheEnd(startText, startMs, index.Count(), cursor.Current().time,
                                      problem))
            BadValue(problem);
    }
    TakeCurrent();
    DrawSnapshot(snapshot, session.ShownIndex());
    VantorGraphics::ShowNextFrame();
    startTime = Now();
    // Deadlines count from the first frame's showing; from a later start snapshot they
    // count from its time, so that play goes on at once.
    session.BeginPlay(speedGiven, startTime);
    if (const char* path = std::getenv("VANTOR_FRAME_LOG")) frameLog = std::fopen(path, "w");

    for (;;) {
        if (!clock.Playing()) {
            WaitPaused();
            if (Break::TstBreak()) break;
            continue;
        }
        // Playing on past the last snapshot ends the replay.
        if (!cursor.Goto(session.ShownIndex() + 1)) {
            if (cursor.Fault()) StopAtFault();
            break;
        }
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
