// FloatChars against the std conversions it stands in for: the same result, end and value
// (bit for bit) for a table of edge cases and for many random texts and floats.
#include "support/FloatChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

namespace {

template <typename Real>
std::string Bits(Real value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// What a conversion gave, as one comparable text: the error, the characters taken and the
// value's bits (the value starts as 7 and stays so when nothing converts).
template <typename Real, typename Convert>
std::string Outcome(const std::string& text, Convert convert) {
    Real value = Real(7);
    const std::from_chars_result r = convert(text.data(), text.data() + text.size(), value);
    return "ec " + std::to_string(static_cast<int>(r.ec)) + " took " +
           std::to_string(r.ptr - text.data()) + " value " + Bits(value);
}

template <typename Real>
void ExpectSameReading(const std::string& text) {
    const auto reference = [](const char* first, const char* last, Real& value) {
        return std::from_chars(first, last, value, std::chars_format::general);
    };
    const auto ours = [](const char* first, const char* last, Real& value) {
        return FloatChars::FromChars(first, last, value);
    };
    ASSERT_EQ(Outcome<Real>(text, ours), Outcome<Real>(text, reference))
        << "\"" << text << "\" as " << (sizeof(Real) == 4 ? "float" : "double");
}

// Signs, words, hexadecimal, the edges of the range (fast_float alone gives infinity or 0
// where std::from_chars refuses), denormals, long digit strings, and half-read numbers.
TEST(FloatChars, ReadsAsStdFromCharsOnEdgeCases) {
    const std::string table[] = {
        "", "+", "-", "+1", "-1", "--1", "-+1", ".", "-.", ".5", "-.5", "5.", "1..2", "1,5", " 1",
        "1 ", "1e", "1e+", "1e-", "1e5", "1E5", "1e+5", "1ee2", "1.e2", ".e2", "e2", "inf", "-inf",
        "INF", "infinity", "infin", "nan", "-nan", "nan(123)", "NaN(", "0x1p3", "0x10",
        "3.4028235e38", "3.4028236e38", "3.5e38", "1e39", "-1e39", "1e308", "1e309", "1e-38",
        "1e-39", "1.4e-45", "7.1e-46", "7e-46", "-7e-46", "1e-46", "1e-320", "3e-324", "2e-324",
        "1e-400", "0e999", "0e-999", "-0", "-0.0e-999", "0.0", "000.000", "0.1", "800.0", "-0.25",
        "12.5e-1x", "1e99999999999", "1e-99999999999",
        // Long digit strings: a 1 far below the smallest real, and more digits than fit.
        std::string(30, '0') + "1e-50", "0." + std::string(50, '0') + "1", std::string(30, '9'),
        std::string(40, '9') + "e-10"};
    for (const std::string& text : table) {
        ExpectSameReading<float>(text);
        ExpectSameReading<double>(text);
    }
}

TEST(FloatChars, ReadsAsStdFromCharsOnRandomTexts) {
    std::mt19937 random(1);
    const std::string alphabet = "0123456789.eE+-00112233445566778899";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 14);
        for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        if (random() % 4 == 0) text += "e" + std::to_string(static_cast<int>(random() % 100) - 50);
        ExpectSameReading<float>(text);
        ExpectSameReading<double>(text);
    }
}

std::string Written(float value, int decimals, bool ours) {
    char text[80];
    const std::to_chars_result r =
        ours ? FloatChars::ToCharsFixed(text, text + sizeof text, value, decimals)
             : std::to_chars(text, text + sizeof text, static_cast<double>(value),
                             std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(text, r.ptr) : "error";
}

float FromBits(uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Ties (to even), negative zero and negative values that round to 0, denormals, the
// largest float, the edge of the short way (2^33), infinities and NaNs.
TEST(FloatChars, WritesAsStdToCharsOnEdgeCases) {
    const float table[] = {0.0f,
                           -0.0f,
                           0.125f,
                           0.375f,
                           2.5f,
                           3.5f,
                           -0.04f,
                           -0.05f,
                           0.05f,
                           0.15f,
                           799.95f,
                           1e-45f,
                           1e-38f,
                           3.4028235e38f,
                           8589934592.0f,
                           8589933568.0f,
                           17179869184.0f,
                           FromBits(0x7F800000u),
                           FromBits(0xFF800000u),
                           FromBits(0x7FC00000u),
                           FromBits(0xFFC00001u)};
    for (const float value : table) {
        for (int decimals = 0; decimals <= FloatChars::MaxDecimals; ++decimals)
            EXPECT_EQ(Written(value, decimals, true), Written(value, decimals, false))
                << "bits " << Bits(value) << ", " << decimals << " decimals";
    }
}

TEST(FloatChars, WritesAsStdToCharsOnRandomFloats) {
    std::mt19937 random(2);
    for (int i = 0; i < 400000; ++i) {
        uint32_t bits = static_cast<uint32_t>(random());
        // Half of them in the range of positions and times, where the short way works.
        if (i % 2 == 0) bits = (bits & 0x807FFFFFu) | ((100u + random() % 60u) << 23);
        const float value = FromBits(bits);
        const int decimals = static_cast<int>(random() % (FloatChars::MaxDecimals + 1));
        ASSERT_EQ(Written(value, decimals, true), Written(value, decimals, false))
            << "bits " << Bits(value) << ", " << decimals << " decimals";
    }
}

TEST(FloatChars, TextThatDoesNotFitIsRefused) {
    char text[4];
    const std::to_chars_result r = FloatChars::ToCharsFixed(text, text + sizeof text, 12.5f, 2);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, text + sizeof text);
    const std::to_chars_result fits = FloatChars::ToCharsFixed(text, text + sizeof text, 2.5f, 2);
    ASSERT_EQ(fits.ec, std::errc());
    EXPECT_EQ(std::string(text, fits.ptr), "2.50");
}

} // namespace
