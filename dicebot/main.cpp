// Dicebot: a player that answers every turn with a move from a table of random moves
// drawn at start-up.

#include "dicebot/Dicebot.h"

#include "platform/Process.h"
#include "platform/ProgramVersion.h"
#include "platform/TaskSignals.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The standard output goes out line by line, so that what was printed is there even
    // when an assertion ends the program abruptly.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (platform::AnswerVersion(argc, argv)) return 0;
    platform::SetArguments(argc, argv);
    platform::InstallBreakHandler();

    Dicebot::SayHello();
    Dicebot::InitPgm();
    try {
        Dicebot::GetArgs();
    } catch (const platform::ProgramExit& exit) {
        return exit.status; // A help request was answered.
    }
    Dicebot::PreCalcRandomMoves();
    Dicebot::InitPipes();
    Dicebot::PlayGame();
    return Dicebot::EndPgm();
}
