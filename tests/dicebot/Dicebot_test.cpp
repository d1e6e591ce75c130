// The real dicebot program driven through its pipes by a small test engine of our own: its
// console output, long lines, turn numbers outside its table, its argument checks, and the
// ways a match can end.

#include "tests/dicebot/Engine.h"
#include "tests/dicebot/MoveChecks.h"
#include "tests/dicebot/StateMessage.h"
#include "tests/paths/BuildPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using dicebot_test::Ending;
using dicebot_test::Engine;
using dicebot_test::StateMessage;

// Fields other than the turn and the trail length keep the defaults of StateMessage.
std::string Message(int turn, int trailPoints = 3) {
    StateMessage message;
    message.turn = turn;
    message.trailPoints = trailPoints;
    return message.Text();
}

// Tests the start of the error output, so further lines may follow. The added newline makes the
// message match a whole first line, and a normal exit with the same text does not count.
bool AbortedWith(const Ending& ending, const char* message) {
    return ending.exited && ending.signal == SIGABRT &&
           ending.err.rfind(std::string(message) + "\n", 0) == 0;
}

// Works in lockstep: a state goes out, and its move must come back before the next state is sent.
// The moves are kept by turn and compared after the player has ended, so a wrong value does not
// cut the match short.
TEST(Dicebot, PlaysFullTrailsAndAnswersTurnsOutsideItsTable) {
    Engine engine;
    engine.StartMatch("matchcmd", "MatchState");
    std::map<int, std::string> moves;
    // Trails of 175 points make lines of well over 1000 characters.
    for (const int turn : {0, 1, 450, 900, 901, 1000, 1001, 2147483647, -2, -2147483647 - 1}) {
        engine.Send(Message(turn, 175));
        const auto move = engine.ReadMove();
        // An assertion that ends the test, since the next line dereferences the move.
        ASSERT_TRUE(move) << "no move for turn " << turn;
        moves[turn] = *move;
    }
    // Turn -1 ends the match and gets no answer, which is why it is missing from the turns above.
    engine.Send(Message(-1, 175));
    EXPECT_TRUE(engine.CommandPipeStaysQuiet()) << "a move was sent for turn -1";
    const Ending ending = engine.Finish();

    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.out, "Hello, World\n\nPIPE:MATCHSTATE/8192\nPIPE:MATCHCMD\nGoodbye, World\n");
    EXPECT_EQ(ending.err, "");
    EXPECT_EQ(moves[0], moves[1]); // No factor is redrawn at turn 1.
    // 900 is the last turn here with a drawn move and 901 the first with the zero move, so the two
    // loops pin the table's end from both sides.
    for (const int turn : {0, 450, 900}) {
        for (const double value : dicebot_test::ParseMove(moves[turn])) EXPECT_NE(value, 0.0);
    }
    // The smallest int is written as a subtraction because 2147483648 does not fit an int; its
    // negation would have a wider type and break the list's type deduction.
    for (const int turn : {901, 1000, 1001, 2147483647, -2, -2147483647 - 1}) {
        EXPECT_EQ(moves[turn], dicebot_test::ZeroMove) << turn;
    }
}

TEST(Dicebot, TwoRunsDrawDifferentTables) {
    // Holds one string per run with all the moves sampled in it, not just the first; equal runs
    // would collapse into one entry.
    std::set<std::string> firstMoves;
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        engine.StartMatch("cmd" + std::to_string(run), "state" + std::to_string(run));
        std::string moves;
        // Samples 31 turns, 0 to 900 in steps of 30. Joined into one string, they make two runs
        // equal only when all 31 moves agree.
        for (int turn = 0; turn <= 900; turn += 30) {
            engine.Send(Message(turn));
            const auto move = engine.ReadMove();
            ASSERT_TRUE(move);
            moves += *move;
        }
        engine.Send(Message(-1));
        EXPECT_EQ(engine.Finish().status, 0);
        firstMoves.insert(moves);
    }
    // The clock seeds the signs and periods: two runs draw different tables.
    EXPECT_EQ(firstMoves.size(), 2u);
}

