#pragma once
// The dice player's reader of state messages and writer of moves. Lines come whole from the
// pipe layer; tokens are taken whole, however long; numbers are converted leniently.

#include "dicebot/PipeIO.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Dicebot::ZERNPlayerLib {

constexpr int32_t NumPucks = 112;
constexpr int32_t NumBumpers = 4;
constexpr int32_t NumSleds = 2;
constexpr int32_t TrailSize = 175;
constexpr int32_t TokenStartSize = 100; // Room the token buffer starts with; it grows.
constexpr int32_t LineStartSize = 1000; // Room the line buffer starts with; it grows.

struct Vector {
    float x = 0.0f;
    float y = 0.0f;
};

struct PlayerPuck {
    int32_t reserved = 0; // Neither filled nor read by the messages.
    Vector pos;
    Vector vel;
    int32_t color = 0; // 0 red, 1 blue, 2 nobody's.
};

struct PlayerBumper {
    Vector pos;
    Vector vel;
    int32_t reserved = 0;
};

struct PlayerSled {
    Vector pos;
    float dir = 0.0f;
    int32_t trailNumPoints = 0;
    std::array<Vector, TrailSize> trail{};
};

using Pucks = std::array<PlayerPuck, NumPucks>;
using Bumpers = std::array<PlayerBumper, NumBumpers>;
using Sleds = std::array<PlayerSled, NumSleds>;

// Reads one complete state message of 124 lines from `pipe` into the outputs.
void InGameState(PipeIO::Pipe pipe, int32_t& turnNumber, Pucks& pucks, Bumpers& bumpers,
                 Sleds& sleds);

// Writes one move line: both accelerations and the sled turn, each as "%6.2f".
void OutGameMove(PipeIO::Pipe pipe, Vector bump1Accel, Vector bump2Accel, float sledTurn);

// Record readers; each reads its line(s) from the pipe of the last InGameState call.
void ReadPuck(PlayerPuck& puck);
void ReadBumper(PlayerBumper& bumper);
void ReadSled(PlayerSled& sled);

// Write pieces; each asserts that its write succeeded.
void WriteLn(PipeIO::Pipe pipe);
void WriteString(PipeIO::Pipe pipe, const char* text);
void WriteInt(PipeIO::Pipe pipe, int32_t value);
void WriteReal(PipeIO::Pipe pipe, float value);
// The text WriteReal writes, as "%6.2f" makes it.
void FormatReal(float value, char (&text)[64]);
void WriteVector(PipeIO::Pipe pipe, Vector value);

// Reports on the error output, without a line end and without pausing.
void DebugReal(const char* text, float value, int32_t number);
void DebugReal2(const char* text, float value1, float value2, int32_t number);

// The line reader and the token and number readers, open for the tests. They work on the
// current line and a read position into it.
void NxtLine(int32_t& pos);
void SetLine(const char* text); // Makes `text` the current line, as NxtLine would.
std::string_view CurrentLine();
void NextToken(int32_t& pos);
const char* Token(); // The token NextToken read last.
int32_t ReadInt(int32_t& pos);
float ReadReal(int32_t& pos);
void ReadColor(int32_t& pos, int32_t& color);
void ReadVector(int32_t& pos, Vector& vector);

} // namespace Dicebot::ZERNPlayerLib
