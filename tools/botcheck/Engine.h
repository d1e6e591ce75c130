#pragma once
// botcheck's engine side: a test engine that keeps the engine's part of the contract with
// a player and checks the player's part. It makes a pipe directory of its own, starts the
// player with the items -cp and -sp and the two pipe names, writes one state message per
// turn, reads and checks each move (form, and the time limit), ends with the -1 message
// and collects the player's exit status. Every wait is bounded.

#include "tools/botcheck/AnswerTimes.h"
#include "tools/botcheck/Child.h"
#include "tools/botcheck/ErrorTail.h"
#include "tools/botcheck/Faults.h"
#include "tools/botcheck/Messages.h"
#include "tools/botcheck/RepeatedViolations.h"
#include "tools/botcheck/TurnTimeLog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Botcheck {

struct Options {
    std::string tracePath;       // snapshots from this trace file; empty: the synthetic match
    int turns = 20;              // turns before the -1 message (fewer when the trace ends)
    std::string cmdName = "cmd"; // pipe names given to the player
    std::string stateName = "state";
    bool prefix = false;                    // give the names as "PIPE:<name>"
    bool giveNames = true;                  // add "-cp <cmd> -sp <state>" to the player's command
    int limitMs = 200;                      // an answer later than this is a violation
    int graceMs = 2000;                     // how long a late answer is still waited for
    int startMs = 5000;                     // how long the player may take to open its pipes
    int exitMs = 3000;                      // how long the player may take to end when it should
    bool dumpMoves = false;                 // print every move line received
    MoveForm moveForm = MoveForm::Either;   // the forms of move line accepted
    Reader reader = Reader::Either;         // the player's state reader, for judging faults
    std::map<int, std::string> turnLines;   // message number (from 1) -> its first line
    std::map<int, std::string> colorTokens; // message number -> colour token of puck 0
    int silentAfter = -1;          // after this many answered turns the engine sends nothing more
    int dieAt = -1;                // message number during which the engine dies (closes its pipes)
    int budgetPercent = 50;        // a turn above this share of the limit gets a warning line
    std::string recordDir;         // when set: every message and answer is written there
    bool display = false;          // TRUE: the player keeps the display and may ask a person
    std::vector<std::string> wrap; // the player runs under this command (a replay's --wrap)
    std::string jsonPath;          // when set: the verdict as JSON goes there
    std::string replayDir;         // when set: replay this record instead of a match
    int replayFrom = 1;            // the first turn a replay judges
};

// How one message of the match went, in the words bot authors know.
enum class Status {
    Answered,      // a well-formed move within the limit
    Ended,         // the -1 message: the player ended with exit status 0
    TimedOut,      // the answer came after the limit, or not at all
    InvalidMove,   // the move line breaks the form
    EndedEarly,    // the player ended before it answered
    ClosedPipes,   // the player closed its pipes but did not end
    AnsweredTwice, // more than one line for one message
    AnsweredLast,  // a line for the -1 message
    BadExit,       // the player ended after the -1 message with another status than 0
    Hung,          // the player did not end within the exit limit and was killed
    FaultInjected, // the engine broke the contract on purpose; see the fault notes
    NotConnected,  // the player did not open its pipes
};

// The words of a status ("timed out").
const char* StatusWord(Status status);

struct TurnNote {
    int message = 0; // from 1; 0 before the first message (the connection)
    int turn = 0;    // the turn number the message carried, -1 for the last
    Status status = Status::Answered;
    bool failed = false;
    std::string detail;   // the cause, for a failed turn or a fault
    double ms = -1.0;     // the answer time, -1 without an answer
    std::string received; // the bytes read from the command pipe for this message
};

// An injected fault, what the player had to do and what it did.
struct FaultNote {
    int message = 0;
    std::string fault;
    std::string expected;
    std::string seen;
    bool met = false;
    bool judged = true; // FALSE when the match ended before the fault
};

