#pragma once
// What a match came to: the note of each message, the injected faults, the answer times,
// the violations and how the player ended. The text botcheck prints (ReportText.cpp) and
// the JSON verdict (JsonVerdict.h) are both made from it.

#include "model/BotDrawing.h"
#include "tools/botcheck/AnswerTimes.h"
#include "tools/botcheck/TurnTimeLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Botcheck {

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

// What botcheck made of the player's drawing records (--debug-out). Problems and turns are
// as the player wrote them; only the records written out carry snapshot numbers.
struct DrawingNote {
    size_t budget = 0;   // bytes a turn's lines may take
    int64_t lines = 0;   // lines the player wrote
    int64_t records = 0; // records that read and belong to a turn the engine sent
    // The first problems (BotDrawing::MaxListedProblems), in the order of their lines.
    std::vector<BotDrawing::Problem> problems;
    int64_t problemCount = 0;
    // The first turns that went over the budget, in the order they did.
    std::vector<BotDrawing::Overflow> overflows;
    int64_t overflowCount = 0;
    std::string file; // where the records were written; empty until they are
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
    std::string lastErrors;              // the last lines of the player's error output
    std::optional<DrawingNote> drawings; // with --debug-out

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
    // The drawings part of the text; empty without --debug-out.
    std::string DrawingsText() const;
};

} // namespace Botcheck
