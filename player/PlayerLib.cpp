#include "player/PlayerLib.h"

#include "player/QuickReals.h"
#include "player/TrailCache.h"
#include "support/Assertions.h"
#include "support/Debugging.h"
#include "support/DynStr0.h"
#include "support/DynStr3Policies.h"
#include "support/Str0.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace PlayerLib {

namespace {

constexpr uint32_t LineCapacity = 2100;
constexpr size_t DebugMessageSize = 82;

PipeIO::Pipe InPipe = nullptr;
// Lines that cannot be read where they lie in the pipe's buffer are gathered here.
DynStr OneLine;
// The current line (in the pipe's buffer or in OneLine) and the token read last by
// NextToken, for the debug pauses.
std::string_view line;
std::string_view token;
// The trail lines of the last message, one per sled.
std::array<TrailCache, VantorSpecs::NumSleds> trailCaches;
// A trail line is compared with the kept one at this many points at most, so that a line
// of many equal points costs no more than a few comparisons.
constexpr int32_t MaxTrailLookups = 4;

// A read position in the current line. The readers of a line keep it in a local and hand
// it to no function that is not inline, so that it stays in a register while a line's
// numbers are read. The byte at `end` can be read and is neither a blank nor a tab nor part
// of a number (see ReadPipeLineView), so scans stop there without a bounds check.
struct Cursor {
    const char* at;
    const char* end;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsDelimiter(char c) {
    return c == ' ' || c == '\t';
}

// Reads the next line of the state pipe, in place where it can; the cursor is at its start.
Cursor NxtLine() {
    Assertions::Assert(InPipe != nullptr, "NxtLine?");
    Assertions::Assert(PipeIO::ReadPipeLineView(InPipe, OneLine, line), "NxtLine?");
    // A line buffer that could not be made reads as an empty line.
    if (line.data() == nullptr) line = "";
    return {line.data(), line.data() + line.size()};
}

[[gnu::always_inline]] inline void SkipDelimiters(Cursor& c) {
    while (IsDelimiter(*c.at)) ++c.at;
}

// The token at `at`, a view into the line: blanks and tabs are skipped, the token runs to
// the next blank or tab or `end`. Empty at the end of the line.
std::string_view TokenAt(const char* at, const char* end) {
    while (at < end && IsDelimiter(*at)) ++at;
    const char* const start = at;
    while (at < end && !IsDelimiter(*at)) ++at;
    token = std::string_view(start, static_cast<size_t>(at - start));
    return token;
}

// The next token of the line; reading goes on after it.
[[gnu::always_inline]] inline std::string_view NextToken(Cursor& c) {
    const std::string_view t = TokenAt(c.at, c.end);
    c.at = t.data() + t.size();
    return t;
}

int32_t ReadInt(Cursor& c) {
    int32_t value = 0;
    Assertions::Assert(ParseInt(NextToken(c), value), "ReadInt?");
    return value;
}

// The next token as a real, as ParseReal(NextToken()) reads it. The usual token is read
// where it lies; any other through NextToken and ParseReal. Inline, with the reader of the
// token, in every reader of a line.
[[gnu::always_inline]] inline bool NextReal(Cursor& c, float& value) {
    SkipDelimiters(c);
    if (c.at < c.end) {
        if (const char* after = QuickReals::ReadToken(c.at, c.end, value); after != nullptr) {
            c.at = after;
            return true;
        }
    }
    return ParseReal(NextToken(c), value);
}

float ReadReal(Cursor& c) {
    float value = 0.0f;
    Assertions::Assert(NextReal(c, value), "ReadReal?");
    return value;
}

[[gnu::always_inline]] inline Point ReadPoint(Cursor& c) {
    Point p;
    Assertions::Assert(NextReal(c, p.x), "Vec[X]?");
    Assertions::Assert(NextReal(c, p.y), "Vec[Y]?");
    return p;
}

// The colour token: "0", "1" or "2", checked where it lies.
[[gnu::always_inline]] inline Color ReadColor(Cursor& c) {
    SkipDelimiters(c);
    const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(*c.at)) - '0';
    if (c.at < c.end && digit <= 2 && (c.at + 1 == c.end || IsDelimiter(c.at[1]))) {
        ++c.at;
        // The digit is the colour's value: no branch on a colour that changes from line to line.
        static_assert(static_cast<uint32_t>(Color::Red) == 0 &&
                      static_cast<uint32_t>(Color::Blue) == 1 &&
                      static_cast<uint32_t>(Color::Neutral) == 2);
        return static_cast<Color>(digit);
    }
    Assertions::Fail("color?");
}

// A sled's two lines. With a cache, the points of the trail line that repeat the same
// sled's trail line of the last message are taken from it, and the line is kept for the
// next one.
void ReadSledLines(PlayerSled& sled, TrailCache* cache) {
    Cursor c = NxtLine();
    sled.pos = ReadPoint(c);
    sled.dir = ReadReal(c);
    c = NxtLine();
    const int32_t count = ReadInt(c);
    // More points than the trail holds: the first TrailSize are kept, the rest ignored.
    sled.trailNumPoints = std::min<int32_t>(count, VantorSpecs::TrailSize);
    std::array<uint32_t, VantorSpecs::TrailSize> ends; // each point's end, from the first
    const char* first = c.at;
    int32_t lookups = 0;
    for (int32_t i = 0; i < sled.trailNumPoints; ++i) {
        SkipDelimiters(c);
        if (i == 0) first = c.at;
        const int32_t rest = sled.trailNumPoints - i;
        if (cache != nullptr && lookups < MaxTrailLookups) {
            ++lookups;
            const std::string_view text(c.at, static_cast<size_t>(c.end - c.at));
            if (const size_t same = cache->Repeats(text, rest); same != 0) {
                const auto from = static_cast<size_t>(i);
                cache->CopyPoints(std::span(sled.trail).subspan(from, static_cast<size_t>(rest)),
                                  std::span(ends).subspan(from),
                                  static_cast<uint32_t>(c.at - first));
                c.at += same;
                break;
            }
        }
        sled.trail[static_cast<size_t>(i)] = ReadPoint(c);
        ends[static_cast<size_t>(i)] = static_cast<uint32_t>(c.at - first);
    }
    if (cache == nullptr) return;
    if (sled.trailNumPoints <= 0) {
        cache->Clear();
        return;
    }
    const auto points = static_cast<size_t>(sled.trailNumPoints);
    cache->Keep(std::string_view(first, ends[points - 1]), std::span(ends).first(points),
                std::span(sled.trail).first(points));
}

std::string Cut(std::string text, size_t size) {
    if (text.size() > size) text.resize(size);
    return text;
}

} // namespace

