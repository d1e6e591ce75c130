#pragma once
// Shared internals of the dynamic-string modules: the edits work on views, so the same
// code serves dynamic and fixed sources and a source may alias the destination.

#include "support/DynStr0.h"
#include "support/Str0.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace DynStrDetail {

// The small helpers are inline: token and line readers call them for every token.

// The text of a fixed text.
inline std::string_view Fixed(std::span<const char> text) {
    return Str0::StrView(text);
}

// Sets the length and writes the NUL after it (the string must have a buffer).
inline void SetLength(DynStr& d, uint32_t length) {
    d.length = length;
    d.text[length] = '\0';
}

// The edits, within the destination's capacity; nothing happens without a buffer.
inline void AsgView(DynStr& d, std::string_view source) {
    if (!d.text) return;
    const size_t count = std::min<size_t>(source.size(), d.capacity);
    if (count > 0) std::memmove(d.text.get(), source.data(), count);
    SetLength(d, static_cast<uint32_t>(count));
}
inline void CatView(DynStr& d, std::string_view source) {
    if (!d.text) return;
    const size_t count = std::min<size_t>(source.size(), d.capacity - d.length);
    if (count > 0) std::memmove(d.text.get() + d.length, source.data(), count);
    SetLength(d, d.length + static_cast<uint32_t>(count));
}
void PreView(DynStr& d, std::string_view source);

// The clamped segment from..to (inclusive) of `source`, as a view of it.
inline std::string_view Segment(std::string_view source, int32_t from, int32_t to) {
    const int64_t l = static_cast<int64_t>(source.size());
    const int64_t first = std::max<int64_t>(from, 0);
    if (first >= l || to < 0) return {};
    const int64_t last = std::min<int64_t>(to, l - 1);
    if (last < first) return {};
    return source.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
}

// Comparison (-1, 0, 1 on unsigned codes; a prefix orders first) and search (see
// DynStr1::dStrPos), optionally folding a..z onto A..Z.
int32_t Compare(std::string_view a, std::string_view b, bool foldCase);
int32_t Position(std::string_view s, std::string_view pattern, int32_t start, bool foldCase);

} // namespace DynStrDetail
