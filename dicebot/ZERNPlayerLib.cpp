#include "dicebot/ZERNPlayerLib.h"

#include "dicebot/ProgramServices.h"
#include "dicebot/TrailCache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace Dicebot::ZERNPlayerLib {

namespace {

PipeIO::Pipe InPipe = nullptr;
// Lines that cannot be read where they lie in the pipe's buffer are gathered here. It
// starts with room for 999 characters and grows for longer lines: a sled's trail line of
// 175 points is well over a thousand characters.
std::string OneLine = [] {
    std::string line;
    line.reserve(LineStartSize);
    return line;
}();
// The current line: in the pipe's buffer or in OneLine.
std::string_view line;
// The token NextToken read last, and the conversions' copy of a token. It starts with room
// for 99 characters and grows for longer tokens, so that a number is always read whole and
// never as its first digits.
std::string token = [] {
    std::string text;
    text.reserve(TokenStartSize);
    return text;
}();
// The trail lines of the last message, one per sled.
std::array<TrailCache, NumSleds> trailCaches;
// A trail line is compared with the kept one at this many points at most, so that a line
// of many equal points costs no more than a few comparisons.
constexpr int32_t MaxTrailLookups = 4;

void Check(bool condition, const char* message) {
    ProgramServices::Assert(condition, message, "ZERNPlayerLib");
}

bool IsDelimiter(char c) {
    return c == ' ' || c == '\t';
}

// The read position is an index into the line; anything outside it reads as the line's end.
size_t Clamp(int32_t pos) {
    return pos < 0 ? line.size() : std::min(static_cast<size_t>(pos), line.size());
}

size_t SkipDelimiters(size_t at) {
    while (at < line.size() && IsDelimiter(line[at])) ++at;
    return at;
}

// The next token, where it lies in the line: the whole run of characters after the blanks
// and tabs at `pos`; `pos` moves past the one delimiter after it.
std::string_view TokenAt(int32_t& pos) {
    const size_t start = SkipDelimiters(Clamp(pos));
    size_t at = start;
    while (at < line.size() && !IsDelimiter(line[at])) ++at;
    const std::string_view token = line.substr(start, at - start);
    if (at < line.size()) ++at; // Past the one delimiter after the token.
    pos = static_cast<int32_t>(at);
    return token;
}

// 10^0..10^7 as the nearest doubles of their inverses.
constexpr double InversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};

// Reads the usual token at `p` where it lies: an optional sign, digits and optionally a
// point and more digits, seven digits at most, ended by a blank, a tab or `end`. The byte
// at `end` can be read and is none of these characters (the line feed or terminator after
// the line), so the scans stop there. Gives the byte after the token and the value strtof
// gives for it, or null for any other token. The value is exact: a mantissa of at most
// seven digits is an exact 32-bit real, and m times the nearest double of 10^-k lies so
// close to m / 10^k that rounding it to a 32-bit real gives the correctly rounded quotient,
// as strtof does.
[[gnu::always_inline]] inline const char* QuickReal(const char* p, const char* end, float& value) {
    const uint32_t minus = *p == '-' ? 1 : 0;
    const char* at = p + (minus | (*p == '+' ? 1 : 0));
    const char* const digits = at;
    const auto digit = [](char c) {
        return static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
    };
    uint32_t mantissa = 0;
    for (uint32_t d = digit(*at); d <= 9; d = digit(*++at)) mantissa = mantissa * 10 + d;
    if (at == digits) return nullptr;
    int32_t count = static_cast<int32_t>(at - digits);
    int32_t decimals = 0;
    if (*at == '.') {
        const char* const first = ++at;
        for (uint32_t d = digit(*at); d <= 9; d = digit(*++at)) mantissa = mantissa * 10 + d;
        decimals = static_cast<int32_t>(at - first);
        count += decimals;
    }
    if (count > 7) return nullptr;
    if (at != end && !IsDelimiter(*at)) return nullptr;
    const auto v = static_cast<float>(static_cast<double>(mantissa) * InversePowers[decimals]);
    // The sign goes in as a bit: half of the velocities are negative, a branch on it would
    // be mispredicted every other time.
    value = std::bit_cast<float>(std::bit_cast<uint32_t>(v) ^ (minus << 31));
    return at;
}

