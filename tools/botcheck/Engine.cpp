#include "tools/botcheck/Engine.h"

#include "platform/PipeService.h"
#include "tools/botcheck/Record.h"
#include "tools/botcheck/Shown.h"
#include "tools/botcheck/TraceSource.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace Botcheck {

namespace Service = platform::PipeService;
using Clock = std::chrono::steady_clock;

namespace {

// Slices in which long waits look after the player.
constexpr int SliceUs = 2000;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The FIFO a player opens for a name given on its command line: the prefix and the
// options go, the rest is upper-cased.
std::string FifoPath(std::string name) {
    if (Upper(name.substr(0, 5)) == "PIPE:") name = name.substr(5);
    return "PIPE:" + Upper(name);
}

std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

} // namespace

const char* StatusWord(Status status) {
    switch (status) {
    case Status::Answered: return "answered";
    case Status::Ended: return "ended";
    case Status::TimedOut: return "timed out";
    case Status::InvalidMove: return "invalid move";
    case Status::EndedEarly: return "player ended early";
    case Status::ClosedPipes: return "closed its pipes";
    case Status::AnsweredTwice: return "answered twice";
    case Status::AnsweredLast: return "answered the -1 message";
    case Status::BadExit: return "bad exit status";
    case Status::Hung: return "hung";
    case Status::FaultInjected: return "engine fault injected";
    case Status::NotConnected: return "did not connect";
    }
    return "?";
}

// ---- Report ----

void Report::AddAnswer(int turn, double ms) {
    times.Add(turn, ms);
    if (ms > BudgetMs()) warnings.Add(turn, ms);
}

std::vector<std::pair<int, double>> Report::Slowest(size_t count) const {
    const auto& slowest = times.Slowest();
    return {slowest.begin(),
            slowest.begin() + static_cast<std::ptrdiff_t>(std::min(count, slowest.size()))};
}

std::string Report::BudgetText() const {
    std::ostringstream out;
    char line[200];
    std::snprintf(line, sizeof line,
                  "budget: %zu turns answered; median %.3f ms, p99 %.3f ms, max %.3f ms "
                  "(limit %d ms, warning above %d%% = %.1f ms)\n",
                  times.Count(), Percentile(0.5), Percentile(0.99), MaxLatency(), limitMs,
                  budgetPercent, BudgetMs());
    out << line;
    const auto slowest = Slowest(5);
    if (!slowest.empty()) {
        out << "slowest:";
        for (const auto& [turn, ms] : slowest) out << " turn " << turn << " " << Ms(ms) << ";";
        out.seekp(-1, std::ios::cur);
        out << "\n";
    }
    warnings.ForEach([&](int turn, double ms) {
        std::snprintf(line, sizeof line,
                      "warning: turn %d took %.3f ms, %.0f%% of the %d ms limit\n", turn, ms,
                      ms * 100.0 / limitMs, limitMs);
        out << line;
    });
    out << "player start: "
        << (startMs < 0 ? std::string("pipes never open")
                        : Ms(startMs) + " until its pipes were open")
        << "; end: "
        << (endMs < 0 ? std::string("not reached") : Ms(endMs) + " after the -1 message") << "\n";
    return out.str();
}

bool Report::Passed() const {
    return violations.empty() && (faultInjected || playerExitStatus == 0);
}

