#include "model/TraceFileIO.h"

#include "model/TraceLines.h"
#include "support/Assertions.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

namespace TraceFileIO {

using namespace VantorSpecs;

namespace {

// Reader state.
TraceLines::LineReader input;
DynStr line; // Lines cut by a block edge; grows to the longest line, never shrinks.
constexpr uint32_t LineCapacity = 132;
// Where the last snapshot read begins, and whether it gave every piece (so that nothing
// of it was left from the snapshots before it).
uint64_t lastOffset = 0;
bool lastComplete = false;

// Writer state.
std::FILE* output = nullptr;
std::unique_ptr<Snapshot[]> cache;
uint32_t count = 0;

void CreateBuffers() {
    if (!line.text) DynStr0::dStrCreate(line, LineCapacity);
}

// The delimiters of WhiteSpaceDelims (a blank and a tab), tested inline: the token scan
// is the reader's innermost loop.
inline bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A line read token by token, in place: the next character and the end of the line.
struct Cursor {
    const char* at;
    const char* end;
};

[[gnu::always_inline]] inline const char* SkipWhiteSpace(const char* at, const char* end) {
    while (at != end && IsWhiteSpace(*at)) ++at;
    return at;
}

const char* TokenEnd(const char* at, const char* end) {
    while (at != end && !IsWhiteSpace(*at)) ++at;
    return at;
}

// The end of the token after the blanks and tabs at `at`, for a token that did not
// convert. Out of line, and given the cursor's values rather than its address, so that
// the cursor can stay in registers.
[[gnu::noinline]] const char* PastToken(const char* at, const char* end) {
    return TokenEnd(SkipWhiteSpace(at, end), end);
}

// A token that did not convert: the cursor moves past it.
[[gnu::always_inline]] inline bool Refuse(Cursor& cursor) {
    cursor.at = PastToken(cursor.at, cursor.end);
    return false;
}

// Ends a conversion: it took the whole token when it stopped at a blank, a tab or the end
// of the line. The cursor moves past the token either way; the token's end is searched
// only for a token that did not convert.
[[gnu::always_inline]] inline bool Finish(Cursor& cursor, std::from_chars_result converted) {
    if (converted.ec != std::errc() ||
        (converted.ptr != cursor.end && !IsWhiteSpace(*converted.ptr)))
        return Refuse(cursor);
    cursor.at = converted.ptr;
    return true;
}

// Drops a leading plus sign, which std::from_chars does not take; a sign may not follow
// it.
[[gnu::always_inline]] inline bool DropPlus(const char*& first, const char* last) {
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    return true;
}

// The token converters. Each skips the blanks and tabs at the cursor and converts the
// token that follows with std::from_chars, which stops at the token's end, so the token is
// never scanned twice. They are the reader's innermost steps: always inlined, so that the
// cursor stays in registers. A value changes only when its token converts.
[[gnu::always_inline]] inline bool TakeInt(Cursor& cursor, int32_t& value) {
    const char* digits = SkipWhiteSpace(cursor.at, cursor.end);
    if (!DropPlus(digits, cursor.end)) return Refuse(cursor);
    int32_t result = 0;
    if (!Finish(cursor, std::from_chars(digits, cursor.end, result, 10))) return false;
    value = result;
    return true;
}

[[gnu::always_inline]] inline bool TakeReal(Cursor& cursor, float& value) {
    const char* number = SkipWhiteSpace(cursor.at, cursor.end);
    if (!DropPlus(number, cursor.end)) return Refuse(cursor);
    // Only decimal numbers: a digit or a point must follow the sign, which keeps out the
    // words "inf" and "nan" that std::from_chars would take.
    const char* body = number != cursor.end && *number == '-' ? number + 1 : number;
    if (body == cursor.end || !(IsDigit(*body) || *body == '.')) return Refuse(cursor);
    float result; // Set by a conversion that succeeds, read only then.
    if (!Finish(cursor, std::from_chars(number, cursor.end, result, std::chars_format::general)))
        return false;
    value = result;
    return true;
}

// Plain digits with a value of at most 2 (leading zeros allowed), read by hand: a colour
// is mostly one digit, cheaper to read than a call of std::from_chars.
[[gnu::always_inline]] inline bool TakeColor(Cursor& cursor, Color& value) {
    const char* const first = SkipWhiteSpace(cursor.at, cursor.end);
    const char* at = first;
    uint32_t result = 0;
    // Reading stops once the value is above 2, so it cannot overflow.
    for (; at != cursor.end && IsDigit(*at) && result <= 2; ++at)
        result = result * 10 + static_cast<uint32_t>(*at - '0');
    if (at == first || result > 2 || (at != cursor.end && !IsWhiteSpace(*at)))
        return Refuse(cursor);
    cursor.at = at;
    value = static_cast<Color>(result);
    return true;
}

[[gnu::always_inline]] inline bool TakePoint(Cursor& cursor, Point& value) {
    return TakeReal(cursor, value.x) && TakeReal(cursor, value.y);
}

// The public readers' view of a dynamic string from a position: the cursor starts at the
// position (0 when negative), and the position ends where the cursor does.
template <typename Value, bool (*Take)(Cursor&, Value&)>
bool TakeAt(const DynStr& text, int32_t& position, Value& value) {
    const char* const chars = text.c_str();
    const auto length = static_cast<int32_t>(text.length);
    const int32_t at = position < 0 ? 0 : position;
    if (at >= length) {
        position = at;
        return false;
    }
    Cursor cursor{chars + at, chars + length};
    const bool taken = Take(cursor, value);
    position = static_cast<int32_t>(cursor.at - chars);
    return taken;
}

// The next non-empty line as a cursor over its characters.
inline bool ReadLineCursor(Cursor& cursor) {
    std::string_view view;
    if (!input.ReadNonEmptyLineView(view, line)) return false;
    cursor = {view.data(), view.data() + view.size()};
    return true;
}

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

// Reads lines until one begins with the keyword; its cursor stands after the keyword's
// token. False at the end of the input.
bool ReadUntil(Cursor& cursor) {
    for (;;) {
        const uint64_t offset = input.Offset();
        std::string_view view;
        if (!input.ReadNonEmptyLineView(view, line)) return false;
        if (IsSnapshotLine(view)) {
            lastOffset = offset;
            cursor = {view.data(), view.data() + view.size()};
            cursor.at = TokenEnd(cursor.at, cursor.end);
            return true;
        }
    }
}

// Reads a count line and that many lines of position and colour. A count above the
// capacity is malformed; a count of zero or less reads no lines.
template <typename Piece, std::size_t Capacity>
bool ReadPieces(std::array<Piece, Capacity>& pieces, int32_t& n) {
    Cursor cursor{};
    n = 0;
    if (!ReadLineCursor(cursor) || !TakeInt(cursor, n)) return false;
    if (n > static_cast<int32_t>(Capacity)) return false;
    for (int32_t i = 0; i < n; ++i) {
        Piece& piece = pieces[static_cast<std::size_t>(i)];
        if (!ReadLineCursor(cursor) || !TakePoint(cursor, piece.pos) ||
            !TakeColor(cursor, piece.color))
            return false;
    }
    return true;
}

bool ReadPucks(Pucks& pucks, int32_t& n) {
    return ReadPieces(pucks, n);
}
bool ReadBumpers(Bumpers& bumpers, int32_t& n) {
    return ReadPieces(bumpers, n);
}

// Reads a sled count line and two lines per sled: position, heading and colour, then the
// trail count and the trail points. The points go to ring entries 0 .. m-1 in file order
// and the head to m-1, so the trail walk visits them in the reverse of the file's order.
bool ReadSleds(Sleds& sleds, int32_t& n) {
    Cursor cursor{};
    n = 0;
    if (!ReadLineCursor(cursor) || !TakeInt(cursor, n)) return false;
    if (n > NumSleds) return false;
    for (int32_t i = 0; i < n; ++i) {
        Sled& sled = sleds[static_cast<std::size_t>(i)];
        if (!ReadLineCursor(cursor) || !TakePoint(cursor, sled.pos) ||
            !TakeReal(cursor, sled.dir) || !TakeColor(cursor, sled.color))
            return false;
        int32_t m = 0;
        if (!ReadLineCursor(cursor) || !TakeInt(cursor, m)) return false;
        if (m < 0 || m > TrailSize) return false;
        sled.trailNumPoints = static_cast<uint32_t>(m);
        for (int32_t j = 0; j < m; ++j) {
            if (!TakePoint(cursor, sled.trail[static_cast<std::size_t>(j)])) return false;
        }
        sled.trailHeadPos = m - 1;
    }
    return true;
}

// Formats fields of a minimum width into a block that goes to the output file in large
// writes.
class FieldWriter {
  public:
    explicit FieldWriter(std::FILE* file) : file_(file) { text_.reserve(FlushSize + 4096); }
    ~FieldWriter() { Flush(); }