// ReadReal, inline in the readers of a line's numbers: the usual token is converted where
// it lies, any other copied and given to strtof. `tokenEnd` is where the token ends.
[[gnu::always_inline]] inline float RealAt(int32_t& pos, size_t& tokenEnd) {
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* at = begin + Clamp(pos);
    while (at < end && IsDelimiter(*at)) ++at;
    if (at < end) {
        float value = 0.0f;
        if (const char* after = QuickReal(at, end, value)) {
            // The token and the one delimiter after it, as TokenAt reads them.
            tokenEnd = static_cast<size_t>(after - begin);
            pos = static_cast<int32_t>(after < end ? tokenEnd + 1 : tokenEnd);
            return value;
        }
    }
    const std::string_view t = TokenAt(pos);
    tokenEnd = static_cast<size_t>(t.data() + t.size() - begin);
    token.assign(t);
    Check(!token.empty(), "ReadReal?");
    return std::strtof(token.c_str(), nullptr);
}

// ReadVector, inline in the readers of a line's numbers.
[[gnu::always_inline]] inline void VectorAt(int32_t& pos, Vector& vector, size_t& tokenEnd) {
    vector.x = RealAt(pos, tokenEnd);
    vector.y = RealAt(pos, tokenEnd);
}

// A sled's two lines. With a cache, the points of the trail line that repeat the same
// sled's trail line of the last message are taken from it, and the line is kept for the
// next one.
void ReadSledLines(PlayerSled& sled, TrailCache* cache) {
    int32_t pos = 0;
    NxtLine(pos);
    ReadVector(pos, sled.pos);
    sled.dir = ReadReal(pos);
    NxtLine(pos);
    sled.trailNumPoints = ReadInt(pos);
    // The array holds 175 points; a longer trail keeps its first 175 and the count says so.
    if (sled.trailNumPoints > TrailSize) sled.trailNumPoints = TrailSize;
    std::array<uint32_t, TrailSize> ends; // each point's end, counted from the first
    size_t first = Clamp(pos);
    int32_t lookups = 0;
    for (int32_t i = 0; i < sled.trailNumPoints; ++i) {
        const size_t start = SkipDelimiters(Clamp(pos));
        if (i == 0) first = start;
        const int32_t rest = sled.trailNumPoints - i;
        if (cache != nullptr && lookups < MaxTrailLookups) {
            ++lookups;
            if (const size_t same = cache->Repeats(line.substr(start), rest); same != 0) {
                const auto from = static_cast<size_t>(i);
                cache->CopyPoints(std::span(sled.trail).subspan(from, static_cast<size_t>(rest)),
                                  std::span(ends).subspan(from),
                                  static_cast<uint32_t>(start - first));
                // Past the one delimiter after the last token, as NextToken leaves it.
                const size_t after = start + same;
                pos = static_cast<int32_t>(after < line.size() ? after + 1 : after);
                break;
            }
        }
        size_t tokenEnd = 0;
        VectorAt(pos, sled.trail[i], tokenEnd);
        ends[i] = static_cast<uint32_t>(tokenEnd - first);
    }
    if (cache == nullptr) return;
    if (sled.trailNumPoints <= 0) {
        cache->Clear();
        return;
    }
    const auto points = static_cast<size_t>(sled.trailNumPoints);
    cache->Keep(line.substr(first, ends[points - 1]), std::span(ends).first(points),
                std::span(sled.trail).first(points));
}

} // namespace

void NxtLine(int32_t& pos) {
    Check(PipeIO::ReadPipeLineView(InPipe, OneLine, line), "NxtLine?");
    pos = 0;
}

void SetLine(const char* text) {
    OneLine.assign(text);
    line = OneLine;
}

std::string_view CurrentLine() {
    return line;
}

void NextToken(int32_t& pos) {
    token.assign(TokenAt(pos));
}

const char* Token() {
    return token.c_str();
}