std::string Report::Text() const {
    std::ostringstream out;
    char line[160];
    out << "turns: " << turnsPlayed << "\n";
    out << "messages: " << messagesSent << "\n";
    out << "moves: " << movesReceived << "\n";
    std::snprintf(line, sizeof line, "latency: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                  Percentile(0.5), Percentile(0.99), MaxLatency());
    out << line;
    for (const FaultNote& f : faults) {
        out << "fault: message " << f.message << ": " << f.fault << "\n";
        if (!f.expected.empty()) out << "  expected: " << f.expected << "\n";
        out << "  seen: " << f.seen << " -> "
            << (!f.judged ? "not judged"
                : f.met   ? "as expected"
                          : "NOT as expected")
            << "\n";
    }
    out << BudgetText();
    for (const std::string& v : violations) out << "violation: " << v << "\n";
    out << "player: " << playerStatus << "\n";
    if (!Passed() && !lastErrors.empty()) {
        out << "player's last error lines:\n";
        std::istringstream lines(lastErrors);
        for (std::string l; std::getline(lines, l);) out << "  | " << l << "\n";
    }
    out << "result: " << (Passed() ? "PASS" : "FAIL") << "\n";
    return out.str();
}

// ---- Engine ----

Engine::Engine(Options options)
    : options_(std::move(options)), current_(std::make_unique<VantorSpecs::Snapshot>()),
      previous_(std::make_unique<VantorSpecs::Snapshot>()) {
    report_.faultInjected = options_.silentAfter >= 0 || options_.dieAt >= 0;
    report_.limitMs = options_.limitMs;
    report_.budgetPercent = options_.budgetPercent;
}

Engine::~Engine() {
    ClosePipes();
    if (child_.started() && !child_.Ended()) child_.Kill();
    ForwardPlayerErrors();
    PassOnNote();
    if (record_) record_->Close(report_.Passed());
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

void Engine::Violation(const std::string& text) {
    report_.violations.push_back(text);
}

void Engine::SetTurnListener(std::function<void(const TurnNote&)> listener) {
    turnListener_ = std::move(listener);
}

TurnNote& Engine::BeginNote(int message, int turn) {
    PassOnNote();
    TurnNote& note = report_.lastTurn.emplace();
    note.message = message;
    note.turn = turn;
    notePassedOn_ = false;
    return note;
}

void Engine::PassOnNote() {
    // A note is passed on once its message is over: when the next one starts or the match ends.
    if (notePassedOn_ || !report_.lastTurn) return;
    notePassedOn_ = true;
    if (record_) record_->Add(*report_.lastTurn, lastMessage_);
    if (turnListener_) turnListener_(*report_.lastTurn);
}

void Engine::Fail(Status status, const std::string& where, const std::string& detail,
                  const std::string& repeatKey) {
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
    report_.lastErrors = LastErrorLines();
}

std::string Engine::LastErrorLines(size_t lines) {
    // Only the end is looked at: a player may have written a flood.
    const std::string kept = PlayerErrors();
    const size_t from = kept.size() > 8192 ? kept.size() - 8192 : 0;
    const bool cut = from > 0 || errors_.dropped() > 0;
    // The first line may be cut by the window; a whole output starts at a line.
    std::vector<std::string> all;
    std::istringstream split(kept.substr(from));
    for (std::string line; std::getline(split, line);) all.push_back(line);
    if (cut && !all.empty()) all.erase(all.begin());
    std::string out;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
        std::string line = all[i];
        for (char& c : line) {
            if (static_cast<unsigned char>(c) < 32 && c != '\t') c = '?';
        }
        if (line.size() > 200) line = line.substr(0, 200) + "...";
        out += line + "\n";
    }
    return out;
}

void Engine::ClosePipes() {
    if (statePipe_ != 0) Service::Close(statePipe_);
    if (cmdPipe_ != 0) Service::Close(cmdPipe_);
    statePipe_ = 0;
    cmdPipe_ = 0;
}

void Engine::SettleErrors() {
    // A descendant of the player may keep the pipe open: the wait is bounded, and once over.
    if (errorsSettled_ || !child_.started() || !child_.Ended()) return;
    errorsSettled_ = true;
    (void)errors_.AwaitEnd(500);
    if (CollectsOutput()) (void)output_.AwaitEnd(500);
}

std::string Engine::PlayerErrors() {
    SettleErrors();
    return errors_.Text();
}

void Engine::ForwardPlayerErrors() {
    // The player's error output reaches botcheck's own once, after the player has ended.
    if (errorsForwarded_ || !child_.started()) return;
    errorsForwarded_ = true;
    // A player that floods its error output is shown only by its end, all that is kept.
    std::string errors = PlayerErrors();
    if (const uint64_t dropped = errors_.dropped(); dropped > 0) {
        errors = "botcheck: the first " + std::to_string(dropped) +
                 " bytes of the player's error output are not shown\n" + errors;
    }
    // The standard output goes apart from the report's lines, each of its lines marked.
    const std::string output = CollectsOutput() ? output_.Text() : std::string();
    if (!output.empty() || output_.dropped() > 0) {
        std::string shown = "player's standard output";
        if (const uint64_t dropped = output_.dropped(); dropped > 0)
            shown += " (its first " + std::to_string(dropped) + " bytes not shown)";
        shown += ":\n";
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) shown += "  | " + line + "\n";
        std::fwrite(shown.data(), 1, shown.size(), stdout);
    }
    std::fflush(stdout);
    std::fwrite(errors.data(), 1, errors.size(), stderr);
    std::fflush(stderr);
}