    void Text(std::string_view text) { text_.append(text); }
    void EndLine() {
        text_.push_back('\n');
        if (text_.size() >= FlushSize) Flush();
    }

    // A fixed-point number. A field after the first on its line that the number fills
    // completely gets a blank in front, so that it never runs into the field before it.
    void Real(float value, int decimals, std::size_t width, bool first = false) {
        char digits[64];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                          std::chars_format::fixed, decimals);
        Field({digits, static_cast<std::size_t>(result.ptr - digits)}, width, first);
    }

    void Unsigned(unsigned value, std::size_t width, bool first = false) {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        Field({digits, static_cast<std::size_t>(result.ptr - digits)}, width, first);
    }

    void Flush() {
        if (!text_.empty()) std::fwrite(text_.data(), 1, text_.size(), file_);
        text_.clear();
    }

  private:
    static constexpr std::size_t FlushSize = 1 << 20;
    std::FILE* file_;
    std::string text_;

    void Field(std::string_view digits, std::size_t width, bool first) {
        if (digits.size() < width) {
            text_.append(width - digits.size(), ' ');
        } else if (!first) {
            text_.push_back(' ');
        }
        text_.append(digits);
    }
};

void WritePiece(FieldWriter& out, Point pos, Color color) {
    out.Real(pos.x, 1, 6, true);
    out.Real(pos.y, 1, 6);
    out.Unsigned(static_cast<unsigned>(color), 2);
    out.EndLine();
}

void WriteSnapshot(FieldWriter& out, const Snapshot& snapshot) {
    out.Text("snapshot ");
    out.Real(snapshot.time, 2, 8, true);
    out.EndLine();
    out.Unsigned(NumPucks, 3, true);
    out.EndLine();
    for (const Puck& puck : snapshot.pucks) WritePiece(out, puck.pos, puck.color);
    out.Unsigned(NumBumpers, 1, true);
    out.EndLine();
    for (const Bumper& bumper : snapshot.bumpers) WritePiece(out, bumper.pos, bumper.color);
    out.Unsigned(NumSleds, 1, true);
    out.EndLine();
    for (const Sled& sled : snapshot.sleds) {
        out.Real(sled.pos.x, 1, 6, true);
        out.Real(sled.pos.y, 1, 6);
        out.Real(sled.dir, 2, 8);
        out.Unsigned(static_cast<unsigned>(sled.color), 2);
        out.EndLine();
        // The count written is the number of points the walk visits, so that a damaged
        // count can neither make the walk leave the ring nor the file disagree with
        // itself.
        out.Unsigned(static_cast<unsigned>(TrailWalkLength(sled)), 4, true);
        ForEachTrailPoint(sled, [&](const Point& p) {
            out.Real(p.x, 1, 6);
            out.Real(p.y, 1, 6);
        });
        out.EndLine();
    }
}

} // namespace

