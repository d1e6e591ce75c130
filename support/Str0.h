#pragma once
// Fixed texts: character arrays of a size the caller fixes. The text is the characters
// before the first NUL, or the whole array when it holds no NUL. Writing operations put a
// NUL after the result when there is room and cut what does not fit; they never write
// past the array.
//
// A fixed text to read is a std::span<const char> (a char array, a string literal, a
// std::string or a std::string_view all convert to it); a fixed text to write is a
// std::span<char> (a char array or std::array<char, N> converts to it).

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace Str0 {

// Copies the source into the destination until the end of either; a NUL follows when
// the destination has room.
void StrAsg(std::span<const char> source, std::span<char> destination);

// Number of characters before the first NUL, or the array's size. Inline: readers measure
// short fixed texts (delimiter sets, names) for every token they take.
inline size_t StrLen(std::span<const char> text) {
    if (text.size() <= 16) {
        size_t n = 0;
        while (n < text.size() && text[n] != '\0') ++n;
        return n;
    }
    const void* nul = std::memchr(text.data(), '\0', text.size());
    return nul == nullptr ? text.size()
                          : static_cast<size_t>(static_cast<const char*>(nul) - text.data());
}

// Sets the text's length to n by writing a NUL at index n, when n is inside the array;
// otherwise nothing.
void StrSet(std::span<char> text, size_t n);

// The text of a fixed text as a view (not part of the classic set; handy for callers).
inline std::string_view StrView(std::span<const char> text) {
    return {text.data(), StrLen(text)};
}

} // namespace Str0
