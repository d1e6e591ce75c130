#pragma once
// The faults botcheck injects and what a player must do about each. Players read state
// messages in one of two ways: the strict reader takes only whole numbers and exact colour
// tokens, the lenient reader takes the leading number of a token and ignores colour tokens
// that are not one character long. A fault is judged against the reader the player has,
// or against either when it was not named.

#include <cstdint>
#include <string>
#include <vector>

namespace Botcheck {

enum class Reader { Either, Strict, Lenient };

// One thing a player may do after a fault.
struct Outcome {
    enum class Kind {
        Answer, // carries on and answers the message
        End,    // takes the message for the last one: no answer, exit status 0
        Stop,   // stops with `message` on its error output (any message when it is empty)
    };
    Kind kind = Kind::Answer;
    std::string message;
    int32_t turn = 0;   // Answer: the turn the player answers
    std::string reader; // whose outcome it is ("strict reader"), empty for every reader
};

struct Expectation {
    int message = 0;              // number of the message that carries the fault
    std::string fault;            // what was injected
    std::vector<Outcome> allowed; // one per reader judged, or one for all of them

    bool Allows(Outcome::Kind kind) const;
    // The answering outcome (its turn), or null when no reader answers.
    const Outcome* Answering() const;
    // "stop with "color?" (strict reader) or carry on (lenient reader)".
    std::string Text() const;
};

// What the player did after the fault.
struct Seen {
    bool answered = false; // a line arrived
    std::string line;
    bool ended = false;  // the player ended (without a line)
    int exitStatus = -1; // -1 when it did not end normally
    std::string status;  // "exit status 1", "killed by signal 6", "running"
    std::string errors;  // the player's error output
    int waitedMs = 0;    // how long it was watched
};

// A message whose first line or colour token of puck 0 was replaced (null: not replaced);
// `turn` is the number the message carries otherwise.
Expectation MessageFault(int message, int32_t turn, const std::string* turnLine,
                         const std::string* colorToken, Reader reader);
// The engine sends nothing more from message `message` on.
Expectation SilenceFault(int message, Reader reader);
// The engine closes its pipes in the middle of message `message`.
Expectation DeathFault(int message, Reader reader);

// TRUE when what was seen is one of the allowed outcomes; `text` tells what was seen.
bool Judge(const Expectation& expected, const Seen& seen, std::string& text);

} // namespace Botcheck
