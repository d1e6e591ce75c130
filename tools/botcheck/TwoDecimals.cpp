#include "tools/botcheck/TwoDecimals.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Botcheck {

namespace {

char* PutPair(char* at, uint64_t pair) {
    std::memcpy(at, &TwoDecimalsDetail::Pairs[pair], 2);
    return at + 2;
}

char* WriteWhole(char* at, uint64_t value) {
    int digits = 1;
    for (uint64_t rest = value / 10; rest > 0; rest /= 10) ++digits;
    char* const end = at + digits;
    char* from = end;
    while (value >= 100) {
        from -= 2;
        (void)PutPair(from, value % 100);
        value /= 100;
    }
    if (value >= 10) {
        (void)PutPair(from - 2, value);
    } else {
        from[-1] = static_cast<char>('0' + value);
    }
    return end;
}

} // namespace

char* WriteTwoDecimalsAnyValue(char* at, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponentBits = (bits >> 23) & 0xFFu;
    // Infinities, NaNs and values from 2^54 on (never a position or a speed) go to to_chars.
    if (exponentBits == 0xFFu || exponentBits >= 150 + 31) {
        return std::to_chars(at, at + TwoDecimalsMax, static_cast<double>(value),
                             std::chars_format::fixed, 2)
            .ptr;
    }
    // The value is mantissa * 2^exponent exactly; its hundredths are mantissa * 100 * 2^exponent.
    uint64_t mantissa = bits & 0x7FFFFFu;
    int exponent = -149;
    if (exponentBits != 0) {
        mantissa |= 0x800000u;
        exponent = static_cast<int>(exponentBits) - 150;
    }
    const uint64_t scaled = mantissa * 100;
    uint64_t hundredths = 0;
    if (exponent >= 0) {
        hundredths = scaled << exponent;
    } else if (exponent > -40) {
        // Below 2^-40 the scaled mantissa (under 2^31) is less than half a hundredth. Half a
        // hundredth exactly goes to the even one.
        const int shift = -exponent;
        hundredths = scaled >> shift;
        const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (hundredths & 1) != 0)) ++hundredths;
    }
    if ((bits >> 31) != 0) *at++ = '-';
    at = WriteWhole(at, hundredths / 100);
    *at++ = '.';
    return PutPair(at, hundredths % 100);
}

} // namespace Botcheck
