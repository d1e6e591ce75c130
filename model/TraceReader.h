#pragma once
// The trace reader as an object whose steps return what happened instead of stopping the
// program: Open gives the OS's reason when a file cannot be read, Next gives a snapshot,
// the end, or a malformed snapshot with its number, its line and the cause in words. It
// can go back to where any snapshot it read begins. The format and its checks are those of
// docs/TRACE_FORMAT.md; TraceFileIO's reader procedures are a thin wrapper over one
// instance. It throws nothing and calls nothing that throws, so that it builds without
// exceptions (a page compiled to WebAssembly reads traces with it).

#include "model/SnapshotTime.h"
#include "model/TraceLines.h"
#include "model/TraceTokens.h"
#include "model/VantorSpecs.h"
#include "support/DynStr0.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace TraceReader {

// The part of a snapshot being read when it was found malformed.
enum class Section : std::uint8_t { Time, Pucks, Bumpers, Sleds };

// The message a program stops with for a malformed section:
// "TraceFileIO: ReadTime() FAILED", "TraceFileIO: ReadPucks() FAILED", ...
const char* SectionMessage(Section section);

// A malformed snapshot.
struct Fault {
    Section section = Section::Time;
    std::uint32_t snapshot = 0; // Its number in file order, from 1.
    std::uint64_t line = 0;     // The line at fault, from 1 (one past the last for a cut file).
    std::string cause;          // "the puck count 113 is above 112", ...
};

// "<file>: snapshot 170, line 20994: <cause>": the line a person needs to find the damage.
std::string Where(std::string_view path, const Fault& fault);
// The section's message, a line feed and Where: what every program says of a fault.
std::string Message(std::string_view path, const Fault& fault);

// What Open gave: 0, or the errno that kept the file from being read.
struct [[nodiscard]] Opened {
    int error = 0;
    bool ok() const { return error == 0; }
    // "No such file or directory"; "" when open.
    std::string Reason() const;
    // "TraceFileIO: unable to open input file", a line feed and "<file>: <reason>".
    std::string Message(std::string_view path) const;
};

enum class Outcome : std::uint8_t { Snapshot, End, Malformed };

struct [[nodiscard]] Result {
    Outcome outcome = Outcome::End;
    Fault fault; // Set when malformed.

    bool IsSnapshot() const { return outcome == Outcome::Snapshot; }
    bool IsEnd() const { return outcome == Outcome::End; }
    bool IsMalformed() const { return outcome == Outcome::Malformed; }
};

// Whether a snapshot may be earlier than the one before. The replay has always shown such a
// snapshot at once, as its deadline has passed, so the viewer's readers take them; the
// tools that lay a match out in time (clips, charts, the test engine's turns) refuse them.
enum class TimeOrder : std::uint8_t { Forward, Any };

class Reader {
  public:
    explicit Reader(TimeOrder order = TimeOrder::Forward) : order_(order) {}
    Reader(Reader&&) noexcept = default;
    Reader& operator=(Reader&&) noexcept = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Opens the named file; a file open already is closed first.
    Opened Open(std::string_view path);
    void Close();
    bool IsOpen() const { return input_.IsOpen(); }
    // The name given to the last Open.
    const std::string& Path() const { return path_; }

    // Reads the next snapshot in place: entries beyond a section's count keep what they
    // held. A time that SnapshotTime refuses is malformed (section Time). The end when no further
    // snapshot line follows (and on every call after that, until a seek). A malformed snapshot
    // gives its fault, also on every later call until a seek; what it filled before the fault is
    // not to be used.
    Result Next(float& time, VantorSpecs::Pucks& pucks, VantorSpecs::Bumpers& bumpers,
                VantorSpecs::Sleds& sleds);
    Result Next(VantorSpecs::Snapshot& s) { return Next(s.time, s.pucks, s.bumpers, s.sleds); }

    // Where the snapshot read last begins: the byte offset of its snapshot line (or of the
    // empty lines just before it).
    std::uint64_t LastOffset() const { return lastOffset_; }
    // Whether the snapshot read last gave all 112 pucks, 4 bumpers and 2 sleds, so that
    // none of its pieces kept a value from the snapshots before it.
    bool LastComplete() const { return lastComplete_; }
    // Makes the next Next read from a byte offset, typically a LastOffset. False when no
    // file is open or the offset cannot be reached.
    bool Seek(std::uint64_t offset);

  private:
    // What failed, noted where it failed and put in words by Refuse.
    struct Problem {
        enum class Kind : std::uint8_t { Missing, Token, Count, TrailCount, Time };
        Kind kind = Kind::Missing;
        SnapshotTime::Verdict verdict = SnapshotTime::Verdict::Valid;
        float time = 0.0f;
        float previousTime = 0.0f;
        const char* piece = nullptr; // "puck", "bumper", "sled"; none for a section's count
        const char* what = "";       // "time", "count", "x", "colour", ...
        const char* expected = "";   // "a number", "a whole number", "0, 1 or 2"
        std::int32_t index = -1;     // The piece's number; -1 for a section's count.
        std::int32_t point = -1;     // The trail point's number; -1 for none.
        std::int32_t value = 0;      // A count out of range.
        std::int32_t ordinal = 0;    // The token's place on its line, from 0.
    };

    bool ReadLineCursor(TraceTokens::Cursor& cursor);
    bool ReadUntil(TraceTokens::Cursor& cursor);
    template <typename Piece, std::size_t Capacity>
    bool ReadPieces(std::array<Piece, Capacity>& pieces, std::int32_t& n, const char* name);
    bool ReadSleds(VantorSpecs::Sleds& sleds, std::int32_t& n);

    // The failures, noted in problem_; each gives false for the section to return.
    [[gnu::cold]] bool Missing(const char* piece, std::int32_t index, const char* what);
    // Given the token's place on its line rather than the cursor, so that the cursor can
    // stay in registers on the reading path; the token is found again from its place.
    [[gnu::cold]] bool BadToken(std::int32_t ordinal, const char* piece, std::int32_t index,
                                std::int32_t point, const char* what, const char* expected);
    [[gnu::cold]] bool BadCount(Problem::Kind kind, const char* piece, std::int32_t index,
                                std::int32_t value);
    [[gnu::cold]] Result Refuse(Section section);
    // The problem in words; `line` is the line at fault.
    std::string Cause(std::string_view line) const;

    TraceLines::LineReader input_;
    DynStr spill_; // Lines cut by a block edge; grows to the longest line, never shrinks.
    std::string path_;
    std::uint64_t lastOffset_ = 0;
    bool lastComplete_ = false;
    // The time of the snapshot read last, which the next one may not precede; none after
    // an open or a seek (a seek goes to a snapshot read before, whose time was judged).
    float previousTime_ = 0.0f;
    bool hasPrevious_ = false;
    TimeOrder order_ = TimeOrder::Forward;
    bool failed_ = false;
    Problem problem_;
    Fault fault_;
};

} // namespace TraceReader
