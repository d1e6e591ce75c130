#include "model/TraceReader.h"

#include "model/SnapshotTime.h"

#include <cstdio>
#include <cstring>

namespace TraceReader {

using namespace VantorSpecs;
using namespace TraceTokens;

namespace {

constexpr uint32_t LineCapacity = 132;

// Whether a line begins with the keyword "snapshot" in any letter case.
bool IsSnapshotLine(std::string_view text) {
    constexpr std::string_view keyword = "snapshot";
    if (text.size() < keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        // Setting bit 5 folds exactly the upper-case letters onto the lower-case ones
        // among the characters that can match a lower-case letter.
        if ((text[i] | 0x20) != keyword[i]) return false;
    }
    return true;
}

// A token as a message shows it: quoted, at most 24 characters, characters that do not
// print written as escapes.
std::string Quoted(std::string_view token) {
    constexpr std::size_t Shown = 24;
    std::string text = "\"";
    for (std::size_t i = 0; i < token.size() && i < Shown; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c == '\r') {
            text += "\\r";
        } else if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    if (token.size() > Shown) text += "...";
    return text + "\"";
}

} // namespace

const char* SectionMessage(Section section) {
    switch (section) {
    case Section::Time: return "TraceFileIO: ReadTime() FAILED";
    case Section::Pucks: return "TraceFileIO: ReadPucks() FAILED";
    case Section::Bumpers: return "TraceFileIO: ReadBumpers() FAILED";
    case Section::Sleds: return "TraceFileIO: ReadSleds() FAILED";
    }
    return "TraceFileIO: GetNextState() FAILED";
}

std::string Where(std::string_view path, const Fault& fault) {
    return std::string(path) + ": snapshot " + std::to_string(fault.snapshot) + ", line " +
           std::to_string(fault.line) + ": " + fault.cause;
}

std::string Message(std::string_view path, const Fault& fault) {
    return std::string(SectionMessage(fault.section)) + "\n" + Where(path, fault);
}

std::string Opened::Reason() const {
    return ok() ? std::string() : std::string(std::strerror(error));
}

std::string Opened::Message(std::string_view path) const {
    return "TraceFileIO: unable to open input file\n" + std::string(path) + ": " + Reason();
}

Opened Reader::Open(std::string_view path) {
    Close();
    path_.assign(path);
    hasPrevious_ = false;
    lastOffset_ = 0;
    lastComplete_ = false;
    if (!input_.Open(path_.c_str())) return {input_.Error()};
    if (!spill_.text) TraceLines::Reserve(spill_, LineCapacity, 0);
    return {};
}

void Reader::Close() {
    input_.Close();
    failed_ = false;
}

bool Reader::Seek(std::uint64_t offset) {
    failed_ = false;
    hasPrevious_ = false;
    return input_.Seek(offset);
}

// The next non-empty line as a cursor over its characters.
inline bool Reader::ReadLineCursor(Cursor& cursor) {
    std::string_view view;
    if (!input_.ReadNonEmptyLineView(view, spill_)) return false;
    cursor = {view.data(), view.data() + view.size()};
    return true;
}

// Reads lines until one begins with the keyword; its cursor stands after the keyword's
// token. False at the end of the input.
[[gnu::always_inline]] inline bool Reader::ReadUntil(Cursor& cursor) {
    for (;;) {
        const uint64_t offset = input_.Offset();
        std::string_view view;
        if (!input_.ReadNonEmptyLineView(view, spill_)) return false;
        if (IsSnapshotLine(view)) {
            lastOffset_ = offset;
            cursor = {view.data(), view.data() + view.size()};
            cursor.at = TokenEnd(cursor.at, cursor.end);
            return true;
        }
    }
}

// Reads a count line and that many lines of position and colour. A count above the
// capacity is malformed; a count of zero or less reads no lines.
template <typename Piece, std::size_t Capacity>
[[gnu::always_inline]] inline bool Reader::ReadPieces(std::array<Piece, Capacity>& pieces,
                                                      int32_t& n, const char* name) {
    Cursor cursor{};
    n = 0;
    if (!ReadLineCursor(cursor)) return Missing(name, -1, "count");
    if (!TakeInt(cursor, n)) return BadToken(0, name, -1, -1, "count", "a whole number");
    if (n > static_cast<int32_t>(Capacity)) return BadCount(Problem::Kind::Count, name, -1, n);
    for (int32_t i = 0; i < n; ++i) {
        Piece& piece = pieces[static_cast<std::size_t>(i)];
        if (!ReadLineCursor(cursor)) return Missing(name, i, "line");
        if (!TakeReal(cursor, piece.pos.x)) return BadToken(0, name, i, -1, "x", "a number");
        if (!TakeReal(cursor, piece.pos.y)) return BadToken(1, name, i, -1, "y", "a number");
        if (!TakeColor(cursor, piece.color)) return BadToken(2, name, i, -1, "colour", "0, 1 or 2");
    }
    return true;
}

// Reads a sled count line and two lines per sled: position, heading and colour, then the
// trail count and the trail points. The points go to ring entries 0 .. m-1 in file order
// and the head to m-1, so the trail walk visits them in the reverse of the file's order.
[[gnu::always_inline]] inline bool Reader::ReadSleds(Sleds& sleds, int32_t& n) {
    constexpr const char* Name = "sled";
    Cursor cursor{};
    n = 0;
    if (!ReadLineCursor(cursor)) return Missing(Name, -1, "count");
    if (!TakeInt(cursor, n)) return BadToken(0, Name, -1, -1, "count", "a whole number");
    if (n > NumSleds) return BadCount(Problem::Kind::Count, Name, -1, n);
    for (int32_t i = 0; i < n; ++i) {
        Sled& sled = sleds[static_cast<std::size_t>(i)];
        if (!ReadLineCursor(cursor)) return Missing(Name, i, "line");
        if (!TakeReal(cursor, sled.pos.x)) return BadToken(0, Name, i, -1, "x", "a number");
        if (!TakeReal(cursor, sled.pos.y)) return BadToken(1, Name, i, -1, "y", "a number");
        if (!TakeReal(cursor, sled.dir)) return BadToken(2, Name, i, -1, "heading", "a number");
        if (!TakeColor(cursor, sled.color)) return BadToken(3, Name, i, -1, "colour", "0, 1 or 2");
        int32_t m = 0;
        if (!ReadLineCursor(cursor)) return Missing(Name, i, "trail line");
        if (!TakeInt(cursor, m)) return BadToken(0, Name, i, -1, "trail count", "a whole number");
        if (m < 0 || m > TrailSize) return BadCount(Problem::Kind::TrailCount, Name, i, m);
        sled.trailNumPoints = static_cast<uint32_t>(m);
        for (int32_t j = 0; j < m; ++j) {
            Point& point = sled.trail[static_cast<std::size_t>(j)];
            if (!TakeReal(cursor, point.x)) return BadToken(1 + 2 * j, Name, i, j, "x", "a number");
            if (!TakeReal(cursor, point.y)) return BadToken(2 + 2 * j, Name, i, j, "y", "a number");
        }
        sled.trailHeadPos = m - 1;
    }
    return true;
}

Result Reader::Next(float& time, Pucks& pucks, Bumpers& bumpers, Sleds& sleds) {
    if (failed_) return {Outcome::Malformed, fault_};
    lastComplete_ = false;
    Cursor cursor{};
    if (!ReadUntil(cursor)) return {};
    if (!TakeReal(cursor, time)) {
        BadToken(1, nullptr, -1, -1, "time", "a number");
        return Refuse(Section::Time);
    }
    const SnapshotTime::Verdict verdict =
        SnapshotTime::Judge(time, hasPrevious_ && order_ == TimeOrder::Forward, previousTime_);
    if (verdict != SnapshotTime::Verdict::Valid) [[unlikely]] {
        problem_ = {};
        problem_.kind = Problem::Kind::Time;
        problem_.verdict = verdict;
        problem_.time = time;
        problem_.previousTime = previousTime_;
        return Refuse(Section::Time);
    }
    int32_t nPucks = 0, nBumpers = 0, nSleds = 0;
    if (!ReadPieces(pucks, nPucks, "puck")) return Refuse(Section::Pucks);
    if (!ReadPieces(bumpers, nBumpers, "bumper")) return Refuse(Section::Bumpers);
    if (!ReadSleds(sleds, nSleds)) return Refuse(Section::Sleds);
    lastComplete_ = nPucks == NumPucks && nBumpers == NumBumpers && nSleds == NumSleds;
    previousTime_ = time;
    hasPrevious_ = true;
    return {Outcome::Snapshot, {}};
}

// ---- Failures: out of line, off the reading path ----

bool Reader::Missing(const char* piece, int32_t index, const char* what) {
    problem_ = {};
    problem_.kind = Problem::Kind::Missing;
    problem_.piece = piece;
    problem_.index = index;
    problem_.what = what;
    return false;
}

bool Reader::BadToken(int32_t ordinal, const char* piece, int32_t index, int32_t point,
                      const char* what, const char* expected) {
    problem_ = {};
    problem_.kind = Problem::Kind::Token;
    problem_.piece = piece;
    problem_.index = index;
    problem_.point = point;
    problem_.what = what;
    problem_.expected = expected;
    problem_.ordinal = ordinal;
    return false;
}

bool Reader::BadCount(Problem::Kind kind, const char* piece, int32_t index, int32_t value) {
    problem_ = {};
    problem_.kind = kind;
    problem_.piece = piece;
    problem_.index = index;
    problem_.value = value;
    return false;
}

std::string Reader::Cause(std::string_view line) const {
    const Problem& p = problem_;
    // A carriage return at the end of the line is the usual reason for a line that does
    // not read, and the one thing to fix.
    if (p.kind == Problem::Kind::Token && !line.empty() && line.back() == '\r')
        return "the file has CRLF line ends";
    const std::string piece = p.piece != nullptr ? p.piece : "";
    std::string where;
    if (p.piece != nullptr && p.index >= 0) {
        where = piece + " " + std::to_string(p.index);
        if (p.point >= 0) where += ", trail point " + std::to_string(p.point);
        where += ": ";
    }
    switch (p.kind) {
    case Problem::Kind::Missing:
        if (input_.Overlong())
            return "a line is longer than " + std::to_string(DynStr0::MaxCapacity) + " characters";
        if (p.index < 0) return "the file ends before the " + piece + " " + p.what;
        return "the file ends before the " + std::string(p.what) + " of " + piece + " " +
               std::to_string(p.index);
    case Problem::Kind::Token: {
        const std::string what = p.piece != nullptr && p.index < 0 ? piece + " " + p.what : p.what;
        // The token is found again by its place on the line.
        const char* const lineEnd = line.data() + line.size();
        const char* start = line.data();
        for (int32_t k = 0; k < p.ordinal; ++k) start = PastToken(start, lineEnd);
        start = SkipWhiteSpace(start, lineEnd);
        const char* const end = TokenEnd(start, lineEnd);
        if (start == end) return where + "the " + what + " is missing";
        return where + "the " + what + " " +
               Quoted({start, static_cast<std::size_t>(end - start)}) + " is not " + p.expected;
    }
    case Problem::Kind::Count:
        return "the " + piece + " count " + std::to_string(p.value) + " is above " +
               std::to_string(piece == "puck"     ? NumPucks
                              : piece == "bumper" ? NumBumpers
                                                  : NumSleds);
    case Problem::Kind::Time: return SnapshotTime::Explain(p.verdict, p.time, p.previousTime);
    case Problem::Kind::TrailCount:
        return where + "the trail count " + std::to_string(p.value) + " is outside 0 to " +
               std::to_string(TrailSize);
    }
    return "malformed";
}

// Puts the fault's snapshot and line numbers and its cause in. The file is read again from
// its start up to the fault (only on this path, so that reading and seeking count and keep
// nothing). Every snapshot before the one at fault was read whole, and a line inside a
// snapshot begins with a number, so the lines that begin with the keyword before it are
// its snapshots; the last line read is the one at fault.
Result Reader::Refuse(Section section) {
    fault_ = {};
    fault_.section = section;
    const bool missing = problem_.kind == Problem::Kind::Missing;
    const uint64_t failAt = input_.Offset();
    const bool overlong = input_.Overlong();
    uint64_t lines = 0;
    uint32_t snapshots = 0;
    std::string_view view;
    if (input_.Seek(0)) {
        for (uint64_t at = 0; at < failAt; at = input_.Offset()) {
            if (!input_.ReadLineView(view, spill_)) {
                view = {};
                break;
            }
            ++lines;
            if (at < lastOffset_ && IsSnapshotLine(view)) ++snapshots;
        }
    }
    fault_.snapshot = snapshots + 1;
    fault_.line = missing ? lines + 1 : lines;
    fault_.cause =
        overlong ? "a line is longer than " + std::to_string(DynStr0::MaxCapacity) + " characters"
                 : Cause(view);
    failed_ = true;
    return {Outcome::Malformed, fault_};
}

} // namespace TraceReader