int32_t ReadInt(int32_t& pos) {
    NextToken(pos);
    Check(!token.empty(), "ReadInt?");
    // Leading digits count and the rest is ignored; values beyond 32 bits are held at
    // the nearest end of the range.
    const long value = std::strtol(token.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

float ReadReal(int32_t& pos) {
    size_t tokenEnd = 0;
    return RealAt(pos, tokenEnd);
}

void ReadColor(int32_t& pos, int32_t& color) {
    const std::string_view t = TokenAt(pos);
    // Only a one-character token is a colour; any other length leaves the colour alone.
    if (t.size() != 1) return;
    // "0", "1" and "2" give their digit, without a branch on a colour that changes from
    // line to line.
    const int32_t digit = static_cast<unsigned char>(t[0]) - '0';
    Check(digit >= 0 && digit <= 2, "color?");
    color = digit;
}

void ReadVector(int32_t& pos, Vector& vector) {
    size_t tokenEnd = 0;
    VectorAt(pos, vector, tokenEnd);
}

void ReadPuck(PlayerPuck& puck) {
    int32_t pos = 0;
    NxtLine(pos);
    size_t tokenEnd = 0;
    VectorAt(pos, puck.pos, tokenEnd);
    VectorAt(pos, puck.vel, tokenEnd);
    ReadColor(pos, puck.color);
}

void ReadBumper(PlayerBumper& bumper) {
    int32_t pos = 0;
    NxtLine(pos);
    size_t tokenEnd = 0;
    VectorAt(pos, bumper.pos, tokenEnd);
    VectorAt(pos, bumper.vel, tokenEnd);
}

void ReadSled(PlayerSled& sled) {
    ReadSledLines(sled, nullptr);
}

void InGameState(PipeIO::Pipe pipe, int32_t& turnNumber, Pucks& pucks, Bumpers& bumpers,
                 Sleds& sleds) {
    InPipe = pipe;
    int32_t pos = 0;
    NxtLine(pos);
    turnNumber = ReadInt(pos);

    NxtLine(pos);
    Check(ReadInt(pos) == NumPucks, "NumPucksSent?");
    for (PlayerPuck& puck : pucks) ReadPuck(puck);

    NxtLine(pos);
    Check(ReadInt(pos) == NumBumpers, "NumBumpersSent?");
    for (PlayerBumper& bumper : bumpers) ReadBumper(bumper);

    NxtLine(pos);
    Check(ReadInt(pos) == NumSleds, "NumSledsSent?");
    for (size_t i = 0; i < sleds.size(); ++i) ReadSledLines(sleds[i], &trailCaches[i]);
}

void WriteLn(PipeIO::Pipe pipe) {
    Check(PipeIO::WritePipe(pipe, '\n'), "WriteLn FAIL");
}

void WriteString(PipeIO::Pipe pipe, const char* text) {
    Check(PipeIO::WriteStringPipe(pipe, text), "WriteString FAIL");
}

void WriteInt(PipeIO::Pipe pipe, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    WriteString(pipe, text);
}

void FormatReal(float value, char (&text)[64]) {
    const double v = value;
    // NaN fails the comparison too; those and huge values go to printf itself.
    if (!(std::fabs(v) < 1e12)) {
        std::snprintf(text, sizeof text, "%6.2f", v);
        return;
    }
    // A 32-bit real times 100 is exact in a double, and rounding it to a whole number half
    // to even is what printf does with the exact value: the digits are printf's. Adding and
    // taking away 2^52 rounds a double below it that way (the program never changes the
    // rounding mode), without a call to the maths library.
    constexpr double Whole = 4503599627370496.0; // 2^52
    const double rounded = (std::fabs(v) * 100.0 + Whole) - Whole;
    auto rest = static_cast<uint64_t>(rounded);
    char digits[32];
    char* const end = digits + sizeof digits;
    char* at = end;
    for (int i = 0; i < 2; ++i, rest /= 10) *--at = static_cast<char>('0' + rest % 10);
    *--at = '.';
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (std::signbit(v)) *--at = '-'; // printf keeps the sign of -0 and of what rounds to it
    const auto length = static_cast<size_t>(end - at);
    const size_t pad = length < 6 ? 6 - length : 0;
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, at, length);
    text[pad + length] = '\0';
}

void WriteReal(PipeIO::Pipe pipe, float value) {
    // Room for the largest finite 32-bit real with two decimals.
    char text[64];
    FormatReal(value, text);
    WriteString(pipe, text);
}

void WriteVector(PipeIO::Pipe pipe, Vector value) {
    WriteReal(pipe, value.x);
    WriteString(pipe, " ");
    WriteReal(pipe, value.y);
}

void OutGameMove(PipeIO::Pipe pipe, Vector bump1Accel, Vector bump2Accel, float sledTurn) {
    WriteVector(pipe, bump1Accel);
    WriteString(pipe, " ");
    WriteVector(pipe, bump2Accel);
    WriteString(pipe, " ");
    WriteReal(pipe, sledTurn);
    WriteLn(pipe);
}

void DebugReal(const char* text, float value, int32_t number) {
    std::fprintf(stderr, "%s %6.2f   %i", text, static_cast<double>(value),
                 static_cast<int>(number));
}

void DebugReal2(const char* text, float value1, float value2, int32_t number) {
    std::fprintf(stderr, "%s %6.2f %6.2f   %i", text, static_cast<double>(value1),
                 static_cast<double>(value2), static_cast<int>(number));
}

} // namespace Dicebot::ZERNPlayerLib
