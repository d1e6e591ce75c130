#pragma once
// The text "%.2f" makes of a float (correctly rounded, ties to even, "-0.00" for a negative
// value that rounds to zero), made without a floating-point formatter: a state message holds
// about 1,200 such numbers, and a formatter was most of botcheck's time per turn. Values
// below 10,000 (every position and nearly every speed) take a short way without branches
// on their digits; the rest an exact one in whole numbers.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Botcheck {

// The longest text: a sign, the 39 digits of the largest float, the point and two decimals.
constexpr size_t TwoDecimalsMax = 48;

// The same for any value.
char* WriteTwoDecimalsAnyValue(char* at, float value);

namespace TwoDecimalsDetail {

static_assert(std::endian::native == std::endian::little,
              "the short way builds the text in a machine word, first character lowest");

// "00" to "99" as two characters in a 16-bit word, the first one lowest.
inline constexpr auto Pairs = [] {
    std::array<uint16_t, 100> pairs{};
    for (unsigned i = 0; i < 100; ++i)
        pairs[i] = static_cast<uint16_t>(('0' + i / 10) | (('0' + i % 10) << 8));
    return pairs;
}();

} // namespace TwoDecimalsDetail

// Writes the text of `value` at `at` and returns its end. The text has at most
// TwoDecimalsMax characters; up to TwoDecimalsMax bytes from `at` may be written, the bytes
// after the text being scratch that the caller writes over.
inline char* WriteTwoDecimals(char* at, float value) {
    using TwoDecimalsDetail::Pairs;
    // A float times 100 is exact in a double (24 and 7 significant bits), and adding 2^52 and
    // taking it away again rounds it to a whole number as the default rounding does: to the
    // nearest, half to even. Below 999,999.5 hundredths the result has at most six digits.
    constexpr double Unit = 0x1p52;
    const double scaled = std::fabs(static_cast<double>(value)) * 100.0;
    if (!(scaled < 999999.5)) return WriteTwoDecimalsAnyValue(at, value);
    const auto hundredths = static_cast<uint32_t>(static_cast<int32_t>((scaled + Unit) - Unit));
    const uint32_t whole = hundredths / 100;
    const uint32_t high = whole / 100;
    // Four digits of the whole part, the point and two decimals, first character lowest.
    uint64_t text = uint64_t{Pairs[high]} | uint64_t{Pairs[whole - high * 100]} << 16 |
                    uint64_t{'.'} << 32 | uint64_t{Pairs[hundredths - whole * 100]} << 40;
    const unsigned zeros = static_cast<unsigned>(whole < 10) + static_cast<unsigned>(whole < 100) +
                           static_cast<unsigned>(whole < 1000);
    text >>= 8 * zeros;
    *at = '-';
    at += std::signbit(value) ? 1 : 0;
    std::memcpy(at, &text, sizeof text);
    return at + 7 - zeros;
}

} // namespace Botcheck
