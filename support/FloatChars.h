#pragma once
// Reals to and from text without the C++ library's conversions of floating-point numbers,
// which the library of the WebAssembly build does not have; both builds use these, so
// they read and write the same texts. Each gives exactly what its std counterpart gives.
//
// FromChars reads through fast_float and then refuses what std::from_chars (with
// chars_format::general) refuses as out of range and fast_float takes: a number beyond the
// largest real (fast_float gives infinity) and one whose digits are not all 0 but that lies
// below half the smallest real (fast_float gives 0). As with std::from_chars, a leading plus
// sign and hexadecimal digits are not taken, the words "inf", "infinity" and "nan" are,
// and the value is set only when the number converts.

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace FloatChars {

namespace Detail {

inline bool IsDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

// Whether a digit from 1 to 9 stands before the exponent of the number in [first, last).
inline bool HasNonZeroDigit(const char* first, const char* last) {
    for (; first != last && *first != 'e' && *first != 'E'; ++first) {
        if (*first >= '1' && *first <= '9') return true;
    }
    return false;
}

template <typename Real>
[[gnu::always_inline]] inline std::from_chars_result FromChars(const char* first, const char* last,
                                                               Real& value) {
    Real result; // Set by a conversion that succeeds, read only then.
    const fast_float::from_chars_result converted =
        fast_float::from_chars(first, last, result, fast_float::chars_format::general);
    if (converted.ec != std::errc()) return {converted.ptr, converted.ec};
    // The number has at least one character here. Infinity from digits (not from the word)
    // and 0 from digits that are not all 0 are out of range.
    const bool outOfRange =
        result == 0 ? HasNonZeroDigit(first, converted.ptr)
                    : std::isinf(result) && IsDigitOrPoint(first[*first == '-' ? 1 : 0]);
    if (outOfRange) return {converted.ptr, std::errc::result_out_of_range};
    value = result;
    return {converted.ptr, std::errc()};
}

} // namespace Detail

// std::from_chars(first, last, value, std::chars_format::general) for a float or a double.
[[gnu::always_inline]] inline std::from_chars_result FromChars(const char* first, const char* last,
                                                               float& value) {
    return Detail::FromChars(first, last, value);
}
[[gnu::always_inline]] inline std::from_chars_result FromChars(const char* first, const char* last,
                                                               double& value) {
    return Detail::FromChars(first, last, value);
}

// The most decimals ToCharsFixed writes.
inline constexpr int MaxDecimals = 9;

// std::to_chars(first, last, double(value), std::chars_format::fixed, decimals) for a float
// and 0 to MaxDecimals decimals, which is the text of printf's "%.*f": correctly rounded,
// ties to even, a minus sign for every negative value (also one that rounds to 0), "inf"
// and "nan" as printf writes them. A text that does not fit leaves {last,
// errc::value_too_large}.
std::to_chars_result ToCharsFixed(char* first, char* last, float value, int decimals);

} // namespace FloatChars
