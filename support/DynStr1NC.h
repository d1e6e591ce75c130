#pragma once
// Case-insensitive comparison and search of dynamic strings: a..z and A..Z compare equal
// (letters order as their capitals), other codes as they are. Fixed texts are read in
// place, without a copy.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>

namespace DynStr1NC {

int32_t dStrCmpNC(const DynStr& a, const DynStr& b);
int32_t dStr0CmpNC(std::span<const char> text, const DynStr& d);
int32_t dStrPosNC(const DynStr& s, const DynStr& pattern, int32_t start);
int32_t dStr0PosNC(const DynStr& s, std::span<const char> text, int32_t start);
int32_t dStrPos0NC(std::span<const char> text, const DynStr& d, int32_t start);

} // namespace DynStr1NC
