#include "support/FloatChars.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace FloatChars {

namespace {

constexpr uint64_t PowersOfTen[MaxDecimals + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
};

// Copies a finished text into [first, last).
std::to_chars_result Put(char* first, char* last, const char* text, std::size_t length) {
    if (length > static_cast<std::size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
}

} // namespace

std::to_chars_result ToCharsFixed(char* first, char* last, float value, int decimals) {
    decimals = std::clamp(decimals, 0, MaxDecimals);
    // A sign, the 39 digits of the largest float, the point and the decimals.
    char text[64];
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t exponentBits = (bits >> 23) & 0xFFu;
    // The value is mantissa * 2^exponent exactly, with a mantissa below 2^24.
    uint64_t mantissa = bits & 0x7FFFFFu;
    int exponent = -149;
    if (exponentBits != 0) {
        mantissa |= 0x800000u;
        exponent = static_cast<int>(exponentBits) - 150;
    }
    // Infinities, NaNs and values of 2^33 and more, whose scaled mantissa would not fit in 64
    // bits, are left to printf; its text is the one std::to_chars gives.
    if (exponentBits == 0xFFu || exponent > 9) {
        const int length =
            std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        return Put(first, last, text, static_cast<std::size_t>(length));
    }
    // The value in units of the last decimal: mantissa * 10^decimals * 2^exponent, below
    // 2^24 * 10^9 * 2^9 < 2^63, rounded to the nearest whole unit, half to even.
    const uint64_t scaled = mantissa * PowersOfTen[decimals];
    uint64_t units = 0;
    if (exponent >= 0) {
        units = scaled << exponent;
    } else if (exponent > -64) {
        // From a shift of 64 on, the scaled mantissa (below 2^54) is less than half a unit.
        const int shift = -exponent;
        units = scaled >> shift;
        const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0)) ++units;
    }
    // The digits from the last one back: the decimals, the point, then the whole part.
    char digits[32];
    char* at = digits + sizeof digits;
    for (int place = 0; place < decimals; ++place) {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) *--at = '.';
    do {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units > 0);
    if ((bits >> 31) != 0) *--at = '-';
    return Put(first, last, at, static_cast<std::size_t>(digits + sizeof digits - at));
}

} // namespace FloatChars
