#pragma once
// The dice player: at start-up it fills a table of random moves, one per turn, and then
// answers every state message with the table's entry for its turn number.

#include "dicebot/PipeIO.h"
#include "dicebot/ZERNPlayerLib.h"

#include <array>
#include <cstdint>

namespace Dicebot {

using ZERNPlayerLib::Vector;

extern const char VersionText[];

constexpr int32_t MaxNameLength = 32;
constexpr int32_t NameSize = 34;
constexpr int32_t LastTableTurn = 1000; // The table has entries 0 to 1000.
constexpr int32_t LastDrawnTurn = 900;  // Entries 901 to 1000 stay all zero.

struct NamedPipe {
    char name[NameSize] = {};
    PipeIO::Pipe pipe = nullptr;
};

struct Move {
    Vector Bump1Accel;
    Vector Bump2Accel;
    float SledTurn = 0.0f;
};

// Program state.
extern char CmdPipeName[NameSize];
extern char StatePipeName[NameSize];
extern NamedPipe CmdPipe;
extern NamedPipe StatePipe;
extern int32_t TurnNumber;
extern ZERNPlayerLib::Pucks Pucks;
extern ZERNPlayerLib::Bumpers Bumpers;
extern ZERNPlayerLib::Sleds Sleds;
extern std::array<Move, LastTableTurn + 1> RandomMoves;

// Strategy state, used while the table is filled.
extern float Factor1;
extern float Factor2;
extern int32_t Factor1Time;
extern int32_t Factor2Time;
extern uint32_t randstate[2];
extern Vector Bump1Accel;
extern Vector Bump2Accel;
extern float SledTurn;

// The steps of the program, in the order main takes them.
void SayHello();
void InitPgm();
void GetArgs();
// The checks of GetArgs on the two names it found (null when an item was not given).
void AcceptArgs(const char* cmdPipeName, const char* statePipeName);
void PreCalcRandomMoves();
void InitPipes();
void PlayGame();
int EndPgm();

// Seeds the generator with a clock reading and draws the first period of each factor.
void SeedStrategy(uint32_t seconds, uint32_t micros);

// Computes the move of turn `turn` into Bump1Accel, Bump2Accel and SledTurn.
void CalcGameMove(int32_t turn);

// One of -0.50, -0.49, ..., 0.49 from the standard library's unseeded generator.
float Random1();

// The move sent for `turn`: the table's entry, or the all-zero move outside the table.
Move MoveForTurn(int32_t turn);

} // namespace Dicebot
