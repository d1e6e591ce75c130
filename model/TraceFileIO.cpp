#include "model/TraceFileIO.h"

#include "model/TraceLines.h"
#include "support/Assertions.h"
#include "support/DynStr1NC.h"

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
DynStr line;    // The current line; grows for longer lines, never shrinks.
DynStr keyword; // "snapshot", matched at the start of a line without regard to case.
constexpr uint32_t LineCapacity = 132;
constexpr char Keyword[] = "snapshot";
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
    if (!keyword.text) DynStr0::dStrInC(Keyword, keyword);
}

// The delimiters of WhiteSpaceDelims (a blank and a tab), tested inline: the token scan
// is the reader's innermost loop.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t';
}

// The token that starts after the blanks and tabs at `position`; the position moves past
// it. The token is taken in place from the line, so reading one costs no copy.
std::string_view NextToken(const DynStr& text, int32_t& position) {
    const char* const chars = text.c_str();
    const auto length = static_cast<int32_t>(text.length);
    int32_t at = position < 0 ? 0 : position;
    while (at < length && IsWhiteSpace(chars[at])) ++at;
    const int32_t start = at;
    while (at < length && !IsWhiteSpace(chars[at])) ++at;
    position = at;
    return {chars + start, static_cast<std::size_t>(at - start)};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Drops a leading plus sign, which std::from_chars does not take; a sign may not follow
// it. False when nothing is left.
bool DropPlus(const char*& first, const char* last) {
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    return first != last;
}

bool ConvertInt(std::string_view token, int32_t& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (!DropPlus(first, last)) return false;
    int32_t result = 0;
    const auto [end, error] = std::from_chars(first, last, result, 10);
    if (error != std::errc() || end != last) return false;
    value = result;
    return true;
}

bool ConvertReal(std::string_view token, float& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (!DropPlus(first, last)) return false;
    // Only decimal numbers: a digit or a point must follow the sign, which keeps out the
    // words "inf" and "nan" that std::from_chars would take.
    const char* body = *first == '-' ? first + 1 : first;
    if (body == last || !(IsDigit(*body) || *body == '.')) return false;
    float result = 0.0f;
    const auto [end, error] = std::from_chars(first, last, result, std::chars_format::general);
    if (error != std::errc() || end != last) return false;
    value = result;
    return true;
}

bool ConvertColor(std::string_view token, Color& value) {
    if (token.empty()) return false;
    for (char c : token)
        if (!IsDigit(c)) return false;
    unsigned result = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), result);
    if (error != std::errc() || end != token.data() + token.size() || result > 2) return false;
    value = static_cast<Color>(result);
    return true;
}

// Reads lines until one begins with the keyword. False at the end of the input.
bool ReadUntil() {
    for (;;) {
        const uint64_t offset = input.Offset();
        if (!input.ReadNonEmptyLine(line)) return false;
        if (DynStr1NC::dStrPosNC(line, keyword, 0) == 0) {
            lastOffset = offset;
            return true;
        }
    }
}

bool ReadTime(float& time) {
    int32_t position = 0;
    NextToken(line, position); // The keyword.
    return NextReal(line, position, time);
}

// Reads a count line and that many lines of position and colour. A count above the
// capacity is malformed; a count of zero or less reads no lines.
template <typename Piece, std::size_t Capacity>
bool ReadPieces(std::array<Piece, Capacity>& pieces, int32_t& n) {
    int32_t position = 0;
    n = 0;
    if (!input.ReadNonEmptyLine(line) || !NextInt(line, position, n)) return false;
    if (n > static_cast<int32_t>(Capacity)) return false;
    for (int32_t i = 0; i < n; ++i) {
        Piece& piece = pieces[static_cast<std::size_t>(i)];
        position = 0;
        if (!input.ReadNonEmptyLine(line) || !NextPoint(line, position, piece.pos) ||
            !NextColor(line, position, piece.color))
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
    int32_t position = 0;
    n = 0;
    if (!input.ReadNonEmptyLine(line) || !NextInt(line, position, n)) return false;
    if (n > NumSleds) return false;
    for (int32_t i = 0; i < n; ++i) {
        Sled& sled = sleds[static_cast<std::size_t>(i)];
        position = 0;
        if (!input.ReadNonEmptyLine(line) || !NextPoint(line, position, sled.pos) ||
            !NextReal(line, position, sled.dir) || !NextColor(line, position, sled.color))
            return false;
        position = 0;
        int32_t m = 0;
        if (!input.ReadNonEmptyLine(line) || !NextInt(line, position, m)) return false;
        if (m < 0 || m > TrailSize) return false;
        sled.trailNumPoints = static_cast<uint32_t>(m);
        for (int32_t j = 0; j < m; ++j) {
            if (!NextPoint(line, position, sled.trail[static_cast<std::size_t>(j)])) return false;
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
    DynStr0::dStrDispose(keyword);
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
    if (!ReadUntil()) return false;
    int32_t nPucks = 0, nBumpers = 0, nSleds = 0;
    Assertions::Assert(ReadTime(time), "TraceFileIO: ReadTime() FAILED");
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
    return ConvertInt(NextToken(text, position), value);
}

bool NextReal(const DynStr& text, int32_t& position, float& value) {
    return ConvertReal(NextToken(text, position), value);
}

bool NextColor(const DynStr& text, int32_t& position, Color& value) {
    return ConvertColor(NextToken(text, position), value);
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
