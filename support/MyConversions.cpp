/*
 * Turns 32-bit numbers into text by collecting the digits from the right in a work array, then
 * copying fill, sign and digits from the left into the caller's span. The other converters only
 * choose base, fill and sign for ConvertNumber.
 */
#include "support/MyConversions.h"

#include "support/Assertions.h"

#include <cstddef>

namespace MyConversions {

void ConvertNumber(uint32_t value, uint32_t width, uint32_t base, char fill, bool negative,
                   std::span<char> text) {
    Assertions::Assert(base >= 2 && base <= 36, "MyConversions: base out of range");
    // Least significant digit first; room for 32 binary digits and a sign.
    char work[33];
    size_t count = 0;
    // The test comes last so that zero still yields one digit.
    do {
        const uint32_t digit = value % base;
        work[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
        value /= base;
    } while (value != 0);
    if (negative) work[count++] = '-';

    size_t out = 0;
    // The sign is already counted, so -42 in width 6 gets three fill characters.
    for (uint64_t pad = width > count ? width - count : 0; pad > 0 && out < text.size(); --pad) {
        text[out++] = fill;
    }
    // The leading characters survive a cut: -1234 into four characters gives "-123" with no NUL.
    for (size_t k = count; k > 0 && out < text.size(); --k) text[out++] = work[k - 1];
    if (out < text.size()) text[out] = '\0';
}

void ConvertOctal(uint32_t value, uint32_t width, std::span<char> text) {
    ConvertNumber(value, width, 8, '0', false, text);
}

void ConvertHex(uint32_t value, uint32_t width, std::span<char> text) {
    ConvertNumber(value, width, 16, '0', false, text);
}

void ConvertCardinal(uint32_t value, uint32_t width, std::span<char> text) {
    ConvertNumber(value, width, 10, ' ', false, text);
}

void ConvertInteger(int32_t value, uint32_t width, std::span<char> text) {
    // The magnitude as an unsigned number is exact for every value, the smallest included.
    const uint32_t magnitude =
        value < 0 ? static_cast<uint32_t>(-(static_cast<int64_t>(value))) : value;
    ConvertNumber(magnitude, width, 10, ' ', value < 0, text);
}

} // namespace MyConversions