bool Engine::PrepareDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/botcheck-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Violation("engine: cannot make its pipe directory");
        return false;
    }
    dir_ = pattern;
    if (!errors_.Open()) {
        Violation("engine: cannot make the pipe for the player's error output");
        return false;
    }
    if (CollectsOutput() && !output_.Open()) {
        Violation("engine: cannot make the pipe for the player's standard output");
        return false;
    }
    // The player and this engine both find their pipes there.
    setenv("VANTOR_PIPE_DIR", dir_.c_str(), 1);
    return true;
}

bool Engine::Spawn(const std::function<bool(const ChildMode&)>& spawn) {
    spawned_ = Clock::now();
    ChildMode mode = SpawnMode();
    mode.errorFd = errors_.writeEnd();
    if (CollectsOutput()) mode.outputFd = output_.writeEnd();
    const bool spawned = spawn(mode);
    errors_.StartReading();
    if (CollectsOutput()) output_.StartReading();
    return spawned;
}

ChildMode Engine::SpawnMode() const {
    ChildMode mode;
    mode.unattended = !options_.display;
    // A program the player runs under (a debugger) may read the terminal.
    mode.detached = options_.wrap.empty();
    return mode;
}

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

bool Engine::Start(std::vector<std::string> command) {
    if (!OpenRecordOrStop() || !PrepareDirectory()) return false;
    if (options_.giveNames) {
        const std::string prefix = options_.prefix ? "PIPE:" : "";
        command.insert(command.end(),
                       {"-cp", prefix + options_.cmdName, "-sp", prefix + options_.stateName});
    }
    command.insert(command.begin(), options_.wrap.begin(), options_.wrap.end());
    const bool spawned = Spawn([&](const ChildMode& mode) { return child_.Spawn(command, "", mode); });
    if (!spawned) {
        Violation("engine: cannot start the player");
        return false;
    }
    return Connect();
}

bool Engine::Start(const std::function<int(const std::string&, const std::string&)>& player) {
    if (!OpenRecordOrStop() || !PrepareDirectory()) return false;
    const std::string cmd = options_.cmdName, state = options_.stateName;
    const bool spawned = Spawn([&](const ChildMode& mode) {
        return child_.Spawn([&player, cmd, state] { return player(cmd, state); }, "", mode);
    });
    if (!spawned) {
        Violation("engine: cannot start the player");
        return false;
    }
    return Connect();
}

