#include "tools/botcheck/Replay.h"

#include "tools/botcheck/Record.h"

#include <climits>
#include <cstdio>

namespace Botcheck {

namespace {

std::string Shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 32) {
            out += '?';
        } else {
            out += c;
        }
    }
    return out.size() > 120 ? out.substr(0, 120) + "..." : out;
}

} // namespace

int Replay(const ReplayOptions& replay, Options options, const std::vector<std::string>& command) {
    std::vector<RecordedTurn> turns;
    std::string error;
    if (!ReadRecord(replay.dir, turns, error)) {
        std::fprintf(stderr, "botcheck: --replay: %s\n", error.c_str());
        return 2;
    }
    // Nothing is timed: the player may be stopped in a debugger for as long as it takes.
    options.limitMs = INT_MAX;
    options.graceMs = INT_MAX;
    options.exitMs = INT_MAX;
    options.startMs = INT_MAX;
    options.recordDir.clear();
    Engine engine(options);
    std::printf("replay of %s: %zu messages, judged from turn %d\n", replay.dir.c_str(),
                turns.size(), replay.from);
    std::fflush(stdout);
    if (!engine.Start(command)) {
        for (const std::string& v : engine.report().violations)
            std::printf("violation: %s\n", v.c_str());
        std::printf("result: FAIL\n");
        return 1;
    }
    int judged = 0, differ = 0;
    bool ended = false, broken = false;
    for (const RecordedTurn& recorded : turns) {
        const Engine::Exchange x = engine.Resend(recorded.state, recorded.turn);
        const TurnNote& note = *engine.report().lastTurn;
        if (recorded.turn == -1) {
            ended = x.sent;
            if (!note.received.empty() || !x.sent) broken = true;
            std::printf("the -1 message: %s\n", x.why.c_str());
            break;
        }
        const bool judge = recorded.message >= replay.from;
        const bool same = note.received == recorded.received;
        if (judge) {
            ++judged;
            if (!same) ++differ;
        }
        if (!judge) {
            std::printf("turn %d: not judged (before --from %d)\n", recorded.turn, replay.from);
        } else if (same) {
            std::printf("turn %d: same (%.3f ms)\n", recorded.turn, x.ms);
        } else {
            std::printf("turn %d: DIFFERS: recorded \"%s\", now \"%s\"\n", recorded.turn,
                        Shown(recorded.received).c_str(), Shown(note.received).c_str());
        }
        std::fflush(stdout);
        if (!x.answered) {
            std::printf("turn %d: the replay stops: %s\n", recorded.turn, x.why.c_str());
            broken = true;
            break;
        }
    }
    if (!ended && !broken) engine.EndReplay();
    const Report& report = engine.report();
    std::printf("replay: %d turns judged, %d differ; player: %s\n", judged, differ,
                report.playerStatus.c_str());
    const bool passed = differ == 0 && !broken && report.playerExitStatus == 0;
    std::printf("result: %s\n", passed ? "SAME" : "DIFFERENT");
    return passed ? 0 : 1;
}

} // namespace Botcheck
