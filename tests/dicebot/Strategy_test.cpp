// The dice player's table of random moves: how the factors are drawn, how each move is
// built from them, and which turns the table answers.

#include "dicebot/Dicebot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

using namespace Dicebot;

// Starts the strategy from a fixed clock reading and a fresh standard-library sequence,
// with an empty table.
void Reset(uint32_t seconds, uint32_t micros) {
    // The table, the accelerations and the sled turn are globals that outlive a test, so each is
    // cleared here, or the values of an earlier seed would pass as results of this one.
    // SeedStrategy comes last because it already draws the first two periods.
    std::srand(1);
    RandomMoves = {};
    Bump1Accel = {};
    Bump2Accel = {};
    SledTurn = 0.0f;
    SeedStrategy(seconds, micros);
}

// Runs without Reset, so the range has to hold from wherever earlier tests left the random
// sequence. With 20000 draws over 100 possible values, each comes up about 200 times if they are
// equally likely.
TEST(Random1, GivesHundredthsFromMinusHalfToJustBelowHalf) {
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const float r = Random1();
        // Rounds to the nearest whole number, because a plain cast would cut a product that falls
        // just under it down to the next lower one.
        const int hundredths = static_cast<int>(std::lround(r * 100.0f));
        ASSERT_GE(hundredths, -50);
        ASSERT_LE(hundredths, 49);
        // Both operands are whole numbers that a float holds exactly, so the division gives the
        // float nearest to the hundredth, and the draw must be that very value.
        ASSERT_EQ(r, static_cast<float>(hundredths) / 100.0f);
        seen.insert(hundredths);
    }
    EXPECT_EQ(seen.size(), 100u); // Every value of the range comes up.
}

TEST(SeedStrategy, DrawsPeriodsInTheirRanges) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        // The second argument grows to 199 * 7919 = 1575881. From seed 127 on it is more than the
        // 999999 microseconds of a real clock reading, and the ranges must hold there too.
        Reset(seed, seed * 7919u);
        EXPECT_GE(Factor1Time, 73);
        EXPECT_LE(Factor1Time, 77);
        EXPECT_GE(Factor2Time, 95);
        EXPECT_LE(Factor2Time, 105);
    }
}

// Steps through the turns and checks each against the period in force before it.
TEST(CalcGameMove, RedrawsEachFactorExactlyAtMultiplesOfThePeriodInForce) {
    for (const uint32_t seed : {0u, 1u, 1700000000u, 0xFFFFFFFFu}) {
        Reset(seed, 123456u);
        int redraws1 = 0;
        int redraws2 = 0;
        // The turns must run upwards from 0. A factor is kept from call to call until its next
        // redraw, and turn 0, a multiple of every period, is what draws both for the first time.
        for (int32_t turn = 0; turn <= LastDrawnTurn; ++turn) {
            // Copied before the call, since a redraw also replaces the period. If 75 is in force
            // at turn 75 and the redraw gives 73, the next redraw comes at turn 146, the next
            // multiple of 73, and not 73 turns later at 148.
            const int32_t period1 = Factor1Time;
            const int32_t period2 = Factor2Time;
            const Vector before1 = Bump1Accel;
            const Vector before2 = Bump2Accel;
            const float beforeTurn = SledTurn;
            CalcGameMove(turn);
            if (turn % period1 == 0) {
                ++redraws1;
                EXPECT_GE(Factor1Time, 73);
                EXPECT_LE(Factor1Time, 77);
                // The bounds are those of 1 plus a Random1 value, 1 - 0.5 and 1 + 0.49, under
                // either sign. The 1e-6 leaves room for rounding in float.
                EXPECT_GE(std::fabs(Factor1), 0.5f);
                EXPECT_LE(std::fabs(Factor1), 1.49f + 1e-6f);
                EXPECT_EQ(Bump1Accel.x, Factor1);
                EXPECT_EQ(Bump1Accel.y, Factor1 * 0.5f);
                // The product is formed in double and narrowed once. A product of two floats could
                // differ in the last bit, which an exact comparison would report.
                EXPECT_EQ(SledTurn, static_cast<float>(static_cast<double>(Factor1) * 0.1963495));
            } else {
                EXPECT_EQ(Factor1Time, period1) << "turn " << turn;
                EXPECT_EQ(Bump1Accel.x, before1.x) << "turn " << turn;
                EXPECT_EQ(Bump1Accel.y, before1.y) << "turn " << turn;
                EXPECT_EQ(SledTurn, beforeTurn) << "turn " << turn;
            }
            // The second factor follows its own period, so a turn may redraw both factors, one or
            // neither.
            if (turn % period2 == 0) {
                ++redraws2;
                EXPECT_GE(Factor2Time, 95);
                EXPECT_LE(Factor2Time, 105);
                EXPECT_GE(std::fabs(Factor2), 0.5f);
                EXPECT_LE(std::fabs(Factor2), 1.49f + 1e-6f);
                EXPECT_EQ(Bump2Accel.x, static_cast<float>(static_cast<double>(Factor2) * 0.4));
                EXPECT_EQ(Bump2Accel.y, Factor2);
            } else {
                EXPECT_EQ(Factor2Time, period2) << "turn " << turn;
                EXPECT_EQ(Bump2Accel.x, before2.x) << "turn " << turn;
                EXPECT_EQ(Bump2Accel.y, before2.y) << "turn " << turn;
            }
        }
        // No gap between redraws is longer than the longest period.
        EXPECT_GE(redraws1, 1 + LastDrawnTurn / 77);
        // Over 900 turns this asks for at least 1 + 900 / 105 = 9 redraws, the 1 being the draw at
        // turn 0.
        EXPECT_GE(redraws2, 1 + LastDrawnTurn / 105);
    }
}

