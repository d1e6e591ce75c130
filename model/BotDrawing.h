#pragma once
// A player's drawings for the replay: text records, one a line, each with the turn it
// belongs to (docs/BOT_DRAWINGS.md). Circles, lines, crosses and texts in field
// coordinates, in one of the nine colours, grouped in named layers, and a free log line.
//
// Reader takes the file in pieces of any size (a file that grows turn by turn can be fed
// as it grows) and keeps the records that read, a problem with its line and turn for each
// line that does not, and what was cut for going over a turn's budget of bytes.

#include "model/VantorSpecs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace BotDrawing {

// The environment variable that names the file a player appends its records to.
inline constexpr const char* FileVariable = "VANTOR_DEBUG_FILE";

// The colours of the graphics library's table, in its order.
enum class Colour : uint8_t { Black, White, Blue, Green, Cyan, Red, Magenta, DarkYellow, Yellow };
inline constexpr std::array<std::string_view, 9> ColourNames{
    "black", "white", "blue", "green", "cyan", "red", "magenta", "darkyellow", "yellow"};

enum class Kind : uint8_t { Circle, Line, Cross, Text, Log };
inline constexpr std::array<std::string_view, 5> KindNames{"circle", "line", "cross", "text",
                                                           "log"};

// A layer name: 1 to 32 letters, digits, '_', '.' or '-'.
inline constexpr size_t MaxLayerName = 32;
// Longer lines are refused; the bytes past this are not kept while the line is read.
inline constexpr size_t MaxLineBytes = 1000;
// Bytes a turn's lines may take, line feeds included, unless the reader is told otherwise.
inline constexpr size_t DefaultTurnBudget = 4096;
// Problems listed one by one; further ones are only counted.
inline constexpr size_t MaxListedProblems = 100;

struct Record {
    int32_t turn = 0;
    Kind kind = Kind::Log;
    Colour colour = Colour::White; // not used by a log line
    std::string layer;             // empty for a log line
    VantorSpecs::Point a;          // circle and cross: centre; line: first end; text: start
    VantorSpecs::Point b;          // line: second end
    float size = 0.0f;             // circle: radius; cross: half the length of an arm
    std::string text;              // text and log
    int32_t line = 0;              // where it stood in the file, from 1
};

// A line that does not read: what is wrong with it, its line number and its turn (-1 when
// the turn itself did not read).
struct Problem {
    int32_t line = 0;
    int32_t turn = -1;
    std::string what;
};

// What was cut from one turn for going over the budget.
struct Overflow {
    int32_t turn = 0;
    int32_t lines = 0;
    int64_t bytes = 0;
};

// One line of text for a problem: "line 12 (turn 5): unknown colour "pink"".
std::string Describe(const Problem& problem);

// The line a record is written as (without its line feed), as the writers make it: reals
// with two decimals, texts as they are. A record read from such a line gives the same
// line again.
std::string Format(const Record& record);

class Reader {
  public:
    explicit Reader(size_t turnBudget = DefaultTurnBudget) : budget_(turnBudget) {}

    // Reads the lines that `bytes` completes; a line not yet ended by a line feed is kept
    // for the next call.
    void Add(std::string_view bytes);
    // The input has ended: a last line without its line feed is reported, not read.
    void Finish();

    const std::vector<Record>& Records() const { return records_; }
    // Hands over the records read so far and forgets them, so that a reader fed a long
    // file holds no more than its user keeps. Records() is empty after it.
    std::vector<Record> TakeRecords() { return std::exchange(records_, {}); }
    // The first MaxListedProblems problems, in the order of their lines.
    const std::vector<Problem>& Problems() const { return problems_; }
    int64_t ProblemCount() const { return problemCount_; }
    // The turns that went over the budget, in the order they first did.
    const std::vector<Overflow>& Overflows() const { return overflows_; }
    // The layer names, in the order they first appear.
    const std::vector<std::string>& Layers() const { return layers_; }
    int32_t LinesRead() const { return lineNumber_; }

  private:
    void Line(std::string_view text, size_t length);
    void Report(int32_t turn, std::string what);
    void Cut(int32_t turn, size_t bytes);

    size_t budget_;
    std::string partial_;    // the start of a line whose line feed has not come yet
    size_t partialSize_ = 0; // its whole length so far, also the bytes not kept
    int32_t lineNumber_ = 0;
    std::vector<Record> records_;
    std::vector<Problem> problems_;
    int64_t problemCount_ = 0;
    std::vector<Overflow> overflows_;
    std::unordered_map<int32_t, size_t> used_;     // bytes each turn has taken
    std::unordered_map<int32_t, size_t> overflow_; // index into overflows_
    std::vector<std::string> layers_;
};

// Reads a whole file into `reader` (Add, then Finish). FALSE with `error` set when the
// file cannot be opened or read.
bool ReadFile(const std::string& path, Reader& reader, std::string& error);

} // namespace BotDrawing
