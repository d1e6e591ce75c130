// The real dicebot program driven through its pipes by a small test engine: its console
// output, its argument checks, a whole match of 1001 turns with the table's properties
// seen in the moves it sends, and the ways a match can end.

#include "tests/dicebot/Engine.h"
#include "tests/dicebot/StateMessage.h"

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
using dicebot_test::Report;
using dicebot_test::StateMessage;

constexpr const char* ZeroMove = "  0.00   0.00   0.00   0.00   0.00";

std::string Message(int turn, int trailPoints = 3) {
    StateMessage message;
    message.turn = turn;
    message.trailPoints = trailPoints;
    return message.Text();
}

// The five numbers of a move line, after checking its layout: each number right-aligned in
// six characters with two decimals, one blank between numbers.
std::array<double, 5> ParseMove(const std::string& line) {
    std::array<double, 5> values{};
    EXPECT_EQ(line.size(), 34u) << '"' << line << '"';
    if (line.size() != 34) return values;
    for (size_t i = 0; i < 5; ++i) {
        const std::string field = line.substr(7 * i, 6);
        if (i < 4) {
            EXPECT_EQ(line[7 * i + 6], ' ') << line;
        }
        values[i] = std::stod(field);
        char again[16];
        std::snprintf(again, sizeof again, "%6.2f", values[i]);
        EXPECT_EQ(field, again) << line;
    }
    return values;
}

bool AbortedWith(const Ending& ending, const char* message) {
    return ending.exited && ending.signal == SIGABRT &&
           ending.err.rfind(std::string(message) + "\n", 0) == 0;
}

// Plays turns 0 to 1000 and a few turns outside the table, then ends the match.
class WholeMatch : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        Engine engine;
        engine.StartMatch("matchcmd", "MatchState");
        for (int turn = 0; turn <= 1000; ++turn) {
            // Full trails on some turns: those lines are longer than 1000 characters.
            engine.Send(Message(turn, turn % 100 == 0 ? 175 : 3));
            const auto move = engine.ReadMove();
            ASSERT_TRUE(move) << "no move for turn " << turn;
            moves.push_back(*move);
        }
        for (const int turn : {1001, 5000, 2147483647, -2, -2147483647}) {
            engine.Send(Message(turn));
            const auto move = engine.ReadMove();
            ASSERT_TRUE(move) << "no move for turn " << turn;
            outside[turn] = *move;
        }
        engine.Send(Message(-1));
        quietAfterEnd = engine.CommandPipeStaysQuiet();
        ending = engine.Finish();
    }

    static inline std::vector<std::string> moves;
    static inline std::map<int, std::string> outside;
    static inline bool quietAfterEnd = false;
    static inline Ending ending;
};

TEST_F(WholeMatch, EndsNormallyWithItsConsoleLines) {
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.out, "Hello, World\n\nPIPE:MATCHSTATE/8192\nPIPE:MATCHCMD\nGoodbye, World\n");
    EXPECT_EQ(ending.err, "");
    EXPECT_TRUE(quietAfterEnd) << "a move was sent for turn -1";
}

TEST_F(WholeMatch, TurnZeroAlreadyMoves) {
    ASSERT_EQ(moves.size(), 1001u);
    for (const double value : ParseMove(moves[0])) EXPECT_NE(value, 0.0) << moves[0];
}

TEST_F(WholeMatch, EveryMoveKeepsTheRatiosOfItsFactors) {
    ASSERT_EQ(moves.size(), 1001u);
    for (size_t turn = 0; turn <= 900; ++turn) {
        const auto v = ParseMove(moves[turn]);
        // Two printed decimals: each value is within half a hundredth of the exact one.
        EXPECT_GE(std::fabs(v[0]), 0.50) << turn;
        EXPECT_LE(std::fabs(v[0]), 1.49) << turn;
        EXPECT_GE(std::fabs(v[3]), 0.50) << turn;
        EXPECT_LE(std::fabs(v[3]), 1.49) << turn;
        EXPECT_NEAR(v[1], v[0] * 0.5, 0.0051) << moves[turn];
        EXPECT_NEAR(v[2], v[3] * 0.4, 0.0071) << moves[turn];
        EXPECT_NEAR(v[4], v[0] * 0.1963495, 0.0061) << moves[turn];
        EXPECT_EQ(std::signbit(v[4]), std::signbit(v[0])) << moves[turn];
    }
}

