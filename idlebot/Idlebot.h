#pragma once
// Idlebot, the simplest complete player: it opens the two pipes named on its command line
// ("-CmdPipeName=-cp/K,-StatePipeName=-sp/K"), reads the game state every turn and answers
// every turn with the move in which nothing is accelerated and nothing turns, until the
// engine sends turn -1 or the user breaks at the top of the loop.

#include "player/PipeIO.h"
#include "player/PlayerLib.h"

#include <cstdint>

namespace Idlebot {

// The version text, kept in the program's data for the version command.
extern const char VersionText[];

constexpr char Template[] = "-CmdPipeName=-cp/K,-StatePipeName=-sp/K";
// A pipe's name holds 34 characters; the names given on the command line have room for the
// "PIPE:" prefix besides. A name longer than 34 characters without its prefix is refused
// ("CmdPipeName too long", "StatePipeName too long"), never cut into another pipe's name.
constexpr size_t PipeNameSize = 34;
constexpr size_t GivenNameSize = PipeNameSize + 5;

// A pipe's name (without the "PIPE:" prefix) and the pipe, null while not open.
struct NamedPipe {
    char name[PipeNameSize] = {};
    PipeIO::Pipe pipe = nullptr;
};

// Program state, module-level for the whole run.
extern char CmdPipeName[GivenNameSize];
extern char StatePipeName[GivenNameSize];
extern NamedPipe StatePipe;
extern NamedPipe CmdPipe;
extern VantorSpecs::Point Bump1Accel;
extern VantorSpecs::Point Bump2Accel;
extern float SledTurn;
extern int32_t TurnNumber;
extern PlayerLib::PlayerPucks Pucks;
extern PlayerLib::PlayerBumpers Bumpers;
extern PlayerLib::PlayerSleds Sleds;

// Start-up steps.
void InitPgm();
void GetArgs();
void InitPipes();

// The move computation; a real strategy would fill it in.
void CalcGameMove();

// Reads states and answers until turn -1 or a break at the top of the loop.
void PlayMatch();

// The whole program body after the libraries started: returns the exit status 0.
int Main();

// The program's finalisation: closes whichever pipe is open.
void ShutDown();

} // namespace Idlebot