TEST(CalcGameMove, SignsOfBothFactorsVary) {
    // A flag is set and never cleared, so one factor of each sign anywhere in the 20 runs is
    // enough.
    bool positive1 = false, negative1 = false, positive2 = false, negative2 = false;
    for (uint32_t seed = 0; seed < 20; ++seed) {
        Reset(seed, 0);
        for (int32_t turn = 0; turn <= LastDrawnTurn; ++turn) {
            CalcGameMove(turn);
            (Factor1 > 0 ? positive1 : negative1) = true;
            (Factor2 > 0 ? positive2 : negative2) = true;
        }
    }
    EXPECT_TRUE(positive1 && negative1 && positive2 && negative2);
}

TEST(PreCalcRandomMoves, FillsTurnsUpTo900AndLeavesTheRestZero) {
    Reset(1700000000u, 654321u);
    PreCalcRandomMoves();
    const Move& first = RandomMoves[0];
    // The ratios checked below also hold for a move of zeros, so the first move is shown to be
    // filled before they are relied on.
    EXPECT_NE(first.Bump1Accel.x, 0.0f);
    EXPECT_NE(first.Bump1Accel.y, 0.0f);
    EXPECT_NE(first.Bump2Accel.x, 0.0f);
    EXPECT_NE(first.Bump2Accel.y, 0.0f);
    EXPECT_NE(first.SledTurn, 0.0f);
    for (int32_t turn = 0; turn <= LastDrawnTurn; ++turn) {
        const Move& move = RandomMoves[static_cast<size_t>(turn)];
        EXPECT_EQ(move.Bump1Accel.y, move.Bump1Accel.x * 0.5f) << "turn " << turn;
        EXPECT_EQ(move.Bump2Accel.x,
                  static_cast<float>(static_cast<double>(move.Bump2Accel.y) * 0.4))
            << "turn " << turn;
        EXPECT_EQ(move.SledTurn,
                  static_cast<float>(static_cast<double>(move.Bump1Accel.x) * 0.1963495))
            << "turn " << turn;
        EXPECT_EQ(std::signbit(move.SledTurn), std::signbit(move.Bump1Accel.x));
    }
    for (int32_t turn = LastDrawnTurn + 1; turn <= LastTableTurn; ++turn) {
        const Move& move = RandomMoves[static_cast<size_t>(turn)];
        EXPECT_EQ(move.Bump1Accel.x, 0.0f);
        EXPECT_EQ(move.Bump1Accel.y, 0.0f);
        EXPECT_EQ(move.Bump2Accel.x, 0.0f);
        EXPECT_EQ(move.Bump2Accel.y, 0.0f);
        EXPECT_EQ(move.SledTurn, 0.0f);
    }
}