void Init() {
    DynStr3Policies::SetEmbeddedDynStrPolicy(DynStr3Policies::ExpectedRangePolicy,
                                             DynStr3Policies::NoShrink, LineCapacity, LineCapacity,
                                             0);
    DynStr0::dStrCreate(OneLine, LineCapacity);
    for (TrailCache& cache : trailCaches) cache.Clear();
    InPipe = nullptr;
    line = {};
    token = {};
}

void Term() {
    DynStr0::dStrDispose(OneLine);
    for (TrailCache& cache : trailCaches) cache.Clear();
    InPipe = nullptr;
    line = {};
    token = {};
}

bool ParseInt(std::string_view t, int32_t& value) {
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && !IsDigit(t.front())) return false; // "+-5" is no number.
    }
    if (t.empty()) return false;
    int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    if (ec != std::errc{} || end != t.data() + t.size()) return false;
    value = parsed;
    return true;
}

namespace {

// The usual token, as the engine writes it: an optional sign, digits, optionally a point
// and digits, at most 19 characters (so the digits cannot overflow) and a value the quick
// conversion takes. FALSE for anything else, which the full reader then decides.
bool ParseShortReal(std::string_view t, float& value) {
    if (t.size() > 19) return false;
    const char* p = t.data();
    const char* const end = p + t.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* const digits = p;
    uint64_t mantissa = 0;
    for (; p < end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    if (p == digits) return false;
    int32_t scale = 0;
    if (p < end && *p == '.') {
        const char* const decimals = ++p;
        for (; p < end && IsDigit(*p); ++p)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        scale = -static_cast<int32_t>(p - decimals);
    }
    if (p != end || mantissa > (uint64_t{1} << 24) || scale < -10) return false;
    const float v = QuickReals::ExactReal(mantissa, scale);
    value = negative ? -v : v;
    return true;
}

} // namespace

bool ParseReal(std::string_view t, float& value) {
    if (ParseShortReal(t, value)) return true;
    // sign? digits+ ( "." digits* )? ( [eE] sign? digits+ )?
    // One pass checks the grammar and gathers the digits as a whole number with a decimal
    // exponent, for the exact quick conversion.
    constexpr uint64_t DigitsLimit = 1'000'000'000'000'000'000u; // 10^18
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    uint64_t mantissa = 0;
    int32_t scale = 0;    // the value is mantissa * 10^scale
    bool inexact = false; // more digits than the quick conversion takes
    const auto take = [&](char c) {
        if (mantissa < DigitsLimit)
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
        else
            inexact = true;
    };
    const size_t intStart = i;
    for (; i < t.size() && IsDigit(t[i]); ++i) take(t[i]);
    if (i == intStart) return false;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            take(t[i]);
            --scale;
        }
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool expNegative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const size_t expStart = i;
        int32_t exponent = 0;
        for (; i < t.size() && IsDigit(t[i]); ++i)
            exponent = std::min(exponent * 10 + (t[i] - '0'), 100'000);
        if (i == expStart) return false;
        scale += expNegative ? -exponent : exponent;
    }
    if (i != t.size()) return false;

    if (!inexact && mantissa <= (uint64_t{1} << 24) && scale >= -10 && scale <= 10) {
        const float v = QuickReals::ExactReal(mantissa, scale);
        value = negative ? -v : v;
        return true;
    }

