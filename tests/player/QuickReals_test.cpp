// The state reader's quick conversion: every token it takes must give the value the full
// reader (ParseReal) gives, to the bit, and every token it leaves must be one the full
// reader decides, so that the two together read exactly what ParseReal alone reads.

#include "player/PlayerLib.h"
#include "player/QuickReals.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Runs ReadToken over `token` as it lies in a line followed by `after` ("" for the end of
// the line, which the reader sees as the line feed behind it). Checks the outcome against
// ParseReal and returns whether the quick path took the token.
bool Check(const std::string& token, const std::string& after) {
    const std::string line = token + after + "\n";
    const char* const end = line.data() + token.size() + after.size();
    float quick = 0.0f;
    const char* stop = QuickReals::ReadToken(line.data(), end, quick);
    if (stop == nullptr) return false;
    EXPECT_EQ(stop, line.data() + token.size()) << '"' << token << '"';
    float full = 0.0f;
    EXPECT_TRUE(PlayerLib::ParseReal(token, full)) << '"' << token << '"';
    EXPECT_EQ(std::bit_cast<uint32_t>(quick), std::bit_cast<uint32_t>(full))
        << '"' << token << "\": " << quick << " instead of " << full;
    return true;
}

TEST(QuickReals, TakesTheEnginesTokensAndLeavesTheRest) {
    const struct {
        const char* token;
        bool quick;
    } cases[] = {
        {"730.25", true},     {"-0.08", true},    {"0.00", true},      {"-0.00", true},
        {"12", true},         {"3.", true},       {"1234567", true},   {"123.4567", true},
        {"9999999", true},    {"0.000001", true}, {"12345678", false}, {"1234.5678", false},
        {"0.0000001", false}, {"+5", false},      {".5", false},       {"-.5", false},
        {"-", false},         {"1e5", false},     {"1.5x", false},     {"1.2.3", false},
        {"0x10", false},      {"7\r", false},     {"", false},         {"--1", false},
    };
    for (const auto& c : cases) {
        for (const char* after : {" 1", "\t1", ""}) {
            SCOPED_TRACE(std::string("\"") + c.token + "\" then \"" + after + '"');
            EXPECT_EQ(Check(c.token, after), c.quick);
        }
    }
    // A token that runs on into something else is left whole to the full reader.
    for (const std::string& after : {std::string("x"), std::string(".5"), std::string("e2"),
                                     std::string("\r"), std::string(1, '\0')})
        EXPECT_FALSE(Check("1.25", after)) << '"' << after << '"';
}

// Random tokens of every length the quick path takes and a little beyond, with and
// without a sign.
TEST(QuickReals, RandomTokensMatchTheFullReader) {
    std::mt19937_64 random(23);
    int taken = 0;
    for (int i = 0; i < 300000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 9);
        std::string number;
        for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + random() % 10);
        const auto decimals = static_cast<size_t>(random() % (digits + 1));
        if (decimals > 0 && decimals < number.size()) number.insert(number.size() - decimals, ".");
        if (random() % 2 == 0) number.insert(0, "-");
        taken += Check(number, random() % 2 == 0 ? " 0" : "") ? 1 : 0;
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GT(taken, 100000); // Most of them are the quick path's.
}

} // namespace
