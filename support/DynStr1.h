#pragma once
// Editing, comparing and searching dynamic strings within the capacity they have: text
// that does not fit is cut. Operations that write need a created string (one without a
// buffer is left as it is). Names with a "0" take a fixed text in place of one string.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>

namespace DynStr1 {

// Every a..z becomes A..Z; every A..Z becomes a..z.
void dStrCap(DynStr& d);
void dStrLower(DynStr& d);
// Empties the text; the capacity stays.
void dStrClr(DynStr& d);

// Appends as much of the source as there is room for.
void dStrCat(const DynStr& source, DynStr& destination);
void dStr0Cat(std::span<const char> text, DynStr& d);
// Puts the source in front; of the combined text the first `capacity` characters stay.
void dStrPre(const DynStr& source, DynStr& destination);
void dStr0Pre(std::span<const char> text, DynStr& d);

// -1, 0 or 1 on unsigned codes; a text orders after its own prefixes.
int32_t dStrCmp(const DynStr& a, const DynStr& b);
// Compares the fixed text with d (text first).
int32_t dStr0Cmp(std::span<const char> text, const DynStr& d);

// Position of the first occurrence of the pattern in s at or after start, or -1. A
// negative start counts as 0; an empty pattern is found at start when start < length.
int32_t dStrPos(const DynStr& s, const DynStr& pattern, int32_t start);
// The fixed text searched for in s.
int32_t dStr0Pos(const DynStr& s, std::span<const char> text, int32_t start);
// d searched for in the fixed text.
int32_t dStrPos0(std::span<const char> text, const DynStr& d, int32_t start);

// The characters from..to (inclusive) of the source into the destination: a negative
// from counts as 0, to is clamped to the last character, the count is cut at the
// destination's capacity; empty when from is past the end, to < 0 or to < from.
void dStrSeg(const DynStr& source, int32_t from, int32_t to, DynStr& destination);

} // namespace DynStr1
