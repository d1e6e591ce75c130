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

size_t StrLen(std::span<const char> text) {
    if (text.empty()) return 0;
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul == nullptr ? text.size()
                          : static_cast<size_t>(static_cast<const char*>(nul) - text.data());
}

void StrSet(std::span<char> text, size_t n) {
    if (n < text.size()) text[n] = '\0';
}

} // namespace Str0
