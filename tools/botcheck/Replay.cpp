#include "tools/botcheck/Replay.h"

#include "tools/botcheck/Record.h"
#include "tools/botcheck/Shown.h"

#include <climits>
#include <cstdio>

namespace Botcheck {

namespace {

// The message that follows a turn in the record, as a person names it.
std::string NextInRecord(const RecordedTurn& next) {
    return next.turn == -1 ? std::string("the -1 message") : "turn " + std::to_string(next.turn);
}

// TRUE when `from` names a turn the record holds (or the first).
bool FromIsInRecord(const std::vector<RecordedTurn>& turns, int from, int& lastTurn) {
    bool inside = from == 1;
    lastTurn = 0;
    for (const RecordedTurn& t : turns) {
        if (t.turn == -1) continue;
        lastTurn = t.message;
        inside = inside || t.message >= from;
    }
    return inside;
}

} // namespace

int Replay(const ReplayOptions& replay, Options options, const std::vector<std::string>& command) {
    std::vector<RecordedTurn> turns;
    std::string error;
    if (!ReadRecord(replay.dir, turns, error)) {
        std::fprintf(stderr, "botcheck: --replay: %s\n", error.c_str());
        return 2;
    }
    if (int lastTurn = 0; !FromIsInRecord(turns, replay.from, lastTurn)) {
        std::fprintf(stderr,
                     "botcheck: --from %d: turn %d is beyond the record in %s, whose last turn "
                     "is %d\n",
                     replay.from, replay.from, replay.dir.c_str(), lastTurn);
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
    // Every cause of a different replay that is not a turn's answer, one a line.
    std::vector<std::string> causes;
    bool playerGone = false; // the player ended or stopped taking messages
    for (size_t i = 0; i < turns.size(); ++i) {
        const RecordedTurn& recorded = turns[i];
        const bool recordWentOn = i + 1 < turns.size();
        const Engine::Exchange x = engine.Resend(recorded.state, recorded.turn);
        const TurnNote& note = *engine.report().lastTurn;
        if (recorded.turn == -1) {
            playerGone = true;
            // How the player took the -1 message, in the words of the record's status.
            const std::string now = x.sent ? StatusWord(note.status) : "player ended early";
            std::printf("the -1 message: %s (on record: %s)\n", x.why.c_str(),
                        recorded.status.c_str());
            if (now != recorded.status)
                causes.push_back(
                    "the -1 message: on record \"" + recorded.status + "\", now \"" + now + "\"" +
                    (note.received.empty() ? "" : " (\"" + Shown(note.received) + "\")"));
            break;
        }
        const bool judge = recorded.message >= replay.from;
        // A player that ends where the record went on differs there, whatever it wrote.
        const bool endedEarly = !x.answered && recordWentOn;
        const bool same = note.received == recorded.received && !endedEarly;
        if (judge) {
            ++judged;
            if (!same) ++differ;
        }
        if (!judge) {
            std::printf("turn %d: not judged (before --from %d)\n", recorded.turn, replay.from);
        } else if (same && x.answered) {
            std::printf("turn %d: same (%.3f ms)\n", recorded.turn, x.ms);
        } else if (same) {
            std::printf("turn %d: same (no answer, as on record)\n", recorded.turn);
        } else {
            std::printf("turn %d: DIFFERS: recorded \"%s\", now \"%s\"\n", recorded.turn,
                        Shown(recorded.received).c_str(), Shown(note.received).c_str());
        }
        std::fflush(stdout);
        if (!x.answered) {
            std::printf("turn %d: the replay stops: %s\n", recorded.turn, x.why.c_str());
            playerGone = true;
            if (recordWentOn)
                causes.push_back("the player ended at turn " + std::to_string(recorded.turn) +
                                 " where the record went on to " + NextInRecord(turns[i + 1]));
            break;
        }
    }
    // A record without the -1 message (its match stopped) does not show how the player
    // ended, so its end is told but not judged.
    if (!playerGone) engine.EndReplay();
    const Report& report = engine.report();
    std::printf("replay: %d turns judged, %d differ; player: %s\n", judged, differ,
                report.playerStatus.c_str());
    for (const std::string& cause : causes) std::printf("cause: %s\n", cause.c_str());
    const bool passed = differ == 0 && causes.empty();
    std::printf("result: %s\n", passed ? "SAME" : "DIFFERENT");
    return passed ? 0 : 1;
}

} // namespace Botcheck
