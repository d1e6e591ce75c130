#pragma once
// Reading dicebot's move lines and checking the properties of its table of random moves
// from the moves it sent, shared by the program tests.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace dicebot_test {

constexpr const char* ZeroMove = "  0.00   0.00   0.00   0.00   0.00";

// The five numbers of a move line, after checking its layout: each number right-aligned in
// six characters with two decimals, one blank between numbers.
inline std::array<double, 5> ParseMove(const std::string& line) {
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

// True when `later` is the first multiple after `earlier` of a period in [low, high],
// allowing up to two redraws in between that happened to draw the same value again.
inline bool NextRedrawTurn(int earlier, int later, int low, int high, int depth = 0) {
    for (int period = low; period <= high; ++period) {
        const int next = (earlier / period + 1) * period;
        if (next == later) return true;
        if (depth < 2 && next < later && NextRedrawTurn(next, later, low, high, depth + 1)) {
            return true;
        }
    }
    return false;
}

// Checks the moves of turns 0 to 900 (turn -> move line; turns may be missing, but not
// turn 0): values in range, the fixed ratios, and changes only where a factor is redrawn.
inline void CheckDrawnMoves(const std::map<int, std::string>& moves) {
    ASSERT_TRUE(moves.count(0));
    for (const double value : ParseMove(moves.at(0))) EXPECT_NE(value, 0.0) << moves.at(0);

    for (const auto& [turn, line] : moves) {
        if (turn < 0 || turn > 900) continue;
        const auto v = ParseMove(line);
        // Two printed decimals: each value is within half a hundredth of the exact one.
        EXPECT_GE(std::fabs(v[0]), 0.50) << turn;
        EXPECT_LE(std::fabs(v[0]), 1.49) << turn;
        EXPECT_GE(std::fabs(v[3]), 0.50) << turn;
        EXPECT_LE(std::fabs(v[3]), 1.49) << turn;
        EXPECT_NEAR(v[1], v[0] * 0.5, 0.0051) << line;
        EXPECT_NEAR(v[2], v[3] * 0.4, 0.0071) << line;
        EXPECT_NEAR(v[4], v[0] * 0.1963495, 0.0061) << line;
        EXPECT_EQ(std::signbit(v[4]), std::signbit(v[0])) << line;
    }

    const struct {
        size_t field; // The number of the move that carries the factor.
        int low, high;
    } factors[] = {{0, 73, 77}, {3, 95, 105}};
    for (const auto& factor : factors) {
        int lastChange = 0;
        int changes = 0;
        std::array<double, 5> before = ParseMove(moves.at(0));
        for (const auto& [turn, line] : moves) {
            if (turn <= 0 || turn > 900) continue;
            const auto now = ParseMove(line);
            if (now[factor.field] == before[factor.field]) {
                // The values scaled from an unchanged factor stay as they were. (Two nearby
                // factors can print the same scaled values, so only this way holds.)
                if (factor.field == 0) {
                    EXPECT_EQ(now[1], before[1]) << turn;
                    EXPECT_EQ(now[4], before[4]) << turn;
                } else {
                    EXPECT_EQ(now[2], before[2]) << turn;
                }
            } else {
                EXPECT_TRUE(NextRedrawTurn(lastChange, turn, factor.low, factor.high))
                    << "field " << factor.field << " changed at turn " << turn << " after "
                    << lastChange;
                lastChange = turn;
                ++changes;
            }
            before = now;
        }
        // At least one redraw per longest period; all but a rare few change the value.
        EXPECT_GE(changes, 900 / factor.high - 3) << "field " << factor.field;
    }
}

} // namespace dicebot_test
