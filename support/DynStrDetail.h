#pragma once
// Shared internals of the dynamic-string modules: the edits work on views, so the same
// code serves dynamic and fixed sources and a source may alias the destination.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace DynStrDetail {

// The text of a fixed text.
std::string_view Fixed(std::span<const char> text);

// Sets the length and writes the NUL after it (the string must have a buffer).
void SetLength(DynStr& d, uint32_t length);

// The edits, within the destination's capacity; nothing happens without a buffer.
void AsgView(DynStr& d, std::string_view source);
void CatView(DynStr& d, std::string_view source);
void PreView(DynStr& d, std::string_view source);
// The clamped segment from..to (inclusive) of `source`, as a view of it.
std::string_view Segment(std::string_view source, int32_t from, int32_t to);

// Comparison (-1, 0, 1 on unsigned codes; a prefix orders first) and search (see
// DynStr1::dStrPos), optionally folding a..z onto A..Z.
int32_t Compare(std::string_view a, std::string_view b, bool foldCase);
int32_t Position(std::string_view s, std::string_view pattern, int32_t start, bool foldCase);

} // namespace DynStrDetail
