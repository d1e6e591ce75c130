/*
 * Feeds option texts to the start and speed parsers and compares the result, the value and the
 * exact wording of each message. The first two tests share one table runner, which also holds the
 * parsers to leaving the value alone on failure and the message empty on success. The last test
 * takes times already in milliseconds and checks them against the last snapshot of a match.
 */
#include "viewer/ReplayOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* text;
    bool ok;
    float value;         // When ok.
    const char* problem; // When not ok.
};

// Parse is called as parse(text, value, problem) and returns true on success, so both parsers fit
// without a common type.
template <typename Parse>
void Check(const char* what, Parse parse, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // No case expects -99, so a parser that writes the value before it refuses the text is
        // caught below.
        float value = -99.0f;
        std::string problem;
        EXPECT_EQ(parse(c.text, value, problem), c.ok) << what << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << what << " " << c.text;
            EXPECT_TRUE(problem.empty()) << what << " " << c.text;
        } else {
            EXPECT_EQ(problem, c.problem) << what << " " << c.text;
            EXPECT_EQ(value, -99.0f) << what << " " << c.text << ": changed on failure";
        }
    }
}

// The text is in seconds and the value in milliseconds: "12.5" gives 12500. "1e300" fits a double
// but not a float once scaled, so a capped 3.0e38 is expected; "1e999" overflows even a double and
// is refused.
TEST(ReplayOptions, StartIsSecondsFromZeroOn) {
    Check(
        "start", ReplayOptions::ParseStart,
        {
            {"0", true, 0.0f, ""},
            {"12.5", true, 12500.0f, ""},
            {"+3", true, 3000.0f, ""},
            {".5", true, 500.0f, ""},
            {"1e2", true, 100000.0f, ""},
            {"1e300", true, 3.0e38f, ""},
            {"-0.001", false, 0, "-Start \"-0.001\": a start before the match (0 or more seconds)"},
            {"abc", false, 0, "-Start \"abc\": not a number of seconds"},
            {"", false, 0, "-Start \"\": not a number of seconds"},
            {"12s", false, 0, "-Start \"12s\": not a number of seconds"},
            {"nan", false, 0, "-Start \"nan\": not a number of seconds"},
            {"inf", false, 0, "-Start \"inf\": not a number of seconds"},
            {"1e999", false, 0, "-Start \"1e999\": not a number of seconds"},
            {"0x10", false, 0, "-Start \"0x10\": not a number of seconds"},
            {"+-1", false, 0, "-Start \"+-1\": not a number of seconds"},
        });
}

// Both limits are included: 0.125 and 16 pass, 0.12 and 16.01 do not. A number out of range and a
// text that is no number get different messages.
TEST(ReplayOptions, SpeedIsFromAnEighthToSixteen) {
    Check("speed", ReplayOptions::ParseSpeed,
          {
              {"1", true, 1.0f, ""},
              {"0.125", true, 0.125f, ""},
              {"16", true, 16.0f, ""},
              {"3", true, 3.0f, ""},
              {"0.12", false, 0, "-Speed \"0.12\": not a speed from 0.125 to 16"},
              {"16.01", false, 0, "-Speed \"16.01\": not a speed from 0.125 to 16"},
              {"0", false, 0, "-Speed \"0\": not a speed from 0.125 to 16"},
              {"-2", false, 0, "-Speed \"-2\": not a speed from 0.125 to 16"},
              {"fast", false, 0, "-Speed \"fast\": not a number"},
              {"2x", false, 0, "-Speed \"2x\": not a number"},
          });
}

TEST(ReplayOptions, AStartAfterTheLastSnapshotIsPastTheEnd) {
    struct Case {
        const char* text;
        float startMs, lastMs;
        std::size_t lastNumber;
        // Also gives the expected result: PastTheEnd returns true when there is a problem, the
        // reverse of the parsers.
        const char* problem; // Empty: within the match.
    };
    // A start equal to the last snapshot's time is still within the match; 29961 against 29960 is
    // past it.
    const Case cases[] = {
        {"99", 99000.0f, 29960.0f, 750,
         "-Start 99: past the end of the match (last snapshot 750 at 29.96 s)"},
        {"29.96", 29960.0f, 29960.0f, 750, ""},
        {"29.961", 29961.0f, 29960.0f, 750,
         "-Start 29.961: past the end of the match (last snapshot 750 at 29.96 s)"},
        {"0", 0.0f, 0.0f, 1, ""},
        {"1e9", 1.0e12f, 40.0f, 2,
         "-Start 1e9: past the end of the match (last snapshot 2 at 0.04 s)"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(ReplayOptions::PastTheEnd(c.text, c.startMs, c.lastNumber, c.lastMs, problem),
                  *c.problem != 0)
            << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

} // namespace
