/*
 * Plays a match against one player process and gathers all it finds in report_. Start opens the
 * record, the link and the drawings file, then launches the player and connects. PlayTurn then
 * sends one message from feed_ and takes one answer per call, and Finish sends the closing message
 * and waits for the player to end. Where plan_ sets a fault, the message is changed, cut or
 * withheld, and the player is judged by an Expectation. Two flags steer the order of calls:
 * stopped_ bars further messages, and finished_ says the end of the match has been handled.
 */
#include "tools/botcheck/Engine.h"

#include "tools/botcheck/Record.h"
#include "tools/botcheck/Shown.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>

namespace Botcheck {

// plan_ and link_ are built from the member options_, because the parameter has been moved from.
// This relies on options_ being declared before both in the class, as members are initialised in
// the order of their declaration.
Engine::Engine(Options options) : options_(std::move(options)), plan_(options_), link_(options_) {
    report_.faultInjected = plan_.EngineBreaks();
    report_.limitMs = options_.limitMs;
    report_.budgetPercent = options_.budgetPercent;
}

// The last note must reach the record before the record is closed with the verdict. PassOnNote
// does nothing here if Finish has already run. Otherwise it can still call the turn listener, so
// whatever the listener uses must outlive the engine.
Engine::~Engine() {
    link_.Stop();
    PassOnNote();
    if (record_) record_->Close(report_.Passed());
}

void Engine::Violation(const std::string& text) {
    report_.violations.push_back(text);
}

void Engine::SetTurnListener(std::function<void(const TurnNote&)> listener) {
    turnListener_ = std::move(listener);
}

// The old note is passed on first, because emplace destroys it. The link gets the address of the
// new note's `received`, and the returned reference holds only until the next BeginNote.
TurnNote& Engine::BeginNote(int message, int turn) {
    PassOnNote();
    TurnNote& note = report_.lastTurn.emplace();
    note.message = message;
    note.turn = turn;
    notePassedOn_ = false;
    link_.CopyReceivedTo(&note.received);
    return note;
}

void Engine::PassOnNote() {
    // A note is passed on once its message is over: when the next one starts or the match ends.
    if (notePassedOn_ || !report_.lastTurn) return;
    // Set before the calls below, so that a call that comes back here from the listener finds the
    // note already passed on and does not add it to the record twice.
    notePassedOn_ = true;
    if (record_) record_->Add(*report_.lastTurn, lastMessage_);
    if (turnListener_) turnListener_(*report_.lastTurn);
}

// Puts a failure both in the current turn's note and in the violations. The note keeps only its
// first cause, while the violation is reported for later causes too. With a repeatKey the text is
// grouped under the status word and that key, so late answers of many turns share one key; without
// it each text stands alone.
void Engine::Fail(Status status, const std::string& where, const std::string& detail,
                  const std::string& repeatKey) {
    // A failure before the first message has no note to go to, so one with message 0 and turn 0 is
    // made. DrainUnasked reads turn 0 as "start".
    if (!report_.lastTurn) BeginNote(0, 0);
    TurnNote& note = *report_.lastTurn;
    // One cause per turn: the first one found.
    if (!note.failed) {
        note.status = status;
        note.failed = true;
        note.detail = detail;
    }
    const std::string text =
        where + ": " + StatusWord(status) + (detail.empty() ? "" : ": " + detail);
    if (repeatKey.empty()) {
        Violation(text);
    } else {
        repeated_.Add(report_.violations, std::string(StatusWord(status)) + ": " + repeatKey,
                      note.turn, text);
    }
    report_.lastErrors = link_.LastErrorLines();
}

// Returns TRUE without doing anything when no folder was asked for or the record is already open.
// After a failure record_ is empty again, so the tests of record_ elsewhere never meet one that
// did not open.
bool Engine::OpenRecord(std::string& error) {
    if (options_.recordDir.empty() || record_) return true;
    record_ = std::make_unique<Record>();
    if (record_->Open(options_.recordDir, error)) return true;
    record_.reset();
    return false;
}

bool Engine::OpenRecordOrStop() {
    std::string error;
    if (OpenRecord(error)) return true;
    Violation("engine: " + error);
    stopped_ = true;
    return false;
}

bool Engine::Prepare() {
    std::string error;
    if (link_.Prepare(error)) return true;
    Violation("engine: " + error);
    return false;
}

// Has to run after Prepare, as the file goes into the link's folder, and before the launch, as the
// player learns the path from a variable set for it here. A budget of 0 or less means the default
// one.
bool Engine::PrepareDrawings() {
    if (options_.debugOut.empty()) return true;
    drawings_ = std::make_unique<DrawingCollector>(options_.debugBudget > 0
                                                       ? static_cast<size_t>(options_.debugBudget)
                                                       : BotDrawing::DefaultTurnBudget);
    std::string error;
    if (!drawings_->Open(link_.directory(), error)) {
        drawings_.reset();
        Violation("engine: " + error);
        return false;
    }
    link_.SetForPlayer(BotDrawing::FileVariable, drawings_->path());
    return true;
}

// Ties the turn numbers the player may write to the current snapshot, so that Collect can place
// its records. If a changed turn line cannot be read, `turn` is only the message number put in its
// place and is not registered; then only the turns of the allowed answers count. Needs drawings_
// to be set.
void Engine::NoteTurnsSent(const MessageTweaks& tweaks, int32_t turn, const Expectation* expected) {
    const int32_t snapshot = feed_.snapshotNumber();
    if (!tweaks.turnLine || TurnOfLine(*tweaks.turnLine)) drawings_->Sent(turn, snapshot);
    if (expected == nullptr) return;
    for (const Outcome& o : expected->allowed) {
        if (o.kind == Outcome::Kind::Answer) drawings_->Sent(o.turn, snapshot);
    }
}

// Has something to write only after Finish, which fills report_.drawings; before that it returns
// TRUE and writes nothing. The file name enters the report only once the writing has succeeded.
bool Engine::SaveDrawings(const std::string& player, std::string& error) {
    if (!drawings_ || !report_.drawings) return true;
    DrawingNote& note = *report_.drawings;
    const bool trace = !options_.tracePath.empty();
    const std::vector<std::string> comments = {
        "Drawing records of the player " + player + ", collected by botcheck --debug-out.",
        trace ? "Match: the snapshots of the trace " + options_.tracePath + "."
              : "Match: botcheck's built-in synthetic match (no trace file).",
        trace ? "The first field is the number of the trace's snapshot (from 1, as vantorscope "
                "-Frame N counts)"
              : "The first field is the number of the match's snapshot (from 1)",
        std::string("whose state message the player answered when it wrote the record; ") +
            "records are in that order.",
        std::to_string(note.records) + " records; " + std::to_string(note.problemCount) +
            " problems and " + std::to_string(note.overflowCount) + " turns over the " +
            std::to_string(note.budget) + "-byte budget are in botcheck's report.",
    };
    if (!drawings_->Write(options_.debugOut, comments, error)) return false;
    note.file = options_.debugOut;
    return true;
}

bool Engine::Launch(const std::function<bool(Child&, const ChildMode&)>& spawn) {
    if (!link_.Spawn(spawn)) {
        Violation("engine: cannot start the player");
        return false;
    }
    return Connect();
}

// The pipe names go behind the player's own arguments and the wrapper's words in front of
// everything. With the wrapper "gdb --args" and the command "player x" the line becomes gdb --args
// player x -cp NAME -sp NAME, each name with "PIPE:" before it if the prefix is on.
bool Engine::Start(std::vector<std::string> command) {
    if (!OpenRecordOrStop() || !Prepare() || !PrepareDrawings()) return false;
    if (options_.giveNames) {
        const std::string prefix = options_.prefix ? "PIPE:" : "";
        command.insert(command.end(),
                       {"-cp", prefix + options_.cmdName, "-sp", prefix + options_.stateName});
    }
    command.insert(command.begin(), options_.wrap.begin(), options_.wrap.end());
    return Launch(
        [&command](Child& child, const ChildMode& mode) { return child.Spawn(command, "", mode); });
}

// Runs a function as the player in place of a command. It gets the two names as arguments, without
// "PIPE:", and the options for wrapping and for giving names play no part.
bool Engine::Start(const std::function<int(const std::string&, const std::string&)>& player) {
    if (!OpenRecordOrStop() || !Prepare() || !PrepareDrawings()) return false;
    const std::string cmd = options_.cmdName, state = options_.stateName;
    return Launch([&player, cmd, state](Child& child, const ChildMode& mode) {
        return child.Spawn([&player, cmd, state] { return player(cmd, state); }, "", mode);
    });
}

// The player is already running when the trace is opened, so a bad trace also sets stopped_:
// Finish then sends nothing and only waits for the player to end. A player that ended or came late
// is charged with a failure of its own, while a fault of the link is reported as the engine's.
bool Engine::Connect() {
    std::string error;
    if (!feed_.Open(options_.tracePath, error)) {
        Violation("engine: " + error);
        stopped_ = true;
        return false;
    }
    std::string why;
    const PlayerLink::Connected connected = link_.Connect(why);
    report_.startMs = link_.startMs();
    switch (connected) {
    case PlayerLink::Connected::Open: return true;
    case PlayerLink::Connected::Ended:
    case PlayerLink::Connected::Late: Fail(Status::NotConnected, "start", why); break;
    case PlayerLink::Connected::Failed: Violation("engine: " + why); break;
    }
    stopped_ = true;
    return false;
}

// TRUE only when the whole message was taken. `mayFail` only keeps a broken send out of the
// violations, for a player that is allowed to stop or a message that is cut on purpose; the result
// is still FALSE and the caller decides how to go on.
bool Engine::SendMessage(std::string_view message, bool mayFail) {
    if (record_) lastMessage_ = message;
    const std::string where = "message " + std::to_string(messageNumber_);
    Child& child = link_.child();
    switch (link_.Send(message)) {
    case PlayerLink::Sent::Whole: ++report_.messagesSent; return true;
    case PlayerLink::Sent::Ended:
        if (!mayFail)
            Fail(Status::EndedEarly, where,
                 child.StatusText() + ", while the message was being sent");
        return false;
    case PlayerLink::Sent::Closed:
        if (!mayFail)
            Fail(Status::ClosedPipes, where,
                 "the player closed its state pipe while the message was being sent and "
                 "still runs");
        return false;
    case PlayerLink::Sent::Stalled:
        if (!mayFail)
            Fail(Status::TimedOut, where,
                 "the player stopped reading; the message was not taken within " +
                     std::to_string(options_.graceMs) + " ms");
        return false;
    }
    return false;
}

void Engine::TakeMove(int turn, const std::string& line) {
    const std::string where = "turn " + std::to_string(turn);
    const double latencyMs = link_.lastLatencyMs();
    ++report_.movesReceived;
    report_.AddAnswer(turn, latencyMs);
    if (report_.lastTurn) report_.lastTurn->ms = latencyMs;
    if (options_.dumpMoves) std::printf("move %d: %s\n", turn, Shown(line).c_str());
    // A late answer is lost whatever its form, so lateness is the cause given first.
    if (latencyMs > options_.limitMs) {
        char text[120];
        std::snprintf(text, sizeof text, "by %.1f ms (answer after %.1f ms, limit %d ms)",
                      latencyMs - options_.limitMs, latencyMs, options_.limitMs);
        Fail(Status::TimedOut, where, text, "late");
    }
    std::string why;
    if (!CheckMoveLine(line, options_.moveForm, why))
        Fail(Status::InvalidMove, where, "\"" + Shown(line) + "\": " + why, why);
    // Anything after the line cannot belong to this turn.
    std::string& pending = link_.pending();
    if (!pending.empty()) {
        Fail(Status::AnsweredTwice, where,
             "more than one line answered (\"" + Shown(pending) + "\" after the move)",
             "more than one line");
        // Dropped once reported, or DrainUnasked would report the same text again before the next
        // message.
        pending.clear();
    }
}

// Waits for the grace time, not the limit. With a limit of 100 ms and a grace of 1000 ms, an
// answer after 300 ms is a late move and the match goes on, while no answer after 1000 ms makes
// PlayTurn stop the match.
bool Engine::ReceiveMove(int turn) {
    const std::string where = "turn " + std::to_string(turn);
    std::string line;
    switch (link_.AwaitLine(options_.graceMs, line)) {
    case PlayerLink::Awaited::Line: TakeMove(turn, line); return true;
    case PlayerLink::Awaited::Ended:
        Fail(Status::EndedEarly, where, link_.child().StatusText() + ", before answering");
        return false;
    case PlayerLink::Awaited::Closed:
        Fail(Status::ClosedPipes, where,
             "the player closed its command pipe before answering and still runs");
        return false;
    case PlayerLink::Awaited::Missing: break;
    }
    const std::string& pending = link_.pending();
    Fail(Status::TimedOut, where,
         "no answer within " + std::to_string(options_.graceMs) + " ms (limit " +
             std::to_string(options_.limitMs) + " ms)" +
             (pending.empty() ? "" : "; an unended line \"" + Shown(pending) + "\" came"));
    return false;
}

bool Engine::ReceiveAfterFault(const Expectation& expected, bool sent) {
    Child& child = link_.child();
    Seen seen;
    std::string line;
    // A player that may stop has the time to end; one that must answer the answer's.
    const bool mayEnd = expected.Allows(Outcome::Kind::Stop) || expected.Allows(Outcome::Kind::End);
    const int bound = mayEnd ? std::max(options_.graceMs, options_.exitMs) : options_.graceMs;
    // A message that was not taken whole gets no wait for an answer; it is handled like a player
    // that ended. WaitFor below then gives the process time to exit, so that its exit status can
    // be judged.
    const PlayerLink::Awaited awaited =
        sent ? link_.AwaitLine(bound, line) : PlayerLink::Awaited::Ended;
    if (awaited == PlayerLink::Awaited::Ended || awaited == PlayerLink::Awaited::Closed)
        (void)child.WaitFor(options_.exitMs);
    seen.answered = awaited == PlayerLink::Awaited::Line;
    seen.line = line;
    seen.ended = !seen.answered && child.Ended();
    seen.exitStatus = child.Ended() ? child.exitStatus() : -1;
    seen.status = child.StatusText();
    seen.errors = link_.Errors();
    seen.waitedMs = bound;
    // Judged before TakeMove, because Note overwrites the status and detail of the turn's note.
    // The other way round it would wipe out a cause TakeMove had found, such as an invalid move.
    const bool met = Note(expected, seen);
    // A message counts as a turn when the player answered it or every reader had to.
    if (seen.answered ||
        (!expected.Allows(Outcome::Kind::Stop) && !expected.Allows(Outcome::Kind::End)))
        ++report_.turnsPlayed;
    if (seen.answered) {
        const Outcome* answering = expected.Answering();
        TakeMove(answering != nullptr ? answering->turn : expected.message, line);
        if (drawings_) drawings_->Collect();
        return true;
    }
    // The player stopped as it had to: its exit status is no longer judged.
    if (met && expected.Allows(Outcome::Kind::Stop) && seen.exitStatus != 0)
        report_.faultInjected = true;
    stopped_ = true;
    return false;
}

bool Engine::Note(const Expectation& expected, const Seen& seen) {
    FaultNote note;
    note.message = expected.message;
    note.fault = expected.fault;
    note.expected = expected.Text();
    note.met = Judge(expected, seen, note.seen);
    report_.faults.push_back(note);
    // Only the note of the faulty message itself is changed. When the engine goes silent at
    // message 5 no note is begun for it, and the current one still belongs to message 4 and must
    // keep its own status.
    if (report_.lastTurn && report_.lastTurn->message == expected.message) {
        TurnNote& turn = *report_.lastTurn;
        turn.status = Status::FaultInjected;
        turn.failed = !note.met;
        turn.detail = note.fault + "; expected the player to " + note.expected + "; it " +
                      note.seen + (note.met ? " (as expected)" : " (NOT as expected)");
    }
    if (!note.met) report_.lastErrors = link_.LastErrorLines();
    if (!note.met)
        Violation("message " + std::to_string(note.message) + " (" + note.fault +
                  "): expected the player to " + note.expected + "; it " + note.seen);
    return note.met;
}

// Call this before messageNumber_ is raised and before BeginNote: the text names the message about
// to be sent, and the failure belongs to the turn before it.
void Engine::DrainUnasked() {
    link_.ReadWaiting();
    std::string& pending = link_.pending();
    if (!pending.empty()) {
        // The answer of the last turn came in more than one line.
        const std::string where = !report_.lastTurn || report_.lastTurn->turn == 0
                                      ? std::string("start")
                                      : "turn " + std::to_string(report_.lastTurn->turn);
        Fail(Status::AnsweredTwice, where,
             "a line without a state message before message " + std::to_string(messageNumber_ + 1) +
                 ": \"" + Shown(pending) + "\"");
        pending.clear();
    }
}

// TRUE means the player answered and the match can go on. FALSE need not be a fault: it is also
// returned when the feed has no more messages, and then stopped_ stays unset so that Finish can
// still send the closing message.
bool Engine::PlayTurn() {
    if (stopped_ || finished_) return false;
    const int n = messageNumber_ + 1;
    const Planned planned = plan_.PlannedAt(n);
    if (planned.silence) {
        // The engine goes silent: nothing more is sent, the player must end by itself.
        stopped_ = true;
        silenced_ = true;
        const Expectation expected = SilenceFault(n, plan_.reader());
        WaitForEnd(false, &expected);
        return false;
    }
    DrainUnasked();
    const MessageTweaks& tweaks = planned.tweaks;
    // Plain messages carry their own number as the turn. If message 3 has its turn line changed to
    // turn 7, `turn` is 7; if the changed line cannot be read, it is 3.
    const int32_t turn = tweaks.turnLine ? TurnOfLine(*tweaks.turnLine).value_or(n) : n;
    const std::optional<std::string_view> next = feed_.Next(n, turn, tweaks);
    if (!next) return false;
    const std::string_view message = *next;
    messageNumber_ = n;
    BeginNote(n, turn);
    const bool changed = tweaks.turnLine || tweaks.colorToken;
    if (drawings_ && !changed) NoteTurnsSent(tweaks, turn, nullptr);

    if (planned.die) {
        // The engine dies in the middle of the message: half of it, then both pipes close.
        size_t cut = 0;
        // Afterwards `cut` is the offset just behind the last line feed of the first half, and the
        // 7 bytes added to it carry the break into the next line. The message must have at least
        // StateMessageLines / 2 line feeds for this to hold.
        for (int lines = 0; lines < StateMessageLines / 2; ++lines)
            cut = message.find('\n', cut) + 1;
        (void)SendMessage(message.substr(0, cut + 7), true);
        --report_.messagesSent; // Not a complete message.
        link_.ClosePipes();
        stopped_ = true;
        const Expectation expected = DeathFault(n, plan_.reader());
        WaitForEnd(false, &expected);
        return false;
    }
    if (changed) {
        // A changed message: the player's reader decides what it must do.
        const Expectation expected =
            MessageFault(n, n, tweaks.turnLine ? &*tweaks.turnLine : nullptr,
                         tweaks.colorToken ? &*tweaks.colorToken : nullptr, plan_.reader());
        if (drawings_) NoteTurnsSent(tweaks, turn, &expected);
        if (!expected.Allows(Outcome::Kind::Answer) && !expected.Allows(Outcome::Kind::Stop)) {
            // Every reader takes it for the last message.
            if (!SendMessage(message, false)) {
                stopped_ = true;
                return false;
            }
            finished_ = true;
            WaitForEnd(true, &expected);
            return false;
        }
        // A player that may stop at this message may also stop while reading it, so a broken send
        // is no violation by itself; ReceiveAfterFault judges it.
        const bool sent = SendMessage(message, expected.Allows(Outcome::Kind::Stop));
        return ReceiveAfterFault(expected, sent);
    }
    if (!SendMessage(message, false)) {
        stopped_ = true;
        return false;
    }
    if (turn == -1) {
        // A chosen -1 ends the match here.
        finished_ = true;
        WaitForEnd(true);
        return false;
    }
    ++report_.turnsPlayed;
    // The next message is built while the player thinks, when it is a plain one the match
    // will send.
    if (n + 1 <= options_.turns && plan_.PlannedAt(n + 1).Plain()) feed_.Prefetch(n + 1);
    if (!ReceiveMove(turn)) {
        stopped_ = true;
        return false;
    }
    // The player wrote this turn's drawings before its move.
    if (drawings_) drawings_->Collect();
    return true;
}

// The order matters: SendLast waits for the player to end, and only then is its drawings file
// complete. A second call changes nothing, as each step is held back by a flag or by a result
// already present.
void Engine::Finish() {
    if (!finished_) SendLast();
    NoteUnsentFaults();
    if (drawings_ && !report_.drawings) {
        // The player has ended (or was stopped): what it wrote is all there is.
        drawings_->Finish();
        report_.drawings = drawings_->Note();
    }
    PassOnNote();
}

void Engine::SendLast() {
    finished_ = true;
    feed_.DropPrefetched();
    // After a planned silence or death PlayTurn has already called WaitForEnd with the
    // expectation. This call passes none, so the fault is not judged twice.
    if (stopped_ || !link_.connected()) {
        WaitForEnd(false);
        return;
    }
    DrainUnasked();
    ++messageNumber_;
    // The last message keeps its turn line; only its colour token may be changed.
    MessageTweaks tweaks = plan_.PlannedAt(messageNumber_).tweaks;
    tweaks.turnLine.reset();
    const std::string_view message = feed_.Last(tweaks);
    BeginNote(messageNumber_, -1).status = Status::Ended;
    std::optional<Expectation> expected;
    if (tweaks.colorToken)
        expected = MessageFault(messageNumber_, -1, nullptr, &*tweaks.colorToken, plan_.reader());
    if (!SendMessage(message, expected && expected->Allows(Outcome::Kind::Stop))) {
        WaitForEnd(false, expected ? &*expected : nullptr);
    } else {
        WaitForEnd(true, expected ? &*expected : nullptr);
    }
}

// Lists the faults planned beyond the last message, once per match. If the match ended at message
// 8, a fault planned for 12 is listed as not sent, with `met` TRUE and `judged` FALSE so that it
// does not count against the player.
void Engine::NoteUnsentFaults() {
    if (notedUnsent_) return;
    notedUnsent_ = true;
    // Faults of messages the match did not reach are reported, not judged.
    plan_.ForEach(silenced_ ? 0 : messageNumber_ + 1,
                  [this](int message, const std::string& fault) {
                      if (message <= messageNumber_) return;
                      FaultNote note;
                      note.message = message;
                      note.fault = fault;
                      note.seen = "not sent: the match ended first";
                      note.met = true;
                      note.judged = false;
                      report_.faults.push_back(note);
                  });
}

// `expectAnswerless` says that the closing message was delivered: any output is then a wrong
// answer to it, and a bad exit status is a failure unless the expectation allowed it. When the
// match broke off, neither is held against the player, but failing to end within the exit time is
// a failure in both cases.
void Engine::WaitForEnd(bool expectAnswerless, const Expectation* expected) {
    Child& child = link_.child();
    link_.AwaitEnd(options_.exitMs);
    if (child.Ended() && expectAnswerless) report_.endMs = link_.MsSinceLastMessage();
    std::string& pending = link_.pending();
    if (expectAnswerless && !pending.empty())
        Fail(Status::AnsweredLast, "answer to the -1 message", "\"" + Shown(pending) + "\"");
    pending.clear();
    bool stoppedAsExpected = false;
    // Judged before the player may be killed below, so that the expectation is compared with what
    // the player did by itself.
    if (expected != nullptr) {
        Seen seen;
        seen.ended = child.Ended();
        seen.exitStatus = child.exitStatus();
        seen.status = child.StatusText();
        seen.errors = link_.Errors();
        seen.waitedMs = options_.exitMs;
        stoppedAsExpected = Note(*expected, seen) && seen.exitStatus != 0;
    }
    if (!child.Ended()) {
        child.Kill();
        Fail(Status::Hung, "player did not end within " + std::to_string(options_.exitMs) + " ms",
             std::string(expectAnswerless ? "after the -1 message" : "after the match stopped") +
                 "; killed");
    } else if (expectAnswerless && child.exitStatus() != 0 && !stoppedAsExpected) {
        Fail(Status::BadExit, "player ended with " + child.StatusText() + " after the -1 message",
             "");
    }
    if (stoppedAsExpected) report_.faultInjected = true;
    report_.playerStatus = child.StatusText();
    report_.playerExitStatus = child.exitStatus();
    // Closed only after the wait: when the engine goes silent the player has to end with the pipes
    // still open, and closing them earlier would tell it that the match is over.
    link_.ClosePipes();
    link_.ForwardOutputs();
}

// Sends a ready message and hands back the raw answer. Unlike in PlayTurn, the answer is neither
// held to the time limit nor checked for its form. If the exchange fails, `why` gives the reason
// and the match is stopped.
Engine::Exchange Engine::Resend(const std::string& message, int turn) {
    Exchange x;
    if (stopped_ || finished_) {
        x.why = "the match has stopped";
        return x;
    }
    Child& child = link_.child();
    DrainUnasked();
    ++messageNumber_;
    TurnNote& note = BeginNote(messageNumber_, turn);
    if (turn == -1) note.status = Status::Ended;
    x.sent = SendMessage(message, true);
    if (!x.sent) {
        stopped_ = true;
        // Taken before WaitForEnd, which may kill the player and so change its status. For a turn
        // of -1 the text is made after the wait, because there it tells how the player ended.
        x.why = child.Ended() ? "the player ended (" + child.StatusText() + ")"
                              : "the player did not take the message";
        WaitForEnd(false);
        return x;
    }
    if (turn == -1) {
        finished_ = true;
        WaitForEnd(true);
        x.why = "the player " + child.StatusText();
        return x;
    }
    std::string line;
    // The longest wait an int32_t can hold, nearly 25 days in milliseconds, so in practice it
    // lasts until the player answers, ends or closes its pipe.
    switch (link_.AwaitLine(INT32_MAX, line)) {
    case PlayerLink::Awaited::Line:
        x.answered = true;
        x.line = line;
        x.ms = link_.lastLatencyMs();
        report_.lastTurn->ms = x.ms;
        ++report_.movesReceived;
        report_.AddAnswer(turn, x.ms);
        break;
    case PlayerLink::Awaited::Ended: x.why = "the player ended (" + child.StatusText() + ")"; break;
    case PlayerLink::Awaited::Closed: x.why = "the player closed its command pipe"; break;
    case PlayerLink::Awaited::Missing: x.why = "no answer"; break;
    }
    if (!x.answered) {
        stopped_ = true;
        WaitForEnd(false);
    }
    return x;
}

// Ends a replay without a closing message. The pipes are closed before the wait, so that a player
// waiting for its next message sees the end of its input; finished_ keeps a later Finish from
// sending anything.
void Engine::EndReplay() {
    if (finished_) return;
    finished_ = true;
    link_.ClosePipes();
    WaitForEnd(false);
}

// Finish runs even when the start failed, so that the report is completed and the last note passed
// on. The reference returned is to the engine's own report and lasts as long as the engine.
const Report& Engine::Run(std::vector<std::string> command) {
    if (Start(std::move(command))) {
        for (int i = 0; i < options_.turns; ++i) {
            if (!PlayTurn()) break;
        }
    }
    Finish();
    return report_;
}

} // namespace Botcheck
