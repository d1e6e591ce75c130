/*
 * Reads snapshots one at a time through a shared reader and turns its failure results into failed
 * assertions. Recording is deferred: OpenOutFile sets up a cache, PutNextState only copies into
 * it, and CloseOutFile formats the whole cache as text, so the trace reaches the file on closing
 * or through Term. The reading and writing sides share no state, so an input and an output can be
 * open together.
 */
#include "model/TraceFileIO.h"

#include "model/TraceReader.h"
#include "model/TraceTokens.h"
#include "support/Assertions.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace TraceFileIO {

using namespace VantorSpecs;
using namespace TraceTokens;

namespace {

// The reader: one instance, for the procedures below.
TraceReader::Reader input{TraceReader::TimeOrder::Any};

// Writer state.
std::FILE* output = nullptr;
// Set and cleared together with the output handle; while it is null, the count is 0.
std::unique_ptr<Snapshot[]> cache;
uint32_t count = 0;

// Formats fields of a minimum width into a block that goes to the output file in large
// writes.
class FieldWriter {
  public:
    // Flushing waits for a line end, so the text can pass FlushSize by up to one line. A full
    // trail line at normal widths takes 4 + 175 * 2 * 6 = 2104 characters, which the extra 4096
    // hold without a re-allocation.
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
        // Unlike printf, to_chars ignores the locale, so the decimal mark stays a point. The
        // widest float needs 43 characters with two decimals, which fit the 64.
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
        // At width 6, "12.3" gets two blanks in front, while "1234.5" fills the field and gets
        // one, for seven characters in all, or none when it comes first.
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
        // The count stands before the points, so no point is first on its line; an empty trail
        // leaves a line with the count 0 alone.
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
}

void Term() {
    CloseOutFile();
    CloseInFile();
    input = TraceReader::Reader{TraceReader::TimeOrder::Any}; // Frees the line buffers.
}

bool OpenInFile(const DynStr& name) {
    const TraceReader::Opened opened = input.Open(name.view());
    if (!opened.ok()) Assertions::Fail(opened.Message(name.view()));
    return true;
}

bool CloseInFile() {
    input.Close();
    return true;
}

// The reader is set to take times in any order, so an earlier time than the last passes, but a
// negative one still fails as ReadTime. After a malformed snapshot it repeats the same fault until
// a seek, a close or a new open.
bool GetNextState(float& time, Pucks& pucks, Bumpers& bumpers, Sleds& sleds) {
    const TraceReader::Result result = input.Next(time, pucks, bumpers, sleds);
    if (result.IsMalformed()) [[unlikely]]
        Assertions::Fail(TraceReader::Message(input.Path(), result.fault));
    return result.IsSnapshot();
}

uint64_t LastStateOffset() {
    return input.LastOffset();
}

bool LastStateComplete() {
    return input.LastComplete();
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
    // When y fails, value.x already holds the new number and the position stands past it.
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
    // With no output open the count is 0, so this check passes and the next one reports the
    // missing output.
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
        // The inner block ends this writer's life before fclose, because its destructor hands over
        // the text still held since the last flush.
        FieldWriter out(output);
        for (uint32_t i = 0; i < count; ++i) WriteSnapshot(out, cache[i]);
        // The reader has no case of its own for this line: it does not begin with the keyword, so
        // the search for the next snapshot passes over it and GetNextState returns false at the
        // end of the file.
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
