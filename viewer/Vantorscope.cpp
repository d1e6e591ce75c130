#include "viewer/Vantorscope.h"

#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "support/AmigaTimer.h"
#include "support/ArgsSupport.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Debugging.h"
#include "support/DynStr.h"
#include "viewer/VantorGraphics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Vantorscope {

// Kept in the data even though nothing reads it: the version command looks for it.
[[gnu::used]] extern const char VersionText[] = "$VER: 0.0 (30.4.2011)";

namespace {

AmigaTimer::TimerHandle timer = AmigaTimer::NoTimer;
SysTime deadline{};
SysTime startTime{};
SysTime endTime{};
VantorSpecs::Snapshot snapshot;
DynStr inFileName;
bool pauseRequested = false;
bool pausing = false;
// Held by the module so that the end step frees them when an argument check stops the
// program half-way.
DynStr templ;
ArgsSupport::ParamsArray params = nullptr;
// Opt-in timing record for pacing measurements: with VANTOR_FRAME_LOG=<path>, one line per
// paced frame with its deadline, the wake-up from the timer and the moment the frame was
// on screen, each as seconds and microseconds of the system clock.
std::FILE* frameLog = nullptr;

using Assertions::Assert;

void InitPgm() {
    timer = AmigaTimer::NoTimer;
    Assert(AmigaTimer::OpenATimer(timer, platform::UnitWaitUntil), "OpenATimer FAIL");
    startTime = {};
    endTime = {};
    pauseRequested = false;
    pausing = false;
    dStrCreate(inFileName, 80);
}

void DisposeArgs() {
    if (params != nullptr) ArgsSupport::DisposeParamsArray(templ, params);
    dStrDispose(templ);
}

void GetArgs() {
    dStrInC(Template, templ);
    ArgsSupport::AllocParamsArray(templ, params);
    Assert(ArgsSupport::ProcessCLI(Template, params), "Bad CLI Params");
    // A path longer than the name's first capacity must arrive whole, so the copy grows.
    DynStr3::dStrAsgE(params[0].StrParam, inFileName);
    if (params[1].given) pauseRequested = true;
    DisposeArgs();
}

bool ReadSnapshot() {
    return TraceFileIO::GetNextState(snapshot.time, snapshot.pucks, snapshot.bumpers,
                                     snapshot.sleds);
}

void DrawSnapshot() {
    VantorGraphics::DrawSnapshot(snapshot);
}

SysTime Now() {
    SysTime t{};
    AmigaTimer::GetSysTime(t.seconds, t.micros);
    return t;
}

void ReportResult() {
    int red = 0;
    int blue = 0;
    for (const VantorSpecs::Puck& puck : snapshot.pucks) {
        if (puck.color == VantorSpecs::Color::Red) ++red;
        if (puck.color == VantorSpecs::Color::Blue) ++blue;
    }
    const SysTime elapsed = Elapsed(startTime, endTime);
    std::printf("\nRed  =%4d\nBlue =%4d\n%u.%u secs elapsed\n", red, blue, elapsed.seconds,
                elapsed.micros / 100000);
    std::fflush(stdout);
}

} // namespace

bool Deadline(SysTime start, float timeMs, SysTime& result) {
    // The microseconds are truncated to 32 bits; from 2^32 on the deadline would wrap.
    const float micros = 1000.0f * timeMs;
    if (!(timeMs >= 0.0f) || !(micros < 4294967296.0f)) return false;
    result.seconds = start.seconds + static_cast<uint32_t>(timeMs) / 1000;
    result.micros = start.micros + static_cast<uint32_t>(micros) % 1000000;
    if (result.micros >= 1000000) {
        result.micros -= 1000000;
        result.seconds += 1;
    }
    return true;
}

SysTime Elapsed(SysTime start, SysTime end) {
    if (end.micros < start.micros)
        return {end.seconds - start.seconds - 1, 1000000 - start.micros + end.micros};
    return {end.seconds - start.seconds, end.micros - start.micros};
}

void Init() {
    InitPgm();
}

void Term() {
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
    Assert(ReadSnapshot(), "Vantorscope: GetNextState FAIL");
    DrawSnapshot();
    VantorGraphics::ShowNextFrame();
    startTime = Now();
    if (const char* path = std::getenv("VANTOR_FRAME_LOG")) frameLog = std::fopen(path, "w");

    while (ReadSnapshot()) {
        Assert(Deadline(startTime, snapshot.time, deadline),
               "Vantorscope: snapshot time out of range");
        uint32_t signalBit = 0;
        Assert(AmigaTimer::StartATimer(timer, deadline.seconds, deadline.micros, signalBit),
               "StartATimer FAIL");
        VantorGraphics::SwapDrawingBuffers();
        DrawSnapshot();
        uint32_t received = 0;
        Assert(AmigaTimer::WaitATimer(timer, 0, received), "WaitATimer FAIL");
        const SysTime woke = frameLog != nullptr ? Now() : SysTime{};
        VantorGraphics::ShowNextFrame();
        if (frameLog != nullptr) {
            const SysTime shown = Now();
            std::fprintf(frameLog, "%u %06u %u %06u %u %06u\n", deadline.seconds, deadline.micros,
                         woke.seconds, woke.micros, shown.seconds, shown.micros);
        }
        if (pausing) {
            Debugging::DebugOn(0);
            Debugging::DebugPause("Frame", 0);
            pausing = Debugging::IsDebugOn();
        }
        if (Break::TstBreak()) break;
    }

    endTime = Now();
    ReportResult();
    Debugging::DebugOn(0);
    Debugging::DebugPause("Fin", 0);
    return 0;
}

} // namespace Vantorscope
