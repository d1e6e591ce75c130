#pragma once
// The quick conversions of the state message's reals. ExactReal gives the correctly rounded
// 32-bit real of a short decimal; ReadToken reads the usual token of the message, an
// optional minus, digits and optionally a point and digits ("-0.08", "730.25", "12"),
// where it lies in the line. Both are inline: the message reader calls them for every
// number of every turn.

#include <bit>
#include <cstdint>

namespace QuickReals {

// 10^0..10^10 are exact 32-bit reals; 10^-1..10^-7 as the nearest doubles.
inline constexpr float Powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
inline constexpr double InversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};

// The correctly rounded 32-bit real of mantissa * 10^scale, for a mantissa up to 2^24 (an
// exact 32-bit real) and a scale in -10..10:
// - times 10^0..10^10, which are exact 32-bit reals too: one rounding, so exact;
// - divided by 10^1..10^7: m times the nearest double of 10^-k is within 2^-52 of the
//   quotient, while a quotient that is no 32-bit real lies at least 2^-48 (relative) away
//   from the halfway points between 32-bit reals and is never on one, so rounding the
//   product to a 32-bit real gives the correctly rounded quotient. A multiplication is
//   several times quicker than a division;
// - divided by 10^8..10^10: one exact division.
inline float ExactReal(uint64_t mantissa, int32_t scale) {
    if (scale >= 0) return static_cast<float>(mantissa) * Powers[scale];
    if (scale >= -7)
        return static_cast<float>(static_cast<double>(mantissa) * InversePowers[-scale]);
    return static_cast<float>(mantissa) / Powers[-scale];
}

// Reads the token that starts at `p` when it is the usual one: an optional minus, digits
// and optionally a point and more digits, seven digits at most, ended by a blank, a tab or
// `end`. The byte at `end` must be readable and be none of the token's characters (the
// line feed or NUL after a line): the scans stop there without a bounds check. Gives the
// byte after the token with the correctly rounded 32-bit real in `value`, or null for any
// other token, which a full reader then decides.
inline const char* ReadToken(const char* p, const char* end, float& value) {
    const uint32_t minus = *p == '-' ? 1 : 0;
    const char* at = p + minus;
    const char* const digits = at;
    uint32_t mantissa = 0;
    const auto digit = [](char c) {
        return static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
    };
    for (uint32_t d = digit(*at); d <= 9; d = digit(*++at)) mantissa = mantissa * 10 + d;
    if (at == digits) return nullptr; // no digit in front
    int32_t count = static_cast<int32_t>(at - digits);
    int32_t decimals = 0;
    if (*at == '.') {
        const char* const first = ++at;
        for (uint32_t d = digit(*at); d <= 9; d = digit(*++at)) mantissa = mantissa * 10 + d;
        decimals = static_cast<int32_t>(at - first);
        count += decimals;
    }
    // More digits could overflow the mantissa and leave the exact conversion.
    if (count > 7) return nullptr;
    if (at != end && *at != ' ' && *at != '\t') return nullptr;
    // ExactReal's conversion for a scale of 0 to -7 (for 0 the product is the mantissa).
    const auto v = static_cast<float>(static_cast<double>(mantissa) * InversePowers[decimals]);
    // The sign goes in as a bit: half of the velocities are negative, a branch on it would
    // be mispredicted every other time.
    value = std::bit_cast<float>(std::bit_cast<uint32_t>(v) ^ (minus << 31));
    return at;
}

} // namespace QuickReals