void Init() {
    input.Close();
    output = nullptr;
    cache.reset();
    count = 0;
    CreateBuffers();
}

void Term() {
    CloseOutFile();
    CloseInFile();
    DynStr0::dStrDispose(line);
}

bool OpenInFile(const DynStr& name) {
    CreateBuffers();
    Assertions::Assert(input.Open(name.c_str()), "TraceFileIO: unable to open input file");
    lastOffset = 0;
    lastComplete = false;
    return true;
}

bool CloseInFile() {
    input.Close();
    return true;
}

bool GetNextState(float& time, Pucks& pucks, Bumpers& bumpers, Sleds& sleds) {
    CreateBuffers();
    lastComplete = false;
    Cursor cursor{};
    if (!ReadUntil(cursor)) return false;
    int32_t nPucks = 0, nBumpers = 0, nSleds = 0;
    Assertions::Assert(TakeReal(cursor, time), "TraceFileIO: ReadTime() FAILED");
    Assertions::Assert(ReadPucks(pucks, nPucks), "TraceFileIO: ReadPucks() FAILED");
    Assertions::Assert(ReadBumpers(bumpers, nBumpers), "TraceFileIO: ReadBumpers() FAILED");
    Assertions::Assert(ReadSleds(sleds, nSleds), "TraceFileIO: ReadSleds() FAILED");
    lastComplete = nPucks == NumPucks && nBumpers == NumBumpers && nSleds == NumSleds;
    return true;
}

