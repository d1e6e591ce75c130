#include "support/Str0.h"

#include <algorithm>
#include <cstring>

namespace Str0 {

void StrAsg(std::span<const char> source, std::span<char> destination) {
    const size_t count = std::min(StrLen(source), destination.size());
    // memmove: the source may be a part of the destination.
    if (count > 0) std::memmove(destination.data(), source.data(), count);
    StrSet(destination, count);
}

void StrSet(std::span<char> text, size_t n) {
    if (n < text.size()) text[n] = '\0';
}

} // namespace Str0
