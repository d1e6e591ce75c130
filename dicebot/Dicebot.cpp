/*
 * Plays a game over two named pipes, with its moves worked out before the first state arrives. The
 * clock seeds a generator, the command line supplies the pipe names, and a table of moves is
 * filled turn by turn. The play loop then reads a state, looks up that turn's move and writes it
 * back. The steps share namespace-level variables, so seeding must come before the table is
 * filled, and the names must be accepted before the pipes are opened.
 */
#include "dicebot/Dicebot.h"

#include "dicebot/ProgramServices.h"
#include "platform/Process.h"
#include "platform/TemplateParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Dicebot {

// Kept in the program's data, where the version command finds it.
[[gnu::used]] const char VersionText[] = "$VER: Dicebot 0.0 (31.10.2010) C";

// These hold the names as typed; the NamedPipe records hold the upper-case copies without the
// prefix.
char CmdPipeName[NameSize] = {};
char StatePipeName[NameSize] = {};
NamedPipe CmdPipe;
NamedPipe StatePipe;
int32_t TurnNumber = 0;
ZERNPlayerLib::Pucks Pucks{};
ZERNPlayerLib::Bumpers Bumpers{};
ZERNPlayerLib::Sleds Sleds{};
std::array<Move, LastTableTurn + 1> RandomMoves{};

float Factor1 = 0.0f;
float Factor2 = 0.0f;
int32_t Factor1Time = 73;
int32_t Factor2Time = 95;
uint32_t randstate[2] = {0, 0};
Vector Bump1Accel;
Vector Bump2Accel;
float SledTurn = 0.0f;

namespace {

constexpr const char* ArgsTemplate = "-CmdPipeName=-cp/K,-StatePipeName=-sp/K";

void Check(bool condition, const char* message) {
    ProgramServices::Assert(condition, message, "Dicebot");
}

// The modulo is taken unsigned, so the result runs from base to base + spread - 1: DrawPeriod(5,
// 73) gives 73 to 77. It is never 0, which CalcGameMove needs because it divides by it.
int32_t DrawPeriod(uint32_t spread, int32_t base) {
    return static_cast<int32_t>(ProgramServices::Random32(randstate) % spread) + base;
}

// A push strength of magnitude 0.50 to 1.49 whose sign follows the seeded generator.
float DrawFactor() {
    // The sign comes from the clock-seeded state and the size from Random1. With r = -0.27, an
    // even n gives 0.73 and an odd one -0.73.
    const uint32_t n = ProgramServices::Random32(randstate);
    const float r = Random1();
    return n % 2 == 0 ? r + 1.0f : -(r + 1.0f);
}

static_assert(MaxNameLength == 32, "the messages name the limit");

// Copies a command-line name after checking it is there and fits.
void AcceptName(const char* value, char* name, const char* missing, const char* tooLong) {
    Check(value != nullptr, missing);
    Check(std::strlen(value) <= MaxNameLength, tooLong);
    std::snprintf(name, NameSize, "%s", value);
}

// OpenPipe puts "PIPE:" in front itself, so a typed prefix is removed here. Upper-casing comes
// first so that any letter case matches: "pipe:cmd" becomes "CMD".
void PreparePipe(NamedPipe& named, const char* name) {
    named.pipe = PipeIO::InvalidPipe();
    std::snprintf(named.name, NameSize, "%s", name);
    ProgramServices::UpperCase(named.name);
    if (std::strncmp(named.name, "PIPE:", 5) == 0) {
        // Source and target overlap, hence memmove; the extra byte moves the terminator too.
        std::memmove(named.name, named.name + 5, std::strlen(named.name + 5) + 1);
    }
}

} // namespace

void SayHello() {
    std::printf("Hello, World\n");
}

void InitPgm() {
    uint32_t seconds = 0;
    uint32_t micros = 0;
    ProgramServices::SystemTime(seconds, micros);
    TurnNumber = 0;
    CmdPipeName[0] = '\0';
    StatePipeName[0] = '\0';
    SeedStrategy(seconds, micros);
    std::printf("\n");
}

void SeedStrategy(uint32_t seconds, uint32_t micros) {
    randstate[0] = seconds;
    randstate[1] = micros;
    Factor1Time = DrawPeriod(5, 73);
    Factor2Time = DrawPeriod(11, 95);
}