// What a match came to. Its size does not grow with the number of turns: the answer times
// are kept as statistics, the turns above the budget in a list that goes to a temporary
// file, and of the notes of the messages only the latest (the engine hands each one, once
// complete, to its turn listener).
struct Report {
    int messagesSent = 0;  // state messages sent completely, the -1 message included
    int turnsPlayed = 0;   // of those, the ones that asked for a move
    int movesReceived = 0; // well-formed or not
    std::vector<std::string> violations;
    std::string playerStatus = "not started";
    int playerExitStatus = -1;  // -1 when the player did not end normally
    bool faultInjected = false; // the engine broke the contract or the player stopped as it had to
    std::vector<FaultNote> faults;
    std::optional<TurnNote> lastTurn; // the note of the latest message (or failed connection)
    AnswerTimes times;                // of the answered turns
    TurnTimeLog warnings;             // the answered turns above the budget
    double startMs = -1.0;            // from the player's start until its pipes were open
    double endMs = -1.0;              // from the -1 message's first byte until the player ended
    int limitMs = 200;
    int budgetPercent = 50;
    std::string lastErrors; // the last lines of the player's error output

    // Counts an answer of `turn` after `ms` milliseconds.
    void AddAnswer(int turn, double ms);
    // The slowest answered turns (turn, milliseconds), the slowest first, at most `count`
    // (and at most AnswerTimes::SlowestKept).
    std::vector<std::pair<int, double>> Slowest(size_t count) const;
    // The share of the limit above which a turn gets a warning, in milliseconds (a replay's
    // limit is the largest int: the product is taken in double).
    double BudgetMs() const { return static_cast<double>(limitMs) * budgetPercent / 100.0; }

    double Percentile(double fraction) const { return times.Percentile(fraction); }
    double MaxLatency() const { return times.Max(); }
    // TRUE when the player kept the contract.
    bool Passed() const;
    // The text botcheck prints.
    std::string Text() const;
    // The budget part of the text: answer times, the slowest turns and the warnings.
    std::string BudgetText() const;
};

class Engine {
  public:
    explicit Engine(Options options);
    ~Engine(); // Stops the player if needed and removes the pipe directory.

    // Opens the record folder of the options, when one is given, so that a fault there is
    // found before the player starts; FALSE with `error` set (one line) when it cannot.
    // Start opens it when this was not called.
    bool OpenRecord(std::string& error);

    // Prepares the pipe directory, starts the player and opens both pipes. FALSE (with the
    // reason among the violations) when the player did not connect.
    bool Start(std::vector<std::string> command);
    // The same with a player that is a function run in a child process; it gets the
    // pipe names as they would appear on a command line.
    bool Start(
        const std::function<int(const std::string& cmdName, const std::string& stateName)>& player);

    // One turn: the next state message, then the move. FALSE when the match cannot go on
    // (the player died, stopped answering, or a fault was injected).
    bool PlayTurn();
    // The final -1 message, then the player's end; the last note goes to the turn listener.
    void Finish();
    // Start, the turns of the options, Finish.
    const Report& Run(std::vector<std::string> command);

    // A replay's exchange: sends a prepared message and waits for its answer as long as the
    // player needs (none for the -1 message: then the player's end). The bytes read are in
    // the message's note.
    struct Exchange {
        bool sent = false;
        bool answered = false;
        std::string line;
        double ms = 0.0;
        std::string why; // when not sent or not answered
    };
    Exchange Resend(const std::string& message, int turn);
    // After a replay whose record had no -1 message: closes the pipes, awaits the end.
    void EndReplay();

    // Called with the note of every message once it is complete (when the next message
    // starts, or when the match ends), in order, each once.
    void SetTurnListener(std::function<void(const TurnNote&)> listener);

    const Report& report() const { return report_; }
    const std::string& pipeDirectory() const { return dir_; }
    // The latency of the last turn, in milliseconds.
    double lastLatencyMs() const { return lastLatencyMs_; }

