#include "player/PlayerLib.h"

#include "support/Assertions.h"
#include "support/Debugging.h"
#include "support/DynStr0.h"
#include "support/DynStr2A.h"
#include "support/DynStr3Policies.h"
#include "support/Str0.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace PlayerLib {

namespace {

constexpr uint32_t LineCapacity = 2100;
constexpr uint32_t TokenCapacity = 32;
constexpr size_t DebugMessageSize = 82;

PipeIO::Pipe InPipe = nullptr;
DynStr OneLine;
DynStr token;
int32_t linePos = 0; // Read position in OneLine; every new line starts at 0.

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the next line of the state pipe into OneLine.
void NxtLine() {
    Assertions::Assert(InPipe != nullptr, "NxtLine?");
    Assertions::Assert(PipeIO::dReadPipeLine(InPipe, OneLine), "NxtLine?");
    linePos = 0;
}

// The next token of the current line; empty at the end of the line.
std::string_view NextToken() {
    DynStr2A::dNextToken(OneLine, WhiteSpaceDelims, token, linePos);
    return token.view();
}

int32_t ReadInt() {
    int32_t value = 0;
    Assertions::Assert(ParseInt(NextToken(), value), "ReadInt?");
    return value;
}

float ReadReal() {
    float value = 0.0f;
    Assertions::Assert(ParseReal(NextToken(), value), "ReadReal?");
    return value;
}

Point ReadPoint() {
    Point p;
    Assertions::Assert(ParseReal(NextToken(), p.x), "Vec[X]?");
    Assertions::Assert(ParseReal(NextToken(), p.y), "Vec[Y]?");
    return p;
}

Color ReadColor() {
    const std::string_view t = NextToken();
    if (t == "0") return Color::Red;
    if (t == "1") return Color::Blue;
    if (t == "2") return Color::Neutral;
    Assertions::Fail("color?");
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
    DynStr0::dStrCreate(token, TokenCapacity);
    InPipe = nullptr;
    linePos = 0;
}

void Term() {
    DynStr0::dStrDispose(OneLine);
    DynStr0::dStrDispose(token);
    InPipe = nullptr;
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

// 10^0..10^10 are exact 32-bit reals; 10^-1..10^-7 as the nearest doubles.
constexpr float Powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double InversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};

// The correctly rounded 32-bit real of mantissa * 10^scale, for a mantissa up to 2^24 (an
// exact 32-bit real) and a scale in -10..10:
// - times 10^0..10^10, which are exact 32-bit reals too: one rounding, so exact;
// - divided by 10^1..10^7: m times the nearest double of 10^-k is within 2^-52 of the
//   quotient, while a quotient that is no 32-bit real lies at least 2^-48 (relative) away
//   from the halfway points between 32-bit reals and is never on one, so rounding the
//   product to a 32-bit real gives the correctly rounded quotient. A multiplication is
//   several times quicker than a division;
// - divided by 10^8..10^10: one exact division.
float ExactReal(uint64_t mantissa, int32_t scale) {
    if (scale >= 0) return static_cast<float>(mantissa) * Powers[scale];
    if (scale >= -7)
        return static_cast<float>(static_cast<double>(mantissa) * InversePowers[-scale]);
    return static_cast<float>(mantissa) / Powers[-scale];
}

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
    const float v = ExactReal(mantissa, scale);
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
        const float v = ExactReal(mantissa, scale);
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
    NxtLine();
    turnNum = ReadInt();
    Debugging::DebugPause(OneLine.view(), linePos);
    Debugging::DebugPause(token.view(), static_cast<int32_t>(token.length));
    Debugging::DebugPause("Player LIB: TurnNum", turnNum);

    NxtLine();
    Assertions::Assert(ReadInt() == VantorSpecs::NumPucks, "NumPucksSent?");
    for (PlayerPuck& puck : pucks) ReadPuck(puck);

    NxtLine();
    Assertions::Assert(ReadInt() == VantorSpecs::NumBumpers, "NumBumpersSent?");
    for (PlayerBumper& bumper : bumpers) ReadBumper(bumper);

    NxtLine();
    Assertions::Assert(ReadInt() == VantorSpecs::NumSleds, "NumSledsSent?");
    for (PlayerSled& sled : sleds) ReadSled(sled);
}

void ReadPuck(PlayerPuck& puck) {
    NxtLine();
    puck.pos = ReadPoint();
    puck.vel = ReadPoint();
    puck.color = ReadColor();
}

void ReadBumper(PlayerBumper& bumper) {
    NxtLine();
    bumper.pos = ReadPoint();
    bumper.vel = ReadPoint();
}

void ReadSled(PlayerSled& sled) {
    NxtLine();
    sled.pos = ReadPoint();
    sled.dir = ReadReal();
    NxtLine();
    const int32_t count = ReadInt();
    // More points than the trail holds: the first TrailSize are kept, the rest ignored.
    sled.trailNumPoints = std::min<int32_t>(count, VantorSpecs::TrailSize);
    for (int32_t i = 0; i < sled.trailNumPoints; ++i)
        sled.trail[static_cast<size_t>(i)] = ReadPoint();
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
