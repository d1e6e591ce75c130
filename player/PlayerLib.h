#pragma once
// The player's side of the conversation with the game engine: reads the 124-line state
// message of a turn into the player's records and writes the one-line move message.
//
// State message: the turn number (-1 ends the match); the puck count (112) and one line
// per puck (x y of pos, x y of vel, colour); the bumper count (4) and one line per bumper
// (x y of pos, x y of vel); the sled count (2) and two lines per sled (x y of pos and dir;
// then the trail: n followed by n pairs x y). Tokens are separated by blanks and tabs.
// Every malformed message ends in a failed assertion.

#include "model/VantorSpecs.h"
#include "player/PipeIO.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace PlayerLib {

using VantorSpecs::Color;
using VantorSpecs::Point;

struct PlayerPuck {
    int32_t reserved = 0; // Not touched by the protocol; free for the player's own use.
    Point pos;
    Point vel;
    Color color = Color::Neutral;
};

struct PlayerBumper {
    Point pos;
    Point vel;
    int32_t reserved = 0; // Not touched by the protocol.
};

struct PlayerSled {
    Point pos;
    float dir = 0.0f;
    // Number of trail points received. A message with more points than the trail holds
    // keeps the first TrailSize of them.
    int32_t trailNumPoints = 0;
    // The points in the order they arrived, filled from index 0 (no ring).
    std::array<Point, VantorSpecs::TrailSize> trail{};
};

using PlayerPucks = std::array<PlayerPuck, VantorSpecs::NumPucks>;
using PlayerBumpers = std::array<PlayerBumper, VantorSpecs::NumBumpers>;
using PlayerSleds = std::array<PlayerSled, VantorSpecs::NumSleds>;

// Start-up: creates the line and token strings and installs the dynamic-string policy the
// line buffer needs (expected range 2100/2100, no shrinking). Term disposes of them.
void Init();
void Term();

// Reads one complete state message from the state pipe. A time-out of the pipe raises
// PipeIO::PipeIOTimeOut, which is not handled here.
void InGameState(PipeIO::Pipe statePipe, int32_t& turnNum, PlayerPucks& pucks,
                 PlayerBumpers& bumpers, PlayerSleds& sleds);

// Writes one move line: x y of bump1Accel, x y of bump2Accel, sledTurn, each with two
// decimals, separated by blanks, ended by a line feed; ten writes in all.
void OutGameMove(PipeIO::Pipe cmdPipe, const Point& bump1Accel, const Point& bump2Accel,
                 float sledTurn);

// One object's line(s), read from the pipe of the last InGameState call.
void ReadPuck(PlayerPuck& puck);
void ReadBumper(PlayerBumper& bumper);
void ReadSled(PlayerSled& sled);

// The pieces of which messages are written; each asserts that its write succeeded.
void WriteLn(PipeIO::Pipe p);
void WriteString(PipeIO::Pipe p, std::span<const char> text);
void WriteInt(PipeIO::Pipe p, int32_t value);
void WriteReal(PipeIO::Pipe p, float value);
void WritePoint(PipeIO::Pipe p, const Point& point);

// Debug pauses for player programs: the text, a blank and the real with two decimals
// (DebugReal) or the two reals with three decimals joined by a comma (DebugReal2); the
// message is cut to 82 characters and `n` is the pause's value.
void DebugReal(std::span<const char> text, float value, int32_t n);
void DebugReal2(std::span<const char> text, float value1, float value2, int32_t n);

// The conversions of the message's tokens (the whole token must be the number).
bool ParseInt(std::string_view token, int32_t& value);
bool ParseReal(std::string_view token, float& value);
// The text WriteReal writes: fixed point with `decimals` decimals, "-" only for values
// below zero.
std::string FormatReal(float value, int decimals);

} // namespace PlayerLib