    // Otherwise from_chars rounds to the nearest 32-bit real.
    float quick = 0.0f;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), quick);
    if (ec == std::errc{} && end == t.data() + t.size()) {
        value = quick;
        return true;
    }
    // Out of the float's range: strtod (the C locale is never changed) tells a value too
    // small, which becomes 0, from one too large.
    const std::string text(t);
    errno = 0;
    const double parsed = std::strtod(text.c_str(), nullptr);
    // A value beyond the range of a 32-bit real is refused rather than stored as infinity.
    if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) return false;
    value = static_cast<float>(parsed);
    return true;
}

std::string FormatReal(float value, int decimals) {
    const double v = value == 0.0f ? 0.0 : static_cast<double>(value); // No "-0.00" for -0.
    // Quick path for 0 to 3 decimals: a 32-bit real times 10^decimals is exact in a double,
    // and rounding it to a whole number half to even is what printf does with the exact
    // value, so the digits are the same as printf's.
    static constexpr int64_t Scales[] = {1, 10, 100, 1000};
    if (decimals >= 0 && decimals <= 3 && std::fabs(v) < 1e12) {
        const int64_t scale = Scales[decimals];
        const auto scaled = static_cast<int64_t>(std::nearbyint(v * static_cast<double>(scale)));
        const uint64_t magnitude = static_cast<uint64_t>(scaled < 0 ? -scaled : scaled);
        char text[32];
        char* end = text + sizeof text;
        char* at = end;
        uint64_t rest = magnitude;
        for (int i = 0; i < decimals; ++i) {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        if (decimals > 0) *--at = '.';
        do {
            *--at = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (v < 0.0) *--at = '-';
        return std::string(at, end);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void InGameState(PipeIO::Pipe statePipe, int32_t& turnNum, PlayerPucks& pucks,
                 PlayerBumpers& bumpers, PlayerSleds& sleds) {
    InPipe = statePipe;
    Cursor c = NxtLine();
    turnNum = ReadInt(c);
    Debugging::DebugPause(line, c.at - line.data());
    Debugging::DebugPause(token, static_cast<int64_t>(token.size()));
    Debugging::DebugPause("Player LIB: TurnNum", turnNum);

    c = NxtLine();
    Assertions::Assert(ReadInt(c) == VantorSpecs::NumPucks, "NumPucksSent?");
    for (PlayerPuck& puck : pucks) ReadPuck(puck);

    c = NxtLine();
    Assertions::Assert(ReadInt(c) == VantorSpecs::NumBumpers, "NumBumpersSent?");
    for (PlayerBumper& bumper : bumpers) ReadBumper(bumper);

    c = NxtLine();
    Assertions::Assert(ReadInt(c) == VantorSpecs::NumSleds, "NumSledsSent?");
    for (size_t i = 0; i < sleds.size(); ++i) ReadSledLines(sleds[i], &trailCaches[i]);
}

void ReadPuck(PlayerPuck& puck) {
    Cursor c = NxtLine();
    puck.pos = ReadPoint(c);
    puck.vel = ReadPoint(c);
    puck.color = ReadColor(c);
}

void ReadBumper(PlayerBumper& bumper) {
    Cursor c = NxtLine();
    bumper.pos = ReadPoint(c);
    bumper.vel = ReadPoint(c);
}

void ReadSled(PlayerSled& sled) {
    ReadSledLines(sled, nullptr);
}

void OutGameMove(PipeIO::Pipe cmdPipe, const Point& bump1Accel, const Point& bump2Accel,
                 float sledTurn) {
    WritePoint(cmdPipe, bump1Accel);
    WriteString(cmdPipe, " ");
    WritePoint(cmdPipe, bump2Accel);
    WriteString(cmdPipe, " ");
    WriteReal(cmdPipe, sledTurn);
    WriteLn(cmdPipe);
}

void WriteLn(PipeIO::Pipe p) {
    Assertions::Assert(PipeIO::WritePipe(p, '\n'), "WriteLn FAIL");
}

void WriteString(PipeIO::Pipe p, std::span<const char> text) {
    Assertions::Assert(PipeIO::WriteStringPipe(p, text), "WriteString FAIL");
}

void WriteInt(PipeIO::Pipe p, int32_t value) {
    WriteString(p, std::to_string(value));
}

void WriteReal(PipeIO::Pipe p, float value) {
    WriteString(p, FormatReal(value, 2));
}

void WritePoint(PipeIO::Pipe p, const Point& point) {
    WriteReal(p, point.x);
    WriteString(p, " ");
    WriteReal(p, point.y);
}

void DebugReal(std::span<const char> text, float value, int32_t n) {
    const std::string message = std::string(Str0::StrView(text)) + " " + FormatReal(value, 2);
    Debugging::DebugPause(Cut(message, DebugMessageSize), n);
}

void DebugReal2(std::span<const char> text, float value1, float value2, int32_t n) {
    const std::string message = std::string(Str0::StrView(text)) + " " + FormatReal(value1, 3) +
                                "," + FormatReal(value2, 3);
    Debugging::DebugPause(Cut(message, DebugMessageSize), n);
}

} // namespace PlayerLib
