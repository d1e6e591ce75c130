#pragma once
// Whole numbers to text in a chosen base, width and fill, written into a fixed text
// (cut at the array's size; a NUL follows when there is room).

#include <cstdint>
#include <span>

namespace MyConversions {

// Digits of `value` in `base` (2 to 36; digits above 9 are A, B, ...), at least one;
// `negative` puts a minus sign directly in front of them. When `width` is larger than
// the number of characters, fill characters come first. Another base fails an
// assertion.
void ConvertNumber(uint32_t value, uint32_t width, uint32_t base, char fill, bool negative,
                   std::span<char> text);

// Base 8, filled with "0".
void ConvertOctal(uint32_t value, uint32_t width, std::span<char> text);
// Base 16, filled with "0".
void ConvertHex(uint32_t value, uint32_t width, std::span<char> text);
// Base 10, filled with blanks.
void ConvertCardinal(uint32_t value, uint32_t width, std::span<char> text);
// Base 10, filled with blanks, a minus for negative values.
void ConvertInteger(int32_t value, uint32_t width, std::span<char> text);

} // namespace MyConversions