// Mixes the long option name with the short one, and a bare name with a prefixed one. The prefix
// in "pipe:alpha" is not doubled: the player prints PIPE:ALPHA.
TEST(Dicebot, TakesNamesWithThePrefixInAnyCase) {
    Engine engine;
    // The engine uses the capital form of the names, while the player is given other spellings of
    // them.
    engine.OpenCommand("BETA");
    engine.Start({"-CmdPipeName", "Beta", "-sp", "pipe:alpha"});
    engine.OpenState("ALPHA");
    engine.Send(Message(3));
    ASSERT_TRUE(engine.ReadMove());
    engine.Send(Message(-1));
    const Ending ending = engine.Finish();
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.out, "Hello, World\n\nPIPE:ALPHA/8192\nPIPE:BETA\nGoodbye, World\n");
}

// One letter and 31 more make 32, the longest name accepted; the argument cases below use 33 to go
// one past it.
TEST(Dicebot, AcceptsNamesOf32Characters) {
    const std::string cmd = "c" + std::string(31, 'x');
    const std::string state = "s" + std::string(31, 'y');
    Engine engine;
    engine.StartMatch(cmd, state);
    // The end message comes first, so the match is over without a move.
    engine.Send(Message(-1));
    const Ending ending = engine.Finish();
    EXPECT_EQ(ending.status, 0);
    EXPECT_NE(ending.out.find("Goodbye, World\n"), std::string::npos);
}

// A bad command line: the player's own message, then a line naming the argument or value
// that did not fit, then the abort line; nothing else.
struct ArgsCase {
    std::vector<std::string> args;
    const char* message;
    // The second line of the error output, without its newline. For a repeated option it shows the
    // spelling that was given last.
    const char* detail;
};

// GoogleTest finds this function by the argument's type and uses it to describe a case. The last
// argument is shown by its length, which tells the 33-character names apart from short ones.
void PrintTo(const ArgsCase& c, std::ostream* out) {
    *out << c.args.size() << " items, " << c.message;
    if (!c.args.empty()) *out << ", last " << c.args.back().size() << " characters";
}

class DicebotArgs : public testing::TestWithParam<ArgsCase> {};

// No pipe is opened on the engine's side, since the player has to stop while it still checks its
// arguments.
TEST_P(DicebotArgs, StopAfterTheGreeting) {
    Engine engine;
    engine.Start(GetParam().args);
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, GetParam().message)) << ending.err;
    // Compares the whole error output, so a surplus line fails here although the check above would
    // let it pass.
    EXPECT_EQ(ending.err, std::string(GetParam().message) + "\n" + GetParam().detail +
                              "\ndicebot: assertion failed in Dicebot\n");
    // No PIPE: line may follow the greeting, which shows that the player stopped before it came to
    // its pipes.
    EXPECT_EQ(ending.out, "Hello, World\n\n");
}

// With both names missing, the command pipe is the one reported. The long and short spellings
// count as one option, so "-cp" followed by "-CmdPipeName=b" is a repetition, and "-speed" is not
// taken for "-sp" with something attached.
INSTANTIATE_TEST_SUITE_P(
    Names, DicebotArgs,
    testing::Values(
        ArgsCase{{"-cp", "cmd"}, "StatePipeName missing", "-sp wants the state pipe's name"},
        ArgsCase{{"-sp", "state"}, "CmdPipeName missing", "-cp wants the command pipe's name"},
        ArgsCase{{}, "CmdPipeName missing", "-cp wants the command pipe's name"},
        ArgsCase{{"-cp", std::string(33, 'c'), "-sp", "state"},
                 "CmdPipeName too long",
                 "-cp wants a pipe name of at most 32 characters"},
        ArgsCase{{"-cp", "cmd", "-sp", std::string(33, 's')},
                 "StatePipeName too long",
                 "-sp wants a pipe name of at most 32 characters"},
        ArgsCase{{"-cp", "cmd", "state"}, "ReadArgs() FAIL", "unexpected argument \"state\""},
        ArgsCase{{"-cp", "cmd", "-sp"}, "ReadArgs() FAIL", "-sp wants a value after it"},
        ArgsCase{{"-cp", "cmd", "-speed", "3"}, "ReadArgs() FAIL", "unknown option \"-speed\""},
        ArgsCase{{"-cp", "a", "-CmdPipeName=b"}, "ReadArgs() FAIL", "-CmdPipeName is given twice"},
        ArgsCase{{"-cp", "a", "-sp", "b", "-cp", "c"}, "ReadArgs() FAIL", "-cp is given twice"}));

// A request for the template is a normal end: status 0, with neither pipe lines nor the goodbye.
TEST(Dicebot, PrintsItsTemplateOnRequest) {
    Engine engine;
    engine.Start({"?"});
    const Ending ending = engine.Finish();
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.out,
              "Hello, World\n\nUsage: dicebot -CmdPipeName=-cp/K,-StatePipeName=-sp/K\n");
}

