/*
 * Checks the arithmetic on times held as seconds and microseconds: Deadline adds a snapshot's
 * milliseconds to a start time or refuses, and Elapsed subtracts a start from an end.
 */
#include "viewer/Vantorscope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Vantorscope::SysTime;

TEST(Vantorscope, DeadlineIsStartPlusSnapshotTime) {
    struct Case {
        SysTime start;
        float timeMs;
        SysTime expected;
    };
    // In the last case 4294967040 us is 4294 s and 967040 us; adding 999999 us gives 1967039,
    // which carries one second: 100 + 4294 + 1 = 4395.
    const Case cases[] = {
        {{100, 0}, 0.0f, {100, 0}},
        {{100, 0}, 40.0f, {100, 40000}},
        {{100, 600000}, 1999.5f, {102, 599500}}, // 1599500 us normalised.
        {{100, 500000}, 500.0f, {101, 0}},       // Exactly 1000000 us normalised.
        // 1000 x t is a 32-bit real: 4294967040 here, the last value below 2^32.
        {{100, 999999}, 4294967.0f, {4395, 967039}},
    };
    for (const Case& c : cases) {
        SysTime d{};
        ASSERT_TRUE(Vantorscope::Deadline(c.start, c.timeMs, d)) << c.timeMs;
        EXPECT_EQ(d.seconds, c.expected.seconds) << c.timeMs;
        EXPECT_EQ(d.micros, c.expected.micros) << c.timeMs;
    }
}

TEST(Vantorscope, DeadlineRefusesTimesTheArithmeticCannotHold) {
    // 4294967.5 is the next 32-bit real after the largest time accepted above; times 1000 it
    // rounds to exactly 2^32, one step too far.
    for (const float t :
         {-0.5f, -1000.0f, 4294967.5f, 4294968.0f, 1e30f, std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        SysTime d{};
        EXPECT_FALSE(Vantorscope::Deadline({100, 0}, t, d)) << t;
    }
}

TEST(Vantorscope, ElapsedBorrowsASecond) {
    struct Case {
        SysTime start, end, expected;
    };
    // From {10, 950000} to {13, 0} the microseconds would go negative, so a second is borrowed: 12
    // - 10 = 2 and 1000000 - 950000 = 50000.
    const Case cases[] = {
        {{10, 0}, {13, 950000}, {3, 950000}},
        {{10, 900000}, {12, 950000}, {2, 50000}},
        {{10, 950000}, {13, 0}, {2, 50000}},
        {{10, 5}, {10, 5}, {0, 0}},
    };
    for (const Case& c : cases) {
        const SysTime e = Vantorscope::Elapsed(c.start, c.end);
        EXPECT_EQ(e.seconds, c.expected.seconds);
        EXPECT_EQ(e.micros, c.expected.micros);
    }
}

} // namespace
