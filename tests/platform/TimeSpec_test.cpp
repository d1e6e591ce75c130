/*
 * Pins the conversions between signed microseconds and timespec: splitting turns negative counts
 * into zero, joining drops anything below a microsecond, and splitting then joining returns the
 * same non-negative count.
 */
#include "platform/TimeSpec.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    int64_t micros;
    time_t seconds;
    long nanos;
};

void ExpectTimespec(const Case& c) {
    const timespec t = platform::TimespecFromMicros(c.micros);
    EXPECT_EQ(t.tv_sec, c.seconds) << c.micros << " us";
    EXPECT_EQ(t.tv_nsec, c.nanos) << c.micros << " us";
}

TEST(TimeSpec, MicrosSplitIntoSecondsAndNanos) {
    // The shift case needs more than 32 bits: 2^40 is 1099511627776, which leaves 627776
    // microseconds after 1099511 whole seconds, or 627776000 ns.
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 1000},
        {999999, 0, 999999000},
        {1000000, 1, 0},
        {1500001, 1, 500001000},
        {int64_t{1} << 40, 1099511, 627776000},
        {-1, 0, 0}, // A deadline already passed waits for nothing.
        {-2500000, 0, 0},
    };
    for (const Case& c : cases) ExpectTimespec(c);
}

TEST(TimeSpec, TimespecsJoinToWholeMicros) {
    const struct {
        timespec time;
        int64_t micros;
    } cases[] = {
        {{0, 0}, 0},
        {{0, 999}, 0}, // Below a microsecond is dropped, not rounded.
        {{0, 1000}, 1},
        {{2, 999999999}, 2999999},
        {{1700000000, 123456789}, 1700000000123456},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MicrosFromTimespec(c.time), c.micros)
            << c.time.tv_sec << " s " << c.time.tv_nsec << " ns";
    }
}

TEST(TimeSpec, ARoundTripKeepsTheMicros) {
    // Negative counts have no place here, since they split to zero and could not come back.
    for (int64_t micros : {int64_t{0}, int64_t{7}, int64_t{1000000}, int64_t{86400123456}}) {
        EXPECT_EQ(platform::MicrosFromTimespec(platform::TimespecFromMicros(micros)), micros);
    }
}

} // namespace
