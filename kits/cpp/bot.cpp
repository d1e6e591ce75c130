// A Vantor player in C++ on the project's player library (player/PipeIO.h for the pipes,
// player/PlayerLib.h for the messages, player/BotDrawingWriter.h for drawings).
//
// The engine starts the player with -cp CMDPIPE -sp STATEPIPE. Every turn it sends one
// 124-line state message on the state pipe; the player answers with one move line on the
// command pipe. A message whose turn number is -1 ends the match: no answer, exit status 0.
//
// Change ChooseMove() below; the rest is the plumbing.

#include "player/BotDrawingWriter.h"
#include "player/PipeIO.h"
#include "player/PlayerLib.h"
#include "support/Assertions.h"
#include "support/Lifecycle.h"
#include "support/SupportModules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>

namespace {

using BotDrawing::Colour;
using VantorSpecs::Point;

struct State {
    int32_t turn = 0;
    PlayerLib::PlayerPucks pucks{};
    PlayerLib::PlayerBumpers bumpers{};
    PlayerLib::PlayerSleds sleds{}; // each with trailNumPoints points in trail[]
};

struct Move {
    Point bump1;           // acceleration asked for the first bumper
    Point bump2;           // ... and for the second
    float sledTurn = 0.0f; // turn asked of the sled
};

// =======================================================================================
// The strategy: the one place to change.
// Turns sled 0 toward the nearest neutral puck and shows which one it chose.
// =======================================================================================
Move ChooseMove(const State& state, BotDrawingWriter::Writer& draw) {
    Move move;
    const PlayerLib::PlayerSled& sled = state.sleds[0];
    const PlayerLib::PlayerPuck* target = nullptr;
    float best = 0.0f;
    for (const PlayerLib::PlayerPuck& p : state.pucks) {
        const float dx = p.pos.x - sled.pos.x, dy = p.pos.y - sled.pos.y;
        if (p.color == VantorSpecs::Color::Neutral &&
            (target == nullptr || dx * dx + dy * dy < best)) {
            target = &p;
            best = dx * dx + dy * dy;
        }
    }
    if (target == nullptr) return move;
    const double wanted = std::atan2(target->pos.y - sled.pos.y, target->pos.x - sled.pos.x);
    // The shorter way round, at most 0.2 radians a turn.
    const double delta = std::remainder(wanted - sled.dir, 2 * std::numbers::pi);
    move.sledTurn = static_cast<float>(std::clamp(delta, -0.2, 0.2));
    draw.Line("aim", Colour::Yellow, sled.pos.x, sled.pos.y, target->pos.x, target->pos.y);
    draw.Circle("aim", Colour::White, target->pos.x, target->pos.y, 12.0f);
    char log[80];
    std::snprintf(log, sizeof log, "target %.0f,%.0f turn %.2f", double(target->pos.x),
                  double(target->pos.y), double(move.sledTurn));
    draw.Log(log);
    return move;
}

// ---------------------------------------------------------------------------------------
// The plumbing.
// ---------------------------------------------------------------------------------------
std::string cmdName, stateName;
PipeIO::Pipe statePipe = nullptr, cmdPipe = nullptr;
State state;

// The name without a "PIPE:" prefix (in any letter case); OpenPipe adds it again.
std::string Bare(const std::string& name) {
    std::string head = name.substr(0, 5);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    return head == "PIPE:" ? name.substr(5) : name;
}

int Play() {
    uint8_t res = PipeIO::OpenFailed;
    // The state pipe first (with room for a whole message), then the command pipe.
    statePipe = PipeIO::OpenPipe(Bare(stateName) + "/8192", false, res);
    Assertions::Assert(res == PipeIO::OpenOk, "OpenPipe for read FAIL");
    // The engine must keep its data coming: a silence this long means it is gone, and
    // InGameState ends the program with PipeIOTimeOut.
    PipeIO::SetReadTimeout(statePipe, 200);
    cmdPipe = PipeIO::OpenPipe(Bare(cmdName), true, res);
    Assertions::Assert(res == PipeIO::OpenOk, "OpenPipe for write FAIL");

    BotDrawingWriter::Writer draw; // writes only when VANTOR_DEBUG_FILE is set
    for (;;) {
        PlayerLib::InGameState(statePipe, state.turn, state.pucks, state.bumpers, state.sleds);
        if (state.turn == -1) break;
        draw.SetTurn(state.turn);
        const Move move = ChooseMove(state, draw);
        draw.Flush();
        PlayerLib::OutGameMove(cmdPipe, move.bump1, move.bump2, move.sledTurn);
    }
    return 0;
}

void ClosePipes() {
    if (statePipe != nullptr) PipeIO::ClosePipe(statePipe);
    if (cmdPipe != nullptr) PipeIO::ClosePipe(cmdPipe);
}

constexpr const char* Usage =
    "usage: kitbot -cp CMDPIPE -sp STATEPIPE\n"
    "The C++ starter kit: plays one side of a match through the engine's pipes, turning its\n"
    "sled toward the nearest neutral puck. With VANTOR_DEBUG_FILE set it appends its drawing\n"
    "records to that file.\n";

constexpr Lifecycle::Module Own[] = {
    {"PipeIO", PipeIO::Init, PipeIO::Term},
    {"PlayerLib", PlayerLib::Init, PlayerLib::Term},
    {"bot", nullptr, ClosePipes},
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        if (key == "-cp") cmdName = argv[i + 1];
        if (key == "-sp") stateName = argv[i + 1];
    }
    if (argc != 5 || cmdName.empty() || stateName.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    return Lifecycle::Run(
        argc, argv, Lifecycle::Join({SupportModules::Break(), SupportModules::Library(), Own}),
        Play);
}