void GetArgs() {
    // The argument line as the shell would have handed it over: the items quoted where
    // needed, so that the parser reads back exactly what each one holds.
    std::string line;
    for (const char* argument : platform::Arguments()) {
        if (!line.empty()) line += ' ';
        line += platform::QuoteItem(argument);
    }
    line += '\n';

    platform::ArgsControl* control = platform::AllocArgsControl();
    Check(control != nullptr, "ReadArgs() FAIL");
    // The control refers to the text inside line, so line must stay unchanged until parsing is
    // over.
    control->source = {line.c_str(), static_cast<int32_t>(line.size()), 0};
    // Slots follow the template's order, command pipe first. They start at zero, so an item not
    // given reaches AcceptArgs as null.
    platform::ArgSlot slots[2] = {0, 0};
    platform::ArgsControl* parsed = nullptr;
    try {
        parsed = platform::ReadArgs(ArgsTemplate, slots, control);
    } catch (const platform::ProgramExit&) {
        // A help request: the usage line is out and the program ends normally.
        platform::FreeArgsControl(control);
        throw;
    }
    if (parsed == nullptr) {
        // The message, then the argument or value that did not fit.
        const std::string message = "ReadArgs() FAIL\n" + std::string(platform::ArgsFaultDetail());
        Check(false, message.c_str());
    }
    // The argument reader hands strings back as addresses in its integer slots.
    AcceptArgs(reinterpret_cast<const char*>(slots[0]),  // NOLINT(performance-no-int-to-ptr)
               reinterpret_cast<const char*>(slots[1])); // NOLINT(performance-no-int-to-ptr)
    // AcceptArgs has copied both names by now, so nothing reads the slots after this.
    platform::FreeArgs(control);
    platform::FreeArgsControl(control);
}

void AcceptArgs(const char* cmdPipeName, const char* statePipeName) {
    // Each message is followed by a line that names the argument and what it wants.
    AcceptName(cmdPipeName, CmdPipeName, "CmdPipeName missing\n-cp wants the command pipe's name",
               "CmdPipeName too long\n-cp wants a pipe name of at most 32 characters");
    AcceptName(statePipeName, StatePipeName,
               "StatePipeName missing\n-sp wants the state pipe's name",
               "StatePipeName too long\n-sp wants a pipe name of at most 32 characters");
}

float Random1() {
    const int m = std::rand();
    // Drops the last two digits of m and keeps the next two: 12345 gives 123, then 23, then -27,
    // and so -0.27.
    return static_cast<float>((m / 100) % 100 - 50) / 100.0f;
}

void CalcGameMove(int32_t turn) {
    // Tests for a multiple of the current period, not for turns elapsed. If turn 75 draws a new
    // period of 76, turn 76 draws again; a new period of 73 waits until turn 146. Turn 0 is a
    // multiple of everything, so it sets both factors.
    if (turn % Factor1Time == 0) {
        Factor1 = DrawFactor();
        Bump1Accel = {Factor1, Factor1 * 0.5f};
        SledTurn = static_cast<float>(static_cast<double>(Factor1) * 0.1963495);
        Factor1Time = DrawPeriod(5, 73);
    }
    if (turn % Factor2Time == 0) {
        Factor2 = DrawFactor();
        Bump2Accel = {static_cast<float>(static_cast<double>(Factor2) * 0.4), Factor2};
        Factor2Time = DrawPeriod(11, 95);
    }
}

void PreCalcRandomMoves() {
    // Turns must run upwards from 0, because CalcGameMove leaves the values alone between draws
    // and each entry then repeats the one before.
    for (int32_t turn = 0; turn <= LastDrawnTurn; ++turn) {
        CalcGameMove(turn);
        RandomMoves[static_cast<size_t>(turn)] = {Bump1Accel, Bump2Accel, SledTurn};
    }
}

void InitPipes() {
    PreparePipe(StatePipe, StatePipeName);
    PreparePipe(CmdPipe, CmdPipeName);

    // Room for a full name, the five characters of "/8192" and the terminator.
    char stateOpenName[NameSize + 5];
    std::snprintf(stateOpenName, sizeof stateOpenName, "%s/8192", StatePipe.name);
    int32_t result = 1;
    StatePipe.pipe = PipeIO::OpenPipe(stateOpenName, false, result);
    Check(result == 0, "OpenPipe for read FAIL");
    CmdPipe.pipe = PipeIO::OpenPipe(CmdPipe.name, true, result);
    Check(result == 0, "OpenPipe for write FAIL");
}

Move MoveForTurn(int32_t turn) {
    if (turn < 0 || turn > LastTableTurn) return Move{};
    return RandomMoves[static_cast<size_t>(turn)];
}

void PlayGame() {
    while (TurnNumber != -1 && !ProgramServices::TstBreak()) {
        ZERNPlayerLib::InGameState(StatePipe.pipe, TurnNumber, Pucks, Bumpers, Sleds);
        // Tested again after the read, so a state that sets -1 ends the loop without a move being
        // sent.
        if (TurnNumber != -1) {
            const Move move = MoveForTurn(TurnNumber);
            ZERNPlayerLib::OutGameMove(CmdPipe.pipe, move.Bump1Accel, move.Bump2Accel,
                                       move.SledTurn);
        }
    }
}

int EndPgm() {
    std::printf("Goodbye, World\n");
    // ClosePipe also discards input still waiting in the state pipe, and sets the handle to null.
    if (StatePipe.pipe != PipeIO::InvalidPipe()) PipeIO::ClosePipe(StatePipe.pipe);
    if (CmdPipe.pipe != PipeIO::InvalidPipe()) PipeIO::ClosePipe(CmdPipe.pipe);
    return 0;
}

} // namespace Dicebot
