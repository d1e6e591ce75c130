/*
 * Turns drawing lines into records and records back into lines. Bytes enter through Reader::Add,
 * which cuts them at line feeds and passes complete lines to Line; that numbers the line, charges
 * it to its turn's budget and then stores a Record, or leaves a trace through Report or Cut. The
 * two buffer members carry an unfinished line from one Add to the next, so Finish has to follow
 * the last Add or such a tail goes unmentioned. ReadFile makes both calls for a file on disk.
 */
#include "model/BotDrawing.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace BotDrawing {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits tokens off the front of a line.
struct Tokens {
    // A view into the caller's buffer: whatever must outlive the line has to be copied out of it.
    std::string_view rest;

    // With nothing but blanks left this gives an empty view, on repeated calls too; Line takes
    // that as a missing field.
    std::string_view Next() {
        size_t at = 0;
        while (at < rest.size() && IsBlank(rest[at])) ++at;
        size_t end = at;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        const std::string_view token = rest.substr(at, end - at);
        rest.remove_prefix(end);
        return token;
    }
    // What is left after the blanks that follow the last token.
    std::string_view Remainder() const {
        size_t at = 0;
        while (at < rest.size() && IsBlank(rest[at])) ++at;
        return rest.substr(at);
    }
};

// The test of the first digit refuses "-1", which from_chars would accept, so -1 stays free to
// mean that no turn was read.
bool ToTurn(std::string_view token, int32_t& turn) {
    if (token.empty() || token[0] < '0' || token[0] > '9') return false;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), turn);
    // The whole token must be used up: "12x" stops at the x and fails, yet turn already holds 12
    // by then.
    return ec == std::errc{} && end == token.data() + token.size();
}

// A decimal real that fits a float: optional sign, digits with an optional fraction and
// exponent. The words inf and nan and hexadecimal forms are refused.
bool ToReal(std::string_view token, float& value) {
    // from_chars accepts a minus sign but no plus.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    const size_t body = !token.empty() && token[0] == '-' ? 1 : 0;
    if (token.size() <= body || !((token[body] >= '0' && token[body] <= '9') || token[body] == '.'))
        return false;
    float result = 0.0f;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), result,
                                           std::chars_format::general);
    // "0x10" stops after the 0 and "1e99" is out of range for a float; both are refused with value
    // left untouched.
    if (ec != std::errc{} || end != token.data() + token.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool IsLayerName(std::string_view name) {
    if (name.empty() || name.size() > MaxLayerName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    });
}

// Callers cast the index to the enum, so each name array must keep the order of its enum. Letter
// case counts.
template <size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// A token shown in a message: quoted, cut to 40 characters.
std::string Quoted(std::string_view token) {
    return "\"" + std::string(token.substr(0, 40)) + (token.size() > 40 ? "...\"" : "\"");
}

std::string TwoDecimals(float value) {
    char text[64];
    // A value that rounds to zero is written 0.00, never -0.00.
    const double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    // For -0.004 the rounding gives -0.0, which compares equal to 0.0 and is replaced by it.
    std::snprintf(text, sizeof text, "%.2f", rounded == 0.0 ? 0.0 : rounded);
    return text;
}

} // namespace

std::string Describe(const Problem& problem) {
    std::string text = "line " + std::to_string(problem.line);
    if (problem.turn >= 0) text += " (turn " + std::to_string(problem.turn) + ")";
    return text + ": " + problem.what;
}

// Fields are written in the order Line reads them, so a change here needs its counterpart there.
std::string Format(const Record& r) {
    std::string line = std::to_string(r.turn) + " " + std::string(KindNames[size_t(r.kind)]);
    if (r.kind == Kind::Log) return r.text.empty() ? line : line + " " + r.text;
    line += " " + r.layer + " " + std::string(ColourNames[size_t(r.colour)]) + " " +
            TwoDecimals(r.a.x) + " " + TwoDecimals(r.a.y);
    switch (r.kind) {
    case Kind::Circle:
    case Kind::Cross: return line + " " + TwoDecimals(r.size);
    case Kind::Line: return line + " " + TwoDecimals(r.b.x) + " " + TwoDecimals(r.b.y);
    case Kind::Text: return line + " " + r.text;
    case Kind::Log: break;
    }
    return line;
}

void Reader::Add(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t feed = bytes.find('\n');
        // The short way is open only with no earlier piece pending; otherwise the start of the
        // line would be lost.
        if (feed != std::string_view::npos && partialSize_ == 0 && feed <= MaxLineBytes) {
            Line(bytes.substr(0, feed), feed); // the whole line lies here: no copy needed
            bytes.remove_prefix(feed + 1);
            continue;
        }
        const std::string_view piece = bytes.substr(0, feed);
        // Only the first bytes of an overlong line are kept: enough to find its turn.
        if (partial_.size() <= MaxLineBytes)
            partial_.append(piece.substr(0, MaxLineBytes + 1 - partial_.size()));
        // Dropped bytes are counted too: for a line of 5000 bytes partial_ stops at 1001 while
        // partialSize_ reaches 5000, the length that Line checks and charges.
        partialSize_ += piece.size();
        if (feed == std::string_view::npos) return;
        Line(partial_, partialSize_);
        partial_.clear();
        partialSize_ = 0;
        bytes.remove_prefix(feed + 1);
    }
}

void Reader::Finish() {
    if (partialSize_ == 0) return;
    ++lineNumber_;
    int32_t turn = -1;
    // A failed ToTurn may have stored a number already, hence the reset.
    if (!ToTurn(Tokens{partial_}.Next(), turn)) turn = -1;
    Report(turn, "the input ends inside this line (no line feed after it)");
    partial_.clear();
    partialSize_ = 0;
}

