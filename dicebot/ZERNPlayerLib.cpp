#include "dicebot/ZERNPlayerLib.h"

#include "dicebot/ProgramServices.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace Dicebot::ZERNPlayerLib {

namespace {

PipeIO::Pipe InPipe = nullptr;
// The current line. It starts with room for 999 characters and grows for longer lines:
// a sled's trail line of 175 points is well over a thousand characters.
std::string OneLine = [] {
    std::string line;
    line.reserve(LineStartSize);
    return line;
}();
// The current token. It starts with room for 99 characters and grows for longer tokens, so
// that a number is always read whole and never as its first digits.
std::string token = [] {
    std::string text;
    text.reserve(TokenStartSize);
    return text;
}();

void Check(bool condition, const char* message) {
    ProgramServices::Assert(condition, message, "ZERNPlayerLib");
}

bool IsDelimiter(char c) {
    return c == ' ' || c == '\t';
}

// The read position is an index into the line; anything outside it reads as the line's end.
size_t Clamp(int32_t pos) {
    return pos < 0 ? OneLine.size() : std::min(static_cast<size_t>(pos), OneLine.size());
}

} // namespace

void NxtLine(int32_t& pos) {
    Check(PipeIO::ReadPipeLine(InPipe, OneLine), "NxtLine?");
    pos = 0;
}

void SetLine(const char* text) {
    OneLine.assign(text);
}

const std::string& CurrentLine() {
    return OneLine;
}

void NextToken(int32_t& pos) {
    size_t at = Clamp(pos);
    const size_t end = OneLine.size();
    while (at < end && IsDelimiter(OneLine[at])) ++at;
    // The whole run of characters is one token.
    const size_t start = at;
    while (at < end && !IsDelimiter(OneLine[at])) ++at;
    token.assign(OneLine, start, at - start);
    if (at < end) ++at; // Past the one delimiter after the token.
    pos = static_cast<int32_t>(at);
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
    NextToken(pos);
    Check(!token.empty(), "ReadReal?");
    return std::strtof(token.c_str(), nullptr);
}

void ReadColor(int32_t& pos, int32_t& color) {
    NextToken(pos);
    // Only a one-character token is a colour; any other length leaves the colour alone.
    if (token.size() != 1) return;
    switch (token[0]) {
    case '0': color = 0; break;
    case '1': color = 1; break;
    case '2': color = 2; break;
    default: Check(false, "color?");
    }
}

void ReadVector(int32_t& pos, Vector& vector) {
    vector.x = ReadReal(pos);
    vector.y = ReadReal(pos);
}

void ReadPuck(PlayerPuck& puck) {
    int32_t pos = 0;
    NxtLine(pos);
    ReadVector(pos, puck.pos);
    ReadVector(pos, puck.vel);
    ReadColor(pos, puck.color);
}

void ReadBumper(PlayerBumper& bumper) {
    int32_t pos = 0;
    NxtLine(pos);
    ReadVector(pos, bumper.pos);
    ReadVector(pos, bumper.vel);
}

void ReadSled(PlayerSled& sled) {
    int32_t pos = 0;
    NxtLine(pos);
    ReadVector(pos, sled.pos);
    sled.dir = ReadReal(pos);
    NxtLine(pos);
    sled.trailNumPoints = ReadInt(pos);
    // The array holds 175 points; a longer trail keeps its first 175 and the count says so.
    if (sled.trailNumPoints > TrailSize) sled.trailNumPoints = TrailSize;
    for (int32_t i = 0; i < sled.trailNumPoints; ++i) ReadVector(pos, sled.trail[i]);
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
    for (PlayerSled& sled : sleds) ReadSled(sled);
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

void WriteReal(PipeIO::Pipe pipe, float value) {
    // Room for the largest finite 32-bit real with two decimals.
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f", static_cast<double>(value));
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