bool Engine::Connect() {
    if (options_.tracePath.empty()) {
        source_ = SyntheticMatch();
    } else {
        std::string error;
        source_ = TraceSource(options_.tracePath, error);
        if (!source_) {
            Violation("engine: " + error);
            stopped_ = true;
            return false;
        }
    }
    // The player opens its state pipe first; the engine's write open succeeds once it has.
    const Clock::time_point start = Clock::now();
    const int32_t bound = Service::OpenBound();
    Service::SetOpenBound(20);
    while (statePipe_ == 0) {
        statePipe_ = Service::Open(FifoPath(options_.stateName), Service::ModeNewFile);
        if (statePipe_ != 0) break;
        if (Service::IoErr() != Service::ErrNoPeer) {
            Violation("engine: cannot open the state pipe: " +
                      Service::IoErrText(Service::IoErr()));
            break;
        }
        if (child_.Ended()) {
            Fail(Status::NotConnected, "start",
                 "player ended (" + child_.StatusText() + ") before opening its state pipe");
            break;
        }
        if (MsSince(start) > options_.startMs) {
            Fail(Status::NotConnected, "start",
                 "player did not open its state pipe within " + std::to_string(options_.startMs) +
                     " ms");
            break;
        }
    }
    Service::SetOpenBound(bound);
    if (statePipe_ == 0) {
        stopped_ = true;
        return false;
    }
    cmdPipe_ = Service::Open(FifoPath(options_.cmdName), Service::ModeOldFile);
    report_.startMs = MsSince(spawned_);
    if (cmdPipe_ == 0) {
        Violation("engine: cannot open the command pipe: " + Service::IoErrText(Service::IoErr()));
        stopped_ = true;
        return false;
    }
    // The engine never blocks: both ends are non-blocking and every wait is a bounded poll.
    if (Service::SetBlockingMode(statePipe_, Service::NonBlockingMode) == 0 ||
        Service::SetBlockingMode(cmdPipe_, Service::NonBlockingMode) == 0) {
        Violation("engine: cannot make its pipes non-blocking");
        stopped_ = true;
        return false;
    }
    return true;
}

bool Engine::NextSnapshot() {
    if (sourceEnded_) return false;
    std::swap(current_, previous_);
    havePrevious_ = snapshotsLoaded_ > 0;
    if (!source_(*current_)) {
        std::swap(current_, previous_);
        havePrevious_ = snapshotsLoaded_ > 1;
        sourceEnded_ = true;
        return false;
    }
    ++snapshotsLoaded_;
    return true;
}

void Engine::Prefetch() {
    const int next = messageNumber_ + 1;
    if (sourceEnded_ || next > options_.turns || next == options_.dieAt ||
        options_.silentAfter >= 0 || options_.turnLines.count(next) != 0 ||
        options_.colorTokens.count(next) != 0)
        return;
    if (!next_) next_ = std::make_unique<VantorSpecs::Snapshot>();
    prefetched_.message = next;
    prefetched_.sourceEnded = !source_(*next_);
    if (!prefetched_.sourceEnded) prefetched_.text = messages_.Write(next, *next_, current_.get());
}

bool Engine::CommitPrefetched() {
    if (prefetched_.sourceEnded) {
        havePrevious_ = snapshotsLoaded_ > 1;
        sourceEnded_ = true;
        return false;
    }
    std::swap(current_, previous_);
    std::swap(current_, next_);
    havePrevious_ = snapshotsLoaded_ > 0;
    ++snapshotsLoaded_;
    return true;
}

bool Engine::SendMessage(std::string_view message, bool mayFail) {
    const Clock::time_point start = Clock::now();
    // A player may end as soon as it has read the first line of the -1 message.
    lastMessageSent_ = start;
    if (record_) lastMessage_ = message;
    const std::string where = "message " + std::to_string(messageNumber_);
    size_t done = 0;
    while (done < message.size()) {
        // The answer's latency counts from the write that completes the message: a fast
        // player may answer before that write has returned.
        lastWriteStart_ = Clock::now();
        const int32_t put = Service::Write(statePipe_, message.data() + done,
                                           static_cast<int32_t>(message.size() - done));
        if (put > 0) done += static_cast<size_t>(put);
        if (done == message.size()) break;
        if (put <= 0 && Service::IoErr() != Service::ErrWouldBlock) {
            // A player that has gone closed its pipe by ending.
            (void)child_.WaitFor(std::min(options_.exitMs, 500));
            if (!mayFail && child_.Ended()) {
                Fail(Status::EndedEarly, where,
                     child_.StatusText() + ", while the message was being sent");
            } else if (!mayFail) {
                Fail(Status::ClosedPipes, where,
                     "the player closed its state pipe while the message was being sent and "
                     "still runs");
            }
            return false;
        }
        if (MsSince(start) > options_.graceMs) {
            if (!mayFail)
                Fail(Status::TimedOut, where,
                     "the player stopped reading; the message was not taken within " +
                         std::to_string(options_.graceMs) + " ms");
            return false;
        }
        if (child_.Ended()) {
            if (!mayFail)
                Fail(Status::EndedEarly, where,
                     child_.StatusText() + ", while the message was being sent");
            return false;
        }
        (void)Service::WaitForWrite(statePipe_, SliceUs);
    }
    ++report_.messagesSent;
    return true;
}