// Compares number by number, the zero tail included. Minus zero counts as equal to zero, and a NaN
// would make any two tables differ.
bool SameTable(const std::array<Move, LastTableTurn + 1>& a,
               const std::array<Move, LastTableTurn + 1>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Bump1Accel.x != b[i].Bump1Accel.x || a[i].Bump1Accel.y != b[i].Bump1Accel.y ||
            a[i].Bump2Accel.x != b[i].Bump2Accel.x || a[i].Bump2Accel.y != b[i].Bump2Accel.y ||
            a[i].SledTurn != b[i].SledTurn) {
            return false;
        }
    }
    return true;
}

TEST(PreCalcRandomMoves, SameClockReadingGivesSameTableOtherReadingAnother) {
    Reset(1700000000u, 42u);
    PreCalcRandomMoves();
    // A copy, because the next run overwrites RandomMoves. A reference would compare the table
    // with itself.
    const auto first = RandomMoves;
    Reset(1700000000u, 42u);
    PreCalcRandomMoves();
    EXPECT_TRUE(SameTable(first, RandomMoves));
    // Only the microseconds change, and by one, so they must take part in the seed.
    Reset(1700000000u, 43u);
    PreCalcRandomMoves();
    EXPECT_FALSE(SameTable(first, RandomMoves));
}

TEST(MoveForTurn, AnswersOutsideTheTableWithTheAllZeroMove) {
    Reset(5u, 6u);
    PreCalcRandomMoves();
    const Move last = MoveForTurn(LastDrawnTurn);
    EXPECT_EQ(last.Bump1Accel.x, RandomMoves[LastDrawnTurn].Bump1Accel.x);
    EXPECT_EQ(last.Bump2Accel.y, RandomMoves[LastDrawnTurn].Bump2Accel.y);
    EXPECT_NE(MoveForTurn(0).Bump1Accel.x, 0.0f);
    // INT32_MIN has no positive counterpart in 32 bits and INT32_MAX plus one overflows, so the
    // range check must do no such arithmetic on the turn.
    for (const int32_t turn : {-2, -1000, INT32_MIN, 1001, 5000, INT32_MAX}) {
        const Move move = MoveForTurn(turn);
        EXPECT_EQ(move.Bump1Accel.x, 0.0f) << turn;
        EXPECT_EQ(move.Bump1Accel.y, 0.0f) << turn;
        EXPECT_EQ(move.Bump2Accel.x, 0.0f) << turn;
        EXPECT_EQ(move.Bump2Accel.y, 0.0f) << turn;
        EXPECT_EQ(move.SledTurn, 0.0f) << turn;
    }
}

TEST(AcceptArgs, TakesNamesOfUpTo32Characters) {
    const std::string name32(32, 'c');
    AcceptArgs(name32.c_str(), "state");
    EXPECT_STREQ(CmdPipeName, name32.c_str());
    EXPECT_STREQ(StatePipeName, "state");
}

struct NameCase {
    const char* cmd;
    const char* state;
    const char* message;
};

// The test library prints the parameter through this. A missing name is a null pointer, which must
// not reach strlen, so it is shown as length 0.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << (c.cmd ? std::strlen(c.cmd) : 0) << " and " << (c.state ? std::strlen(c.state) : 0)
         << " characters, " << c.message;
}

class AcceptArgsFails : public testing::TestWithParam<NameCase> {};

TEST_P(AcceptArgsFails, WithItsMessage) {
    const NameCase& c = GetParam();
    // The call runs in a child process, so the abort ends only that one. The pattern ties the
    // message to the start of the error output.
    EXPECT_EXIT(AcceptArgs(c.cmd, c.state), testing::KilledBySignal(SIGABRT),
                std::string("^").append(c.message).append("\n"));
}

// The cases below keep only the pointer from c_str(), so the string has to live until the tests
// have run.
const std::string name33(33, 'n');
// In the last case both names are missing and the command pipe's message is expected, which fixes
// the order of the checks.
INSTANTIATE_TEST_SUITE_P(Names, AcceptArgsFails,
                         testing::Values(NameCase{nullptr, "state", "CmdPipeName missing"},
                                         NameCase{name33.c_str(), "state", "CmdPipeName too long"},
                                         NameCase{"cmd", nullptr, "StatePipeName missing"},
                                         NameCase{"cmd", name33.c_str(), "StatePipeName too long"},
                                         NameCase{nullptr, nullptr, "CmdPipeName missing"}));

TEST(VersionText, IsThePlayersVersionString) {
    EXPECT_STREQ(VersionText, "$VER: Dicebot 0.0 (31.10.2010) C");
}

} // namespace
