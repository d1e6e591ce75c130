/*
 * Checks the conversion of numbers to text in a character span of the caller, with a minimum width
 * and, in the general call, a base, a fill character and a sign flag. A table sends each
 * conversion through one helper that offers ample room and reads back up to the NUL. Further tests
 * cover spans too short for the result, bases outside the range and the signed and unsigned
 * maximum and minimum functions.
 */
#include "support/MyConversions.h"

#include "support/Assertions.h"
#include "support/MaxMin.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs during static initialisation, before any test. The comma expression gives the call a value
// to initialise with.
[[maybe_unused]] const bool answered = (setenv("VANTOR_ANSWERS", "Ok", 1), true);

using Convert = std::function<void(std::span<char>)>;

struct Case {
    const char* what;
    Convert convert;
    const char* expected;
};

// Converts into a generous array pre-filled with marks and returns the text up to the NUL.
std::string Converted(const Convert& convert) {
    // The longest expected text has 33 characters, a minus and 32 binary digits, so the NUL always
    // has room. The marks make a missing one noticeable.
    char text[64];
    std::memset(text, '#', sizeof text);
    convert(text);
    const void* nul = std::memchr(text, '\0', sizeof text);
    EXPECT_NE(nul, nullptr) << "a NUL follows when there is room";
    return nul != nullptr
               ? std::string(text, static_cast<size_t>(static_cast<const char*>(nul) - text))
               : std::string();
}

TEST(MyConversions, Table) {
    using namespace MyConversions;
    // In base 36, 35 * 36 + 10 gives the digits 35 and 10, written Z and A. The sign counts
    // towards the width and stands next to the digits, so 5 in width 4 with fill 0 becomes 00-5.
    const Case cases[] = {
        {"hex 255 w4", [](auto t) { ConvertHex(255, 4, t); }, "00FF"},
        {"cardinal 0 w0", [](auto t) { ConvertCardinal(0, 0, t); }, "0"},
        {"integer -42 w6", [](auto t) { ConvertInteger(-42, 6, t); }, "   -42"},
        {"integer min", [](auto t) { ConvertInteger(INT32_MIN, 0, t); }, "-2147483648"},
        {"integer min w14", [](auto t) { ConvertInteger(INT32_MIN, 14, t); }, "   -2147483648"},
        {"integer max", [](auto t) { ConvertInteger(INT32_MAX, 0, t); }, "2147483647"},
        {"integer -1", [](auto t) { ConvertInteger(-1, 0, t); }, "-1"},
        {"integer 0 w3", [](auto t) { ConvertInteger(0, 3, t); }, "  0"},
        {"cardinal max", [](auto t) { ConvertCardinal(UINT32_MAX, 0, t); }, "4294967295"},
        {"hex max", [](auto t) { ConvertHex(UINT32_MAX, 2, t); }, "FFFFFFFF"},
        {"octal max", [](auto t) { ConvertOctal(UINT32_MAX, 0, t); }, "37777777777"},
        {"octal 8 w5", [](auto t) { ConvertOctal(8, 5, t); }, "00010"},
        {"binary max negative", [](auto t) { ConvertNumber(UINT32_MAX, 0, 2, '.', true, t); },
         "-11111111111111111111111111111111"},
        {"base 36", [](auto t) { ConvertNumber(35 * 36 + 10, 0, 36, ' ', false, t); }, "ZA"},
        {"minus after the fill", [](auto t) { ConvertNumber(5, 4, 10, '0', true, t); }, "00-5"},
        {"width equal", [](auto t) { ConvertCardinal(123, 3, t); }, "123"},
    };
    for (const Case& c : cases) EXPECT_EQ(Converted(c.convert), c.expected) << c.what;
}

TEST(MyConversions, OutputIsCutAtTheArraySize) {
    char three[3] = {'x', 'x', 'x'};
    MyConversions::ConvertCardinal(12345, 0, three);
    // The leading digits are kept, and no NUL is written when the text fills the span.
    EXPECT_EQ(std::string(three, 3), "123");
    char four[5] = {'x', 'x', 'x', 'x', 'x'};
    // The huge width must stop at the span of four, leaving no place for the sign or the digit.
    MyConversions::ConvertInteger(-7, 4000000000u, std::span(four, 4));
    EXPECT_EQ(std::string(four, 5), "    x") << "fill cut, the last place untouched";
    char exact[5] = {'x', 'x', 'x', 'x', 'x'};
    MyConversions::ConvertHex(0xABCD, 0, exact);
    // Four digits leave one place, which takes the NUL, so the comparison spans all five
    // characters.
    EXPECT_EQ(std::string(exact, 5), std::string("ABCD\0", 5));
}

TEST(MyConversions, BaseOutsideTwoToThirtySixFails) {
    char text[8];
    for (uint32_t base : {0u, 1u, 37u}) {
        EXPECT_THROW(MyConversions::ConvertNumber(10, 0, base, ' ', false, text),
                     Assertions::AssertException)
            << base;
    }
}

TEST(MaxMin, SignedAndUnsigned) {
    // Taken as signed, 0xFFFFFFFF would be -1 and lose against 1.
    EXPECT_EQ(MaxMin::maxc(0xFFFFFFFFu, 1), 0xFFFFFFFFu);
    EXPECT_EQ(MaxMin::minc(0xFFFFFFFFu, 1), 1u);
    EXPECT_EQ(MaxMin::maxi(-1, 1), 1);
    EXPECT_EQ(MaxMin::mini(-1, 1), -1);
    EXPECT_EQ(MaxMin::maxi(INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(MaxMin::mini(INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(MaxMin::maxc(4, 4), 4u);
    EXPECT_EQ(MaxMin::mini(-4, -4), -4);
}

} // namespace
