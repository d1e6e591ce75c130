/*
 * Works out what a player may do after a fault by running the changed first line and colour token
 * through a small model of each reader. Each model ends in one outcome: answer, end or stop.
 * ForReaders merges or labels the two according to the reader named, and Judge compares the
 * resulting expectation with what was seen.
 */
#include "tools/botcheck/Faults.h"

#include "tools/botcheck/Shown.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace Botcheck {

namespace {

// Both readers split lines at runs of blanks and tabs.
std::string FirstToken(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    const size_t end = text.find_first_of(" \t", start);
    // Without a blank after the token, end is npos, and passing it as the count takes the rest of
    // the text.
    return text.substr(start, end == std::string::npos ? end : end - start);
}

// The strict reader: the whole token is a signed whole number in the 32-bit range.
std::optional<int32_t> StrictInt(const std::string& token) {
    // The sign is skipped for the digit check only. An empty token or a lone sign leaves no digits
    // and is refused; "+7" gives 7, while "7x" and "1.5" give nothing.
    size_t i = token.empty() || (token[0] != '+' && token[0] != '-') ? 0 : 1;
    if (i == token.size()) return std::nullopt;
    for (size_t k = i; k < token.size(); ++k) {
        if (token[k] < '0' || token[k] > '9') return std::nullopt;
    }
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would make a good
    // number look out of range.
    errno = 0;
    const long long value = std::strtoll(token.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

// The lenient reader: the leading number of the token, held to the 32-bit range; a token
// without one is 0.
int32_t LenientInt(const std::string& token) {
    // "12abc" gives 12 and "abc" gives 0. Beyond 64 bits strtoll returns its own limit, so the
    // clamps below still hold: "99999999999" becomes 2147483647.
    const long long value = std::strtoll(token.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsColour(const std::string& token) {
    return token == "0" || token == "1" || token == "2";
}

Outcome Stop(const std::string& message) {
    Outcome o;
    o.kind = Outcome::Kind::Stop;
    o.message = message;
    return o;
}

Outcome Carry(int32_t turn) {
    Outcome o;
    // A turn of -1 marks the last message, so a first line replaced by "-1" makes a quiet exit the
    // expected outcome instead of an answer.
    o.kind = turn == -1 ? Outcome::Kind::End : Outcome::Kind::Answer;
    o.turn = turn;
    return o;
}

// The reader label is left out: ForReaders compares the outcomes before it sets the labels.
bool Same(const Outcome& a, const Outcome& b) {
    return a.kind == b.kind && a.message == b.message && a.turn == b.turn;
}

// What a reader does with a message whose first line and colour token of puck 0 may be
// replaced. It reads the turn first, so a bad turn stops it before the colour.
Outcome Read(bool strict, int32_t turn, const std::string* turnLine,
             const std::string* colorToken) {
    if (turnLine != nullptr) {
        const std::string token = FirstToken(*turnLine);
        // A blank line stops both readers; the lenient one does not take it for 0, as it does a
        // token without digits.
        if (token.empty()) return Stop("ReadInt?");
        if (strict) {
            const std::optional<int32_t> value = StrictInt(token);
            if (!value) return Stop("ReadInt?");
            turn = *value;
        } else {
            turn = LenientInt(token);
        }
    }
    if (colorToken != nullptr) {
        const std::string token = FirstToken(*colorToken);
        // The lenient reader leaves the colour alone unless the token is one character.
        const bool judged = strict || token.size() == 1;
        // "7" stops both readers, "red" only the strict one. An empty token has size 0, so the
        // lenient reader passes over it too.
        if (judged && !IsColour(token)) return Stop("color?");
    }
    return Carry(turn);
}

Expectation ForReaders(int message, const std::string& fault, Reader reader, const Outcome& strict,
                       const Outcome& lenient) {
    Expectation e;
    e.message = message;
    e.fault = fault;
    // One reader, or both that would do the same: one outcome.
    if (reader == Reader::Strict || (reader != Reader::Lenient && Same(strict, lenient))) {
        e.allowed = {strict};
    } else if (reader == Reader::Lenient) {
        e.allowed = {lenient};
    } else {
        // For the first line "12abc" the strict reader stops with "ReadInt?" and the lenient one
        // answers turn 12, so either behaviour is accepted and the labels tell them apart.
        e.allowed = {strict, lenient};
        e.allowed[0].reader = "strict reader";
        e.allowed[1].reader = "lenient reader";
    }
    return e;
}

std::string Describe(const Outcome& o) {
    switch (o.kind) {
    case Outcome::Kind::Answer: return "carry on and answer turn " + std::to_string(o.turn);
    case Outcome::Kind::End: return "take it for the last message: no answer, exit status 0";
    case Outcome::Kind::Stop:
        return o.message.empty() ? "stop with a message" : "stop with \"" + o.message + "\"";
    }
    return "";
}

} // namespace

bool Expectation::Allows(Outcome::Kind kind) const {
    for (const Outcome& o : allowed) {
        if (o.kind == kind) return true;
    }
    return false;
}

// Expectations built here hold at most one answer: where both readers answer they read the same
// turn, and equal outcomes were merged. The pointer leads into `allowed` and is good only while
// that vector is unchanged.
const Outcome* Expectation::Answering() const {
    for (const Outcome& o : allowed) {
        if (o.kind == Outcome::Kind::Answer) return &o;
    }
    return nullptr;
}

std::string Expectation::Text() const {
    std::string text;
    for (const Outcome& o : allowed) {
        if (!text.empty()) text += " or ";
        text += Describe(o);
        if (!o.reader.empty()) text += " (" + o.reader + ")";
    }
    return text;
}

Expectation MessageFault(int message, int32_t turn, const std::string* turnLine,
                         const std::string* colorToken, Reader reader) {
    std::string fault;
    if (turnLine != nullptr) fault = "turn line \"" + Shown(*turnLine) + "\"";
    if (colorToken != nullptr)
        fault += (fault.empty() ? "" : ", ") + std::string("colour token \"") + Shown(*colorToken) +
                 "\" for puck 0";
    // Both models are run whatever the reader is, and ForReaders drops the one not wanted. `turn`
    // counts only when the first line was not replaced.
    return ForReaders(message, fault, reader, Read(true, turn, turnLine, colorToken),
                      Read(false, turn, turnLine, colorToken));
}

Expectation SilenceFault(int message, Reader reader) {
    // The two readers word a read timeout differently, so an unnamed reader keeps two labelled
    // outcomes here.
    return ForReaders(message, "the engine sends nothing more", reader, Stop("PipeIOTimeOut"),
                      Stop("PipeIO:read timeout"));
}

Expectation DeathFault(int message, Reader reader) {
    return ForReaders(message, "the engine closes its pipes in the middle of the message", reader,
                      Stop("PipeIOTimeOut"), Stop("PipeIO:read timeout"));
}

bool Judge(const Expectation& expected, const Seen& seen, std::string& text) {
    // A line that arrived settles the judgement before any exit is looked at. Its content is not
    // compared with the expected turn here; only whether answering was allowed counts.
    if (seen.answered) {
        text = "answered \"" + Shown(seen.line) + "\"";
        return expected.Allows(Outcome::Kind::Answer);
    }
    if (!seen.ended) {
        text = "neither answered nor ended within " + std::to_string(seen.waitedMs) + " ms";
        return false;
    }
    text = "ended with " + seen.status +
           (seen.errors.empty() ? ", no error output"
                                : ", error output \"" + Shown(seen.errors) + "\"");
    // The message may stand anywhere in the error output, and an empty one matches any output. A
    // player that did not end normally has status -1, which counts as a failed exit, so an abort
    // after printing the message meets a Stop.
    for (const Outcome& o : expected.allowed) {
        if (o.kind == Outcome::Kind::End && seen.exitStatus == 0) return true;
        // A failed check never ends a program successfully.
        if (o.kind == Outcome::Kind::Stop && seen.exitStatus != 0 &&
            seen.errors.find(o.message) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace Botcheck