void Engine::Take(const char* bytes, int32_t count) {
    writerSeen_ = true;
    pending_.append(bytes, static_cast<size_t>(count));
    if (report_.lastTurn) report_.lastTurn->received.append(bytes, static_cast<size_t>(count));
}

Engine::Awaited Engine::AwaitLine(int boundMs, std::string& line) {
    const Clock::time_point sent = lastWriteStart_;
    // Input is awaited before it is read: the answer is hardly ever there the moment the
    // message is out, and a player that wrote part of its line writes the rest a moment
    // later, so a read at once would mostly find nothing and cost two calls (the read and
    // the look at the child) every time.
    bool waitFirst = true;
    for (;;) {
        const size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            lastLatencyMs_ = MsSince(sent);
            line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            return Awaited::Line;
        }
        if (waitFirst) (void)Service::WaitForChar(cmdPipe_, SliceUs);
        waitFirst = false;
        char buffer[512];
        int32_t got = Service::Read(cmdPipe_, buffer, sizeof buffer);
        // A player may write its answer and end at once: whatever it wrote before it ended
        // is read before its end counts, so an end found after an empty read is followed
        // by one more read.
        const bool ended = got <= 0 && child_.Ended();
        if (ended) got = Service::Read(cmdPipe_, buffer, sizeof buffer);
        if (got > 0) {
            Take(buffer, got);
            waitFirst = true;
            continue;
        }
        if (ended) return Awaited::Ended;
        if (got == 0 && writerSeen_) {
            // No writer any more: the player closed its command pipe (before its first
            // answer there may simply be none yet). One that is ending gets a moment to do so.
            if (child_.WaitFor(std::min(options_.exitMs, 500))) continue;
            return Awaited::Closed;
        }
        if (MsSince(sent) > boundMs) return Awaited::Missing;
        waitFirst = true;
    }
}

void Engine::TakeMove(int turn, const std::string& line) {
    const std::string where = "turn " + std::to_string(turn);
    ++report_.movesReceived;
    report_.AddAnswer(turn, lastLatencyMs_);
    if (report_.lastTurn) report_.lastTurn->ms = lastLatencyMs_;
    if (options_.dumpMoves) std::printf("move %d: %s\n", turn, Shown(line).c_str());
    // A late answer is lost whatever its form, so lateness is the cause given first.
    if (lastLatencyMs_ > options_.limitMs) {
        char text[120];
        std::snprintf(text, sizeof text, "by %.1f ms (answer after %.1f ms, limit %d ms)",
                      lastLatencyMs_ - options_.limitMs, lastLatencyMs_, options_.limitMs);
        Fail(Status::TimedOut, where, text, "late");
    }
    std::string why;
    if (!CheckMoveLine(line, options_.moveForm, why))
        Fail(Status::InvalidMove, where, "\"" + Shown(line) + "\": " + why, why);
    // Anything after the line cannot belong to this turn.
    if (!pending_.empty()) {
        Fail(Status::AnsweredTwice, where,
             "more than one line answered (\"" + Shown(pending_) + "\" after the move)",
             "more than one line");
        pending_.clear();
    }
}