// The name ".." passes the argument checks, so the failure comes from the open itself. The output
// ends with the state pipe's line because that pipe is opened before the command pipe is
// announced.
TEST(Dicebot, ABadPipeNameFailsTheOpen) {
    Engine engine;
    engine.Start({"-cp", "cmd", "-sp", ".."});
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "OpenPipe for read FAIL")) << ending.err;
    EXPECT_EQ(ending.out, "Hello, World\n\nPIPE:../8192\n");
}

TEST(Dicebot, ASilentEngineEndsThePlayerWithReadTimeout) {
    Engine engine;
    engine.StartMatch("quietcmd", "quietstate");
    // Nothing is sent after the start, so the player has to end through its own timeout while
    // Finish waits for it.
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "PipeIO:read timeout")) << ending.err;
    EXPECT_EQ(ending.out.find("Goodbye"), std::string::npos);
}

TEST(Dicebot, AnEngineThatDiesMidMessageEndsThePlayerWithReadTimeout) {
    Engine engine;
    engine.StartMatch("deadcmd", "deadstate");
    const std::string message = Message(4);
    // The first third of the text leaves the message incomplete. Closing the pipe after it must
    // give the same error as silence does, not a parse error or a normal end.
    engine.Send(message.substr(0, message.size() / 3));
    engine.CloseState();
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "PipeIO:read timeout")) << ending.err;
}

TEST(Dicebot, AColourTokenOf12IsLeftAsItWasAnd7Fails) {
    Engine engine;
    engine.StartMatch("colcmd", "colstate");
    // One message object serves both turns, so the second differs from the first in the turn and
    // the colour token alone.
    StateMessage message;
    message.turn = 1;
    message.colorOfPuck5 = "12";
    engine.Send(message.Text());
    // A move for turn 1 proves that token 12 was read without stopping the player; without it, the
    // later abort could not be put down to token 7.
    const auto move = engine.ReadMove();
    ASSERT_TRUE(move) << "the player did not accept colour token 12";
    message.turn = 2;
    message.colorOfPuck5 = "7";
    engine.Send(message.Text());
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "color?")) << ending.err;
    // The player must fail before it answers turn 2, so no second move may be left in the command
    // pipe.
    EXPECT_TRUE(engine.CommandPipeStaysQuiet());
}

TEST(Dicebot, AMalformedCountEndsThePlayer) {
    Engine engine;
    engine.StartMatch("countcmd", "countstate");
    StateMessage message;
    // 3 is a readable number, yet the player refuses it as the bumper count and stops on its first
    // message.
    message.bumpersCount = "3";
    engine.Send(message.Text());
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "NumBumpersSent?")) << ending.err;
}

TEST(Dicebot, ABreakWhileAMessageIsAwaitedEndsThePlayerAtTheNextLine) {
    Engine engine;
    engine.StartMatch("brkcmd", "brkstate");
    engine.Send(Message(0));
    // Reading the move first shows that turn 0 is finished, so the wait looked for below belongs
    // to the next message.
    ASSERT_TRUE(engine.ReadMove());
    // The player is now waiting for the next message: the break arrives during that wait
    // and is seen when the second line of the message is to be read. The player is held
    // meanwhile, so that its 0.2 s wait cannot run out before the message is there.
    ASSERT_TRUE(engine.AwaitPlayerWaiting()) << "the player does not wait for a message";
    engine.Hold();
    // The break is raised before the message is sent, so it is already there when the released
    // player reads the first line.
    engine.Interrupt();
    engine.Send(Message(1));
    engine.Release();
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "ReadPipeLine: TstBreak true 0NxtLine?")) << ending.err;
}

TEST(Dicebot, CarriesItsVersionText) {
    // Reads the program file itself and starts no player. Binary mode keeps the bytes unchanged.
    std::ifstream binary(buildpaths::BinDir() + "/dicebot", std::ios::binary);
    std::stringstream content;
    content << binary.rdbuf();
    // The appended NUL is part of the search, since std::string compares by size. The text must
    // therefore end right there in the program, and a longer version text would not match.
    EXPECT_NE(content.str().find(std::string("$VER: Dicebot 0.0 (31.10.2010) C") + '\0'),
              std::string::npos);
}

} // namespace
