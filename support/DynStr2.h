#pragma once
// Filling, padding and cutting dynamic strings within their capacity.

#include "support/DynStr0.h"

namespace DynStr2 {

// All capacity places hold the character; length := capacity.
void dStrFill(char c, DynStr& d);
// The places from the length to the end of the capacity hold the character;
// length := capacity.
void dStrPad(char c, DynStr& d);
// Removes trailing blanks.
void dStrCut(DynStr& d);

} // namespace DynStr2
