#pragma once
// Editing, comparing and searching fixed texts (see Str0.h for what a fixed text is).
// Results that do not fit are cut; positions count from 0; comparisons give -1, 0 or 1
// on unsigned character codes; the case operations know only a..z and A..Z.

#include <cstdint>
#include <span>

namespace Str1 {

// The text becomes the one character (empty for NUL).
void ChrAsg(char c, std::span<char> text);
// Appends the character if it fits.
void ChrCat(char c, std::span<char> text);
// Position of the character at or after start, or -1.
int32_t ChrPos(std::span<const char> text, char c, int32_t start);
// Puts the character in front; the last character is lost when the array is full.
void ChrPre(char c, std::span<char> text);

// Every a..z becomes A..Z; every A..Z becomes a..z.
void StrCap(std::span<char> text);
void StrLower(std::span<char> text);

// Appends as much of the source as fits.
void StrCat(std::span<const char> source, std::span<char> destination);
// Makes the text empty.
void StrClr(std::span<char> text);
// -1, 0 or 1; a text orders after its own prefixes.
int32_t StrCmp(std::span<const char> a, std::span<const char> b);
// Removes trailing blanks.
void StrCut(std::span<char> text);
// All places of the array hold the character (no terminator).
void StrFill(char c, std::span<char> text);
// The places from the text's end to the array's end hold the character (no terminator).
void StrPad(char c, std::span<char> text);
// Position of the first occurrence of the pattern at or after start, or -1. A negative
// start counts as 0; an empty pattern is found at start when start is inside the text.
int32_t StrPos(std::span<const char> text, std::span<const char> pattern, int32_t start);
// Puts the source in front; of the combined text the first N characters are kept.
void StrPre(std::span<const char> source, std::span<char> destination);
// The characters from..to (inclusive) of the source, clamped to the source and cut at
// the destination's size; empty when from is past the end, to < 0 or to < from.
void StrSeg(std::span<const char> source, int32_t from, int32_t to, std::span<char> destination);

} // namespace Str1
