#pragma once
// botcheck's engine side: a test engine that keeps the engine's part of the contract with
// a player and checks the player's part. It makes a pipe directory of its own, starts the
// player with the items -cp and -sp and the two pipe names, writes one state message per
// turn, reads and checks each move (form, and the time limit), ends with the -1 message
// and collects the player's exit status. Every wait is bounded.

#include "tools/botcheck/DrawingCollector.h"
#include "tools/botcheck/FaultPlan.h"
#include "tools/botcheck/MessageFeed.h"
#include "tools/botcheck/Messages.h"
#include "tools/botcheck/PlayerLink.h"
#include "tools/botcheck/RepeatedViolations.h"
#include "tools/botcheck/Report.h"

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
    std::string debugOut;          // when set: the player's drawing records are collected there
    int debugBudget = 0;           // bytes of records a turn may take; 0: the reader's default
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

    // Writes the drawing records collected (--debug-out) to their file, with comment lines
    // that name `player`, the match and what the first field means. TRUE without
    // --debug-out; FALSE with `error` set when the file cannot be written.
    bool SaveDrawings(const std::string& player, std::string& error);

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
    const std::string& pipeDirectory() const { return link_.directory(); }
    // The latency of the last turn, in milliseconds.
    double lastLatencyMs() const { return link_.lastLatencyMs(); }

  private:
    // The pipe directory and the player's output pipes; FALSE (a violation) when not made.
    bool Prepare();
    // With --debug-out: the file the player appends its drawings to, named in its
    // environment; FALSE (a violation) when it cannot be made.
    bool PrepareDrawings();
    // The turns message `message` carries for the drawings: its own turn line's turn, a
    // replaced line's first token when that is a number, and the turn each reader that
    // answers takes it for.
    void NoteTurnsSent(const MessageTweaks& tweaks, int32_t turn, const Expectation* expected);
    // Starts the player through `spawn` and connects to it.
    bool Launch(const std::function<bool(Child&, const ChildMode&)>& spawn);
    bool Connect();
    bool SendMessage(std::string_view message, bool mayFail);
    void TakeMove(int turn, const std::string& line);
    bool ReceiveMove(int turn);
    // After a changed message: judges what the player did; TRUE when the match goes on.
    bool ReceiveAfterFault(const Expectation& expected, bool sent);
    bool Note(const Expectation& expected, const Seen& seen);
    void NoteUnsentFaults();
    void SendLast();
    // Takes what the player wrote without being asked; a line is a violation.
    void DrainUnasked();
    void WaitForEnd(bool expectAnswerless, const Expectation* expected = nullptr);
    void Violation(const std::string& text);
    // Starts the note of message `message`, which carries `turn`.
    TurnNote& BeginNote(int message, int turn);
    // The current message's note fails with `status`; the cause also becomes a violation.
    // Violations with the same `repeatKey` (not empty) on several turns are listed once.
    void Fail(Status status, const std::string& where, const std::string& detail,
              const std::string& repeatKey = {});
    // Hands the current note, now complete, to the record and the turn listener.
    void PassOnNote();
    // OpenRecord; a failure becomes a violation and stops the match.
    bool OpenRecordOrStop();

    Options options_;
    Report report_;
    FaultPlan plan_;   // what is injected where
    MessageFeed feed_; // the state messages
    PlayerLink link_;  // the player, its pipes and its outputs
    int messageNumber_ = 0;
    bool stopped_ = false;
    bool finished_ = false;
    bool silenced_ = false;
    bool notedUnsent_ = false;
    bool notePassedOn_ = true; // the current note went to the record and the listener
    std::string lastMessage_;  // the bytes of the message being played, for the record
    std::function<void(const TurnNote&)> turnListener_;
    std::unique_ptr<class Record> record_;
    RepeatedViolations repeated_;
    // With --debug-out; declared after the link, so it goes before the link's folder does.
    std::unique_ptr<DrawingCollector> drawings_;
};

// Parses botcheck's command line, runs the match and prints the report; returns the exit
// status (0 only when the player kept the contract, 2 for a bad command line).
int Main(int argc, char** argv);

} // namespace Botcheck