  private:
    bool PrepareDirectory();
    bool Connect();
    bool NextSnapshot();
    // Builds the next message while the player thinks about this one, when it is a plain
    // one (no fault or change planned for it); the next turn then sends it as it is.
    void Prefetch();
    // Makes the prefetched snapshot the current one, as NextSnapshot would; FALSE when the
    // source had none.
    bool CommitPrefetched();
    bool SendMessage(std::string_view message, bool mayFail);
    enum class Awaited { Line, Ended, Closed, Missing };
    // Waits at most `boundMs` from the last write for a line of the player.
    Awaited AwaitLine(int boundMs, std::string& line);
    void TakeMove(int turn, const std::string& line);
    // Keeps bytes read from the command pipe, also in the current message's note.
    void Take(const char* bytes, int32_t count);
    bool ReceiveMove(int turn);
    // After a changed message: judges what the player did; TRUE when the match goes on.
    bool ReceiveAfterFault(const Expectation& expected, bool sent);
    bool Note(const Expectation& expected, const Seen& seen);
    void NoteUnsentFaults();
    MessageTweaks TweaksOf(int message, bool withTurnLine) const;
    void SendLast();
    void DrainUnasked();
    void WaitForEnd(bool expectAnswerless, const Expectation* expected = nullptr);
    // The player's error output as far as it is kept; once the player has ended, all of it.
    std::string PlayerErrors();
    // Once the player has ended: waits a little for the last of its error output.
    void SettleErrors();
    // Once the player has ended: its standard output on botcheck's, apart, and its error
    // output on botcheck's error output.
    void ForwardPlayerErrors();
    // TRUE when the player's standard output is collected.
    bool CollectsOutput() const { return options_.wrap.empty(); }
    // Hands the descriptors of the player's outputs to `mode`, starts the readers after the
    // spawn.
    bool Spawn(const std::function<bool(const ChildMode&)>& spawn);
    void Violation(const std::string& text);
    // Starts the note of message `message`, which carries `turn`.
    TurnNote& BeginNote(int message, int turn);
    // The current message's note fails with `status`; the cause also becomes a violation.
    // Violations with the same `repeatKey` (not empty) on several turns are listed once.
    void Fail(Status status, const std::string& where, const std::string& detail,
              const std::string& repeatKey = {});
    // The last lines of the player's error output, read from the end of its file.
    std::string LastErrorLines(size_t lines = 5);
    // Hands the current note, now complete, to the record and the turn listener.
    void PassOnNote();
    void ClosePipes();

    Options options_;
    Report report_;
    Child child_;
    std::string dir_;
    ErrorTail errors_; // the end of the player's error output, shown when it has ended
    // The end of the player's standard output, shown apart from the report once it has
    // ended; not taken from a player under --wrap, whose debugger talks to the person.
    ErrorTail output_;
    bool errorsSettled_ = false;
    int32_t statePipe_ = 0;
    int32_t cmdPipe_ = 0;
    SnapshotSource source_;
    std::unique_ptr<VantorSpecs::Snapshot> current_;
    std::unique_ptr<VantorSpecs::Snapshot> previous_;
    std::unique_ptr<VantorSpecs::Snapshot> next_; // the prefetched snapshot
    struct Prefetched {
        int message = 0;          // the message number it is for; 0: nothing prefetched
        bool sourceEnded = false; // the source had no snapshot for it
        std::string_view text;    // in messages_' buffer
    } prefetched_;
    bool havePrevious_ = false;
    int snapshotsLoaded_ = 0;
    bool sourceEnded_ = false;
    int messageNumber_ = 0;
    bool stopped_ = false;
    bool finished_ = false;
    bool silenced_ = false;
    bool notedUnsent_ = false;
    bool errorsForwarded_ = false;
    std::string pending_; // bytes of the command pipe not yet part of a move
    double lastLatencyMs_ = 0.0;
    std::chrono::steady_clock::time_point lastWriteStart_;
    std::chrono::steady_clock::time_point lastMessageSent_;
    std::string lastMessage_;  // the bytes of the message being played, for the record
    bool notePassedOn_ = true; // the current note went to the record and the listener
    std::function<void(const TurnNote&)> turnListener_;
    MessageWriter messages_;
    bool writerSeen_ = false; // the player has written to its command pipe
    std::chrono::steady_clock::time_point spawned_;
    // OpenRecord; a failure becomes a violation and stops the match.
    bool OpenRecordOrStop();
    ChildMode SpawnMode() const;
    std::unique_ptr<class Record> record_;
    RepeatedViolations repeated_;
};

// Parses botcheck's command line, runs the match and prints the report; returns the exit
// status (0 only when the player kept the contract, 2 for a bad command line).
int Main(int argc, char** argv);

} // namespace Botcheck