// True when `later` is the first multiple after `earlier` of a period in [low, high],
// allowing up to two redraws in between that happened to draw the same value again.
bool NextRedrawTurn(int earlier, int later, int low, int high, int depth = 0) {
    for (int period = low; period <= high; ++period) {
        const int next = (earlier / period + 1) * period;
        if (next == later) return true;
        if (depth < 2 && next < later && NextRedrawTurn(next, later, low, high, depth + 1)) {
            return true;
        }
    }
    return false;
}

TEST_F(WholeMatch, FactorsChangeOnlyAtMultiplesOfThePeriodInForce) {
    ASSERT_EQ(moves.size(), 1001u);
    const struct {
        size_t field; // A number of the move that carries the factor.
        int low, high;
    } factors[] = {{0, 73, 77}, {3, 95, 105}};
    for (const auto& factor : factors) {
        int lastChange = 0;
        int changes = 0;
        double value = ParseMove(moves[0])[factor.field];
        for (int turn = 1; turn <= 900; ++turn) {
            const auto v = ParseMove(moves[static_cast<size_t>(turn)]);
            if (v[factor.field] == value) continue;
            EXPECT_TRUE(NextRedrawTurn(lastChange, turn, factor.low, factor.high))
                << "field " << factor.field << " changed at turn " << turn << " after "
                << lastChange;
            lastChange = turn;
            value = v[factor.field];
            ++changes;
        }
        // At least one redraw per longest period; all but a rare few change the value.
        EXPECT_GE(changes, 900 / factor.high - 3) << "field " << factor.field;
    }
}

TEST_F(WholeMatch, TheSledTurnChangesOnlyWithTheFirstFactor) {
    ASSERT_EQ(moves.size(), 1001u);
    for (size_t turn = 1; turn <= 900; ++turn) {
        const auto before = ParseMove(moves[turn - 1]);
        const auto now = ParseMove(moves[turn]);
        // Two nearby factors can print the same scaled values, so only one way holds.
        if (before[0] == now[0]) {
            EXPECT_EQ(before[1], now[1]) << turn;
            EXPECT_EQ(before[4], now[4]) << turn;
        }
        if (before[3] == now[3]) {
            EXPECT_EQ(before[2], now[2]) << turn;
        }
    }
}

TEST_F(WholeMatch, TurnsBeyond900AndOutsideTheTableGetTheAllZeroMove) {
    ASSERT_EQ(moves.size(), 1001u);
    for (size_t turn = 901; turn <= 1000; ++turn) EXPECT_EQ(moves[turn], ZeroMove) << turn;
    ASSERT_EQ(outside.size(), 5u);
    for (const auto& [turn, move] : outside) EXPECT_EQ(move, ZeroMove) << turn;
}

TEST(Dicebot, TwoRunsDrawDifferentTables) {
    std::set<std::string> firstMoves;
    for (int run = 0; run < 3; ++run) {
        Engine engine;
        engine.StartMatch("cmd" + std::to_string(run), "state" + std::to_string(run));
        std::string moves;
        for (int turn = 0; turn < 400; turn += 7) {
            engine.Send(Message(turn));
            const auto move = engine.ReadMove();
            ASSERT_TRUE(move);
            moves += *move;
        }
        engine.Send(Message(-1));
        EXPECT_EQ(engine.Finish().status, 0);
        firstMoves.insert(moves);
    }
    // The clock seeds the signs and periods: three runs do not all draw the same table.
    EXPECT_GT(firstMoves.size(), 1u);
}