bool Engine::ReceiveMove(int turn) {
    const std::string where = "turn " + std::to_string(turn);
    std::string line;
    switch (AwaitLine(options_.graceMs, line)) {
    case Awaited::Line: TakeMove(turn, line); return true;
    case Awaited::Ended:
        Fail(Status::EndedEarly, where, child_.StatusText() + ", before answering");
        return false;
    case Awaited::Closed:
        Fail(Status::ClosedPipes, where,
             "the player closed its command pipe before answering and still runs");
        return false;
    case Awaited::Missing: break;
    }
    Fail(Status::TimedOut, where,
         "no answer within " + std::to_string(options_.graceMs) + " ms (limit " +
             std::to_string(options_.limitMs) + " ms)" +
             (pending_.empty() ? "" : "; an unended line \"" + Shown(pending_) + "\" came"));
    return false;
}

bool Engine::ReceiveAfterFault(const Expectation& expected, bool sent) {
    Seen seen;
    std::string line;
    // A player that may stop has the time to end; one that must answer the answer's.
    const bool mayEnd = expected.Allows(Outcome::Kind::Stop) || expected.Allows(Outcome::Kind::End);
    const int bound = mayEnd ? std::max(options_.graceMs, options_.exitMs) : options_.graceMs;
    const Awaited awaited = sent ? AwaitLine(bound, line) : Awaited::Ended;
    if (awaited == Awaited::Ended || awaited == Awaited::Closed)
        (void)child_.WaitFor(options_.exitMs);
    seen.answered = awaited == Awaited::Line;
    seen.line = line;
    seen.ended = !seen.answered && child_.Ended();
    seen.exitStatus = child_.Ended() ? child_.exitStatus() : -1;
    seen.status = child_.StatusText();
    seen.errors = PlayerErrors();
    seen.waitedMs = bound;
    const bool met = Note(expected, seen);
    // A message counts as a turn when the player answered it or every reader had to.
    if (seen.answered ||
        (!expected.Allows(Outcome::Kind::Stop) && !expected.Allows(Outcome::Kind::End)))
        ++report_.turnsPlayed;
    if (seen.answered) {
        const Outcome* answering = expected.Answering();
        TakeMove(answering != nullptr ? answering->turn : expected.message, line);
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
    if (report_.lastTurn && report_.lastTurn->message == expected.message) {
        TurnNote& turn = *report_.lastTurn;
        turn.status = Status::FaultInjected;
        turn.failed = !note.met;
        turn.detail = note.fault + "; expected the player to " + note.expected + "; it " +
                      note.seen + (note.met ? " (as expected)" : " (NOT as expected)");
    }
    if (!note.met) report_.lastErrors = LastErrorLines();
    if (!note.met)
        Violation("message " + std::to_string(note.message) + " (" + note.fault +
                  "): expected the player to " + note.expected + "; it " + note.seen);
    return note.met;
}

void Engine::DrainUnasked() {
    char buffer[512];
    int32_t got;
    while ((got = Service::Read(cmdPipe_, buffer, sizeof buffer)) > 0) Take(buffer, got);
    if (!pending_.empty()) {
        // The answer of the last turn came in more than one line.
        const std::string where = !report_.lastTurn || report_.lastTurn->turn == 0
                                      ? std::string("start")
                                      : "turn " + std::to_string(report_.lastTurn->turn);
        Fail(Status::AnsweredTwice, where,
             "a line without a state message before message " + std::to_string(messageNumber_ + 1) +
                 ": \"" + Shown(pending_) + "\"");
        pending_.clear();
    }
}

bool Engine::PlayTurn() {
    if (stopped_ || finished_) return false;
    if (options_.silentAfter >= 0 && report_.movesReceived >= options_.silentAfter) {
        // The engine goes silent: nothing more is sent, the player must end by itself.
        stopped_ = true;
        silenced_ = true;
        const Expectation expected = SilenceFault(messageNumber_ + 1, options_.reader);
        WaitForEnd(false, &expected);
        return false;
    }
    DrainUnasked();
    const bool ready = prefetched_.message == messageNumber_ + 1;
    if (!(ready ? CommitPrefetched() : NextSnapshot())) return false;
    ++messageNumber_;
    const int n = messageNumber_;
    const MessageTweaks tweaks = TweaksOf(n, true);
    const int32_t turn = tweaks.turnLine ? TurnOfLine(*tweaks.turnLine).value_or(n) : n;
    const std::string_view message =
        ready ? prefetched_.text
              : messages_.Write(turn, *current_, havePrevious_ ? previous_.get() : nullptr, tweaks);
    prefetched_ = {};
    BeginNote(n, turn);

    if (n == options_.dieAt) {
        // The engine dies in the middle of the message: half of it, then both pipes close.
        size_t cut = 0;
        for (int lines = 0; lines < StateMessageLines / 2; ++lines)
            cut = message.find('\n', cut) + 1;
        (void)SendMessage(message.substr(0, cut + 7), true);
        --report_.messagesSent; // Not a complete message.
        ClosePipes();
        stopped_ = true;
        const Expectation expected = DeathFault(n, options_.reader);
        WaitForEnd(false, &expected);
        return false;
    }
    if (tweaks.turnLine || tweaks.colorToken) {
        // A changed message: the player's reader decides what it must do.
        const Expectation expected =
            MessageFault(n, n, tweaks.turnLine ? &*tweaks.turnLine : nullptr,
                         tweaks.colorToken ? &*tweaks.colorToken : nullptr, options_.reader);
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
    Prefetch();
    if (!ReceiveMove(turn)) {
        stopped_ = true;
        return false;
    }
    return true;
}

MessageTweaks Engine::TweaksOf(int message, bool withTurnLine) const {
    MessageTweaks tweaks;
    if (auto it = options_.turnLines.find(message); withTurnLine && it != options_.turnLines.end())
        tweaks.turnLine = it->second;
    if (auto it = options_.colorTokens.find(message); it != options_.colorTokens.end())
        tweaks.colorToken = it->second;
    return tweaks;
}

void Engine::Finish() {
    if (!finished_) SendLast();
    NoteUnsentFaults();
    PassOnNote();
}

void Engine::SendLast() {
    finished_ = true;
    prefetched_ = {};
    if (stopped_ || statePipe_ == 0) {
        WaitForEnd(false);
        return;
    }
    DrainUnasked();
    if (snapshotsLoaded_ == 0)
        (void)NextSnapshot(); // A match of no turns still sends a full state.
    ++messageNumber_;
    const MessageTweaks tweaks = TweaksOf(messageNumber_, false);
    const std::string_view message =
        messages_.Write(-1, *current_, havePrevious_ ? previous_.get() : nullptr, tweaks);
    BeginNote(messageNumber_, -1).status = Status::Ended;
    std::optional<Expectation> expected;
    if (tweaks.colorToken)
        expected = MessageFault(messageNumber_, -1, nullptr, &*tweaks.colorToken, options_.reader);
    if (!SendMessage(message, expected && expected->Allows(Outcome::Kind::Stop))) {
        WaitForEnd(false, expected ? &*expected : nullptr);
    } else {
        WaitForEnd(true, expected ? &*expected : nullptr);
    }
}

void Engine::NoteUnsentFaults() {
    if (notedUnsent_) return;
    notedUnsent_ = true;
    // Faults of messages the match did not reach are reported, not judged.
    const auto unsent = [this](int message, const std::string& fault) {
        if (message <= messageNumber_) return;
        FaultNote note;
        note.message = message;
        note.fault = fault;
        note.seen = "not sent: the match ended first";
        note.met = true;
        note.judged = false;
        report_.faults.push_back(note);
    };
    for (const auto& [message, line] : options_.turnLines)
        unsent(message, MessageFault(message, message, &line, nullptr, options_.reader).fault);
    for (const auto& [message, token] : options_.colorTokens)
        unsent(message, MessageFault(message, message, nullptr, &token, options_.reader).fault);
    if (options_.dieAt > 0)
        unsent(options_.dieAt, DeathFault(options_.dieAt, options_.reader).fault);
    if (options_.silentAfter >= 0 && !silenced_)
        unsent(messageNumber_ + 1, SilenceFault(0, options_.reader).fault);
}

void Engine::WaitForEnd(bool expectAnswerless, const Expectation* expected) {
    const Clock::time_point start = Clock::now();
    while (!child_.Ended()) {
        if (cmdPipe_ != 0) {
            char buffer[256];
            const int32_t got = Service::Read(cmdPipe_, buffer, sizeof buffer);
            if (got > 0) Take(buffer, got);
        }
        if (MsSince(start) > options_.exitMs) break;
        if (cmdPipe_ != 0) {
            (void)Service::WaitForChar(cmdPipe_, SliceUs);
        } else {
            (void)child_.WaitFor(SliceUs / 1000);
        }
    }
    if (cmdPipe_ != 0) {
        char buffer[256];
        int32_t got;
        while ((got = Service::Read(cmdPipe_, buffer, sizeof buffer)) > 0) Take(buffer, got);
    }
    if (child_.Ended() && expectAnswerless) report_.endMs = MsSince(lastMessageSent_);
    if (expectAnswerless && !pending_.empty())
        Fail(Status::AnsweredLast, "answer to the -1 message", "\"" + Shown(pending_) + "\"");
    pending_.clear();
    bool stoppedAsExpected = false;
    if (expected != nullptr) {
        Seen seen;
        seen.ended = child_.Ended();
        seen.exitStatus = child_.exitStatus();
        seen.status = child_.StatusText();
        seen.errors = PlayerErrors();
        seen.waitedMs = options_.exitMs;
        stoppedAsExpected = Note(*expected, seen) && seen.exitStatus != 0;
    }
    if (!child_.Ended()) {
        child_.Kill();
        Fail(Status::Hung, "player did not end within " + std::to_string(options_.exitMs) + " ms",
             std::string(expectAnswerless ? "after the -1 message" : "after the match stopped") +
                 "; killed");
    } else if (expectAnswerless && child_.exitStatus() != 0 && !stoppedAsExpected) {
        Fail(Status::BadExit, "player ended with " + child_.StatusText() + " after the -1 message",
             "");
    }
    if (stoppedAsExpected) report_.faultInjected = true;
    report_.playerStatus = child_.StatusText();
    report_.playerExitStatus = child_.exitStatus();
    ClosePipes();
    ForwardPlayerErrors();
}

Engine::Exchange Engine::Resend(const std::string& message, int turn) {
    Exchange x;
    if (stopped_ || finished_) {
        x.why = "the match has stopped";
        return x;
    }
    DrainUnasked();
    ++messageNumber_;
    TurnNote& note = BeginNote(messageNumber_, turn);
    if (turn == -1) note.status = Status::Ended;
    x.sent = SendMessage(message, true);
    if (!x.sent) {
        stopped_ = true;
        x.why = child_.Ended() ? "the player ended (" + child_.StatusText() + ")"
                               : "the player did not take the message";
        WaitForEnd(false);
        return x;
    }
    if (turn == -1) {
        finished_ = true;
        WaitForEnd(true);
        x.why = "the player " + child_.StatusText();
        return x;
    }
    std::string line;
    switch (AwaitLine(INT32_MAX, line)) {
    case Awaited::Line:
        x.answered = true;
        x.line = line;
        x.ms = lastLatencyMs_;
        report_.lastTurn->ms = lastLatencyMs_;
        ++report_.movesReceived;
        report_.AddAnswer(turn, lastLatencyMs_);
        break;
    case Awaited::Ended: x.why = "the player ended (" + child_.StatusText() + ")"; break;
    case Awaited::Closed: x.why = "the player closed its command pipe"; break;
    case Awaited::Missing: x.why = "no answer"; break;
    }
    if (!x.answered) {
        stopped_ = true;
        WaitForEnd(false);
    }
    return x;
}

void Engine::EndReplay() {
    if (finished_) return;
    finished_ = true;
    ClosePipes();
    WaitForEnd(false);
}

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