uint64_t LastStateOffset() {
    return lastOffset;
}

bool LastStateComplete() {
    return lastComplete;
}

bool SeekInFile(uint64_t offset) {
    return input.Seek(offset);
}

bool NextInt(const DynStr& text, int32_t& position, int32_t& value) {
    return TakeAt<int32_t, TakeInt>(text, position, value);
}

bool NextReal(const DynStr& text, int32_t& position, float& value) {
    return TakeAt<float, TakeReal>(text, position, value);
}

bool NextColor(const DynStr& text, int32_t& position, Color& value) {
    return TakeAt<Color, TakeColor>(text, position, value);
}

bool NextPoint(const DynStr& text, int32_t& position, Point& value) {
    return NextReal(text, position, value.x) && NextReal(text, position, value.y);
}

bool OpenOutFile(const DynStr& name) {
    Assertions::Assert(!cache, "TraceFileIO: Cache not NIL in OpenOutFile");
    cache.reset(new (std::nothrow) Snapshot[MaxSnapshots]);
    Assertions::Assert(cache != nullptr, "TraceFileIO: Cache out of memory in OpenOutFile");
    count = 0;
    output = std::fopen(name.c_str(), "wb");
    if (output == nullptr) cache.reset(); // Nothing is recorded without a file.
    Assertions::Assert(output != nullptr, "TraceFileIO: unable to create output file");
    return true;
}

bool PutNextState(float time, const Pucks& pucks, const Bumpers& bumpers, const Sleds& sleds) {
    Assertions::Assert(count < MaxSnapshots, "Too many snapshots in trace file");
    Assertions::Assert(cache != nullptr, "TraceFileIO: no output file in PutNextState");
    Snapshot& entry = cache[count];
    entry.time = time;
    entry.pucks = pucks;
    entry.bumpers = bumpers;
    entry.sleds = sleds;
    ++count;
    return true;
}

bool CloseOutFile() {
    if (output == nullptr) return true;
    std::fputs("\nWriting Trace File ...", stdout);
    std::fflush(stdout);
    {
        FieldWriter out(output);
        for (uint32_t i = 0; i < count; ++i) WriteSnapshot(out, cache[i]);
        out.Text("end");
        out.EndLine();
    }
    cache.reset();
    count = 0;
    std::fclose(output);
    output = nullptr;
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return true;
}

} // namespace TraceFileIO