TEST(Dicebot, TakesNamesWithThePrefixInAnyCase) {
    Engine engine;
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

TEST(Dicebot, AcceptsNamesOf32Characters) {
    const std::string cmd = "c" + std::string(31, 'x');
    const std::string state = "s" + std::string(31, 'y');
    Engine engine;
    engine.StartMatch(cmd, state);
    engine.Send(Message(-1));
    const Ending ending = engine.Finish();
    EXPECT_EQ(ending.status, 0);
    EXPECT_NE(ending.out.find("Goodbye, World\n"), std::string::npos);
}

struct ArgsCase {
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const ArgsCase& c, std::ostream* out) {
    *out << c.args.size() << " items, " << c.message;
    if (!c.args.empty()) *out << ", last " << c.args.back().size() << " characters";
}

class DicebotArgs : public testing::TestWithParam<ArgsCase> {};

TEST_P(DicebotArgs, StopAfterTheGreeting) {
    Engine engine;
    engine.Start(GetParam().args);
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, GetParam().message)) << ending.err;
    EXPECT_EQ(ending.out, "Hello, World\n\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, DicebotArgs,
    testing::Values(ArgsCase{{"-cp", "cmd"}, "StatePipeName missing"},
                    ArgsCase{{"-sp", "state"}, "CmdPipeName missing"},
                    ArgsCase{{}, "CmdPipeName missing"},
                    ArgsCase{{"-cp", std::string(33, 'c'), "-sp", "state"}, "CmdPipeName too long"},
                    ArgsCase{{"-cp", "cmd", "-sp", std::string(33, 's')}, "StatePipeName too long"},
                    ArgsCase{{"-cp", "cmd", "state"}, "ReadArgs() FAIL"},
                    ArgsCase{{"-cp", "cmd", "-sp"}, "ReadArgs() FAIL"}));

TEST(Dicebot, PrintsItsTemplateOnRequest) {
    Engine engine;
    engine.Start({"?"});
    const Ending ending = engine.Finish();
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.out,
              "Hello, World\n\nUsage: dicebot -CmdPipeName=-cp/K,-StatePipeName=-sp/K\n");
}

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
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "PipeIO:read timeout")) << ending.err;
    EXPECT_EQ(ending.out.find("Goodbye"), std::string::npos);
}

TEST(Dicebot, AnEngineThatDiesMidMessageEndsThePlayerWithReadTimeout) {
    Engine engine;
    engine.StartMatch("deadcmd", "deadstate");
    const std::string message = Message(4);
    engine.Send(message.substr(0, message.size() / 3));
    engine.CloseState();
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "PipeIO:read timeout")) << ending.err;
}

TEST(Dicebot, AColourTokenOf12IsLeftAsItWasAnd7Fails) {
    Engine engine;
    engine.StartMatch("colcmd", "colstate");
    StateMessage message;
    message.turn = 1;
    message.colorOfPuck5 = "12";
    engine.Send(message.Text());
    const auto move = engine.ReadMove();
    ASSERT_TRUE(move) << "the player did not accept colour token 12";
    message.turn = 2;
    message.colorOfPuck5 = "7";
    engine.Send(message.Text());
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "color?")) << ending.err;
    EXPECT_TRUE(engine.CommandPipeStaysQuiet());
}

TEST(Dicebot, AMalformedCountEndsThePlayer) {
    Engine engine;
    engine.StartMatch("countcmd", "countstate");
    StateMessage message;
    message.bumpersCount = "3";
    engine.Send(message.Text());
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "NumBumpersSent?")) << ending.err;
}

TEST(Dicebot, ABreakWhileAMessageIsAwaitedEndsThePlayerAtTheNextLine) {
    Engine engine;
    engine.StartMatch("brkcmd", "brkstate");
    engine.Send(Message(0));
    ASSERT_TRUE(engine.ReadMove());
    // The player is now waiting for the next message: the break arrives during that wait
    // and is seen when the second line of the message is to be read.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    engine.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine.Send(Message(1));
    const Ending ending = engine.Finish();
    EXPECT_TRUE(AbortedWith(ending, "ReadPipeLine: TstBreak true 0NxtLine?")) << ending.err;
}

TEST(Dicebot, CarriesItsVersionText) {
    std::ifstream binary(std::string(VANTOR_BIN_DIR) + "/dicebot", std::ios::binary);
    std::stringstream content;
    content << binary.rdbuf();
    EXPECT_NE(content.str().find(std::string("$VER: Dicebot 0.0 (31.10.2010) C") + '\0'),
              std::string::npos);
}

} // namespace
