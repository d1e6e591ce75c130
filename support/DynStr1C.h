#pragma once
// Single characters and dynamic strings, within the capacity. A NUL character counts as
// no character: it makes an assigned string empty and is never appended or put in front.

#include "support/DynStr0.h"

#include <cstdint>

namespace DynStr1C {

// d := the one character (empty for NUL or capacity 0).
void dChrAsgE(char c, DynStr& d);
// Creates d holding the one character (capacity 1, or 0 for NUL).
void dChrAsgC(char c, DynStr& d);
// Appends the character if there is room.
void dChrCat(char c, DynStr& d);
// Position of the character at or after start, or -1.
int32_t dChrPos(const DynStr& d, char c, int32_t start);
// Puts the character in front; the last character is lost when d is full.
void dChrPre(char c, DynStr& d);

} // namespace DynStr1C