// Uses the current lineNumber_, so the line must have been counted before the call.
void Reader::Report(int32_t turn, std::string what) {
    ++problemCount_;
    if (problems_.size() < MaxListedProblems)
        problems_.push_back({lineNumber_, turn, std::move(what)});
}

void Reader::Cut(int32_t turn, size_t bytes) {
    // The position is stored as an index because overflows_ may move its elements as it grows. A
    // new turn gets the present size, which is right only because its entry is pushed straight
    // after.
    auto [at, added] = overflow_.try_emplace(turn, overflows_.size());
    if (added) overflows_.push_back({turn, 0, 0});
    Overflow& o = overflows_[at->second];
    ++o.lines;
    o.bytes += static_cast<int64_t>(bytes);
}

// `length` is the line's true length and may exceed text.size() when Add kept only the start. The
// checks run from the turn to the budget, the length, the characters and last the fields, and the
// first that fails ends the line.
void Reader::Line(std::string_view text, size_t length) {
    ++lineNumber_;
    Tokens tokens{text};
    const std::string_view first = tokens.Next();
    if (first.empty() || first[0] == '#') return; // empty, blank or a comment
    int32_t turn = 0;
    if (!ToTurn(first, turn)) {
        Report(-1, "the line does not start with a turn number (0 or more): " + Quoted(first));
        return;
    }
    // The line's bytes count against its turn's budget whether or not it reads.
    size_t& used = used_[turn];
    // The extra one is the line feed. The sum never shrinks, so a turn once over budget stays
    // over: at 4090 of 4096, a line of 10 bytes brings 4101 and is cut, and so is a shorter one
    // after it.
    used += length + 1;
    if (used > budget_) {
        Cut(turn, length + 1);
        return;
    }
    // This must come before the fields are read, since text may be cut off here.
    if (length > MaxLineBytes) {
        Report(turn, "the line is longer than " + std::to_string(MaxLineBytes) + " bytes");
        return;
    }
    for (const char c : text) {
        // The cast keeps bytes above 127 from counting as negative where char is signed. A
        // carriage return is refused here, as control character 13.
        if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) {
            Report(turn, "control character " + std::to_string(int(c)) + " in the line");
            return;
        }
    }
    Record r;
    r.turn = turn;
    r.line = lineNumber_;
    const std::string_view kindName = tokens.Next();
    const int kind = IndexOf(KindNames, kindName);
    if (kind < 0) {
        Report(turn, "unknown record " + Quoted(kindName) + " (circle, line, cross, text or log)");
        return;
    }
    r.kind = static_cast<Kind>(kind);
    // A log line has no layer or colour, so it leaves before those are read; an empty text is
    // accepted.
    if (r.kind == Kind::Log) {
        r.text = tokens.Remainder();
        records_.push_back(std::move(r));
        return;
    }
    const std::string_view layer = tokens.Next();
    if (!IsLayerName(layer)) {
        Report(turn,
               "bad layer name " + Quoted(layer) + " (1 to 32 letters, digits, '_', '.' or '-')");
        return;
    }
    const std::string_view colourName = tokens.Next();
    const int colour = IndexOf(ColourNames, colourName);
    if (colour < 0) {
        Report(turn, "unknown colour " + Quoted(colourName));
        return;
    }
    r.colour = static_cast<Colour>(colour);
    r.layer = layer;

    // Indexed by kind; Log has already returned, so four entries are enough.
    static constexpr std::array<std::string_view, 4> Wanted{"x y radius", "x1 y1 x2 y2", "x y size",
                                                            "x y and a text"};
    const size_t count = r.kind == Kind::Line ? 4 : r.kind == Kind::Text ? 2 : 3;
    std::array<float, 4> v{};
    for (size_t i = 0; i < count; ++i) {
        const std::string_view token = tokens.Next();
        // A missing number arrives as an empty token and fails here as well, with the shorter
        // message.
        if (!ToReal(token, v[i])) {
            Report(turn, std::string(kindName) + " wants " + std::string(Wanted[size_t(kind)]) +
                             (token.empty() ? "" : "; " + Quoted(token) + " is no number"));
            return;
        }
    }
    r.a = {v[0], v[1]};
    if (r.kind == Kind::Line) r.b = {v[2], v[3]};
    if (r.kind == Kind::Circle || r.kind == Kind::Cross) {
        r.size = v[2];
        if (r.size < 0.0f) {
            Report(turn, std::string(kindName) + " with a size below zero");
            return;
        }
    }
    // For a text this is the content, inner and trailing blanks included; for the other kinds it
    // must be empty.
    const std::string_view rest = tokens.Remainder();
    if (r.kind == Kind::Text) {
        if (rest.empty()) {
            Report(turn, "text wants x y and a text");
            return;
        }
        r.text = rest;
    } else if (!rest.empty()) {
        Report(turn, "unexpected " + Quoted(rest) + " after the " + std::string(kindName));
        return;
    }
    // Layers are noted only once the whole line has read, so a refused line adds none.
    if (std::find(layers_.begin(), layers_.end(), r.layer) == layers_.end())
        layers_.push_back(r.layer);
    records_.push_back(std::move(r));
}

// After a read error, records from earlier blocks stay in the reader and Finish is not called.
bool ReadFile(const std::string& path, Reader& reader, std::string& error) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::array<char, 65536> block;
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), file.get());
        // The reason is taken before anything else can change errno (a folder: EISDIR).
        if (std::ferror(file.get()) != 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        reader.Add(std::string_view(block.data(), got));
        // A short read without an error is the end of the file. If the size is an exact multiple
        // of the block, one more read gives 0 bytes, which Add ignores.
        if (got < block.size()) break;
    }
    reader.Finish();
    return true;
}

} // namespace BotDrawing
