/*
 * Edits, compares and searches character arrays, allocating nothing except for one overlap case in
 * StrPre. The copying operations measure the text with StrLen, move the characters that fit and
 * then end it with StrSet, which does nothing when the array is full. StrFill and StrPad write no
 * terminator. Searching for or putting in front a single character runs through StrPos or StrPre
 * with a one-character text.
 */
#include "support/Str1.h"

#include "support/Str0.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Str1 {

using Str0::StrLen;
using Str0::StrSet;

void ChrAsg(char c, std::span<char> text) {
    if (text.empty()) return;
    text[0] = c;
    StrSet(text, c == '\0' ? 0 : 1);
}

void ChrCat(char c, std::span<char> text) {
    const size_t length = StrLen(text);
    if (c == '\0' || length >= text.size()) return;
    text[length] = c;
    StrSet(text, length + 1);
}

int32_t ChrPos(std::span<const char> text, char c, int32_t start) {
    return StrPos(text, std::span<const char>(&c, 1), start);
}

void ChrPre(char c, std::span<char> text) {
    if (c == '\0') return;
    StrPre(std::span<const char>(&c, 1), text);
}

void StrCap(std::span<char> text) {
    for (char& c : text.first(StrLen(text))) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

void StrLower(std::span<char> text) {
    for (char& c : text.first(StrLen(text))) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

void StrCat(std::span<const char> source, std::span<char> destination) {
    const size_t s = StrLen(source);
    const size_t d = StrLen(destination);
    // StrLen never exceeds the array, so the subtraction cannot wrap; 5 places holding "abc" take
    // 2 more characters.
    const size_t count = std::min(s, destination.size() - d);
    if (count > 0) std::memmove(destination.data() + d, source.data(), count);
    StrSet(destination, d + count);
}

void StrClr(std::span<char> text) {
    StrSet(text, 0);
}

int32_t StrCmp(std::span<const char> a, std::span<const char> b) {
    const size_t la = StrLen(a);
    const size_t lb = StrLen(b);
    for (size_t i = 0; i < la && i < lb; ++i) {
        // Plain char may be signed; without the casts, codes from 128 up could order before the
        // letters.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

void StrCut(std::span<char> text) {
    size_t length = StrLen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    StrSet(text, length);
}

void StrFill(char c, std::span<char> text) {
    std::fill(text.begin(), text.end(), c);
}

void StrPad(char c, std::span<char> text) {
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(StrLen(text)), text.end(), c);
}

int32_t StrPos(std::span<const char> text, std::span<const char> pattern, int32_t start) {
    const int64_t l = static_cast<int64_t>(StrLen(text));
    const int64_t p = static_cast<int64_t>(StrLen(pattern));
    const int64_t from = std::max<int64_t>(start, 0);
    // The sum is taken in 64 bits, so a start near INT32_MAX cannot overflow. Past this test l - p
    // is at least from, which keeps the memcmp below inside the text.
    if (from + p > l) return -1;
    if (p == 0) return from < l ? static_cast<int32_t>(from) : -1;
    for (int64_t i = from; i <= l - p; ++i) {
        if (std::memcmp(text.data() + i, pattern.data(), static_cast<size_t>(p)) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void StrPre(std::span<const char> source, std::span<char> destination) {
    const size_t n = destination.size();
    size_t s = StrLen(source);
    const size_t d = StrLen(destination);
    // A source that overlaps the destination, other than at its very start, would be
    // overwritten by the move below; it is copied first.
    std::string copy;
    const char* src = source.data();
    const char* dst = destination.data();
    // A source that begins at the destination needs no copy: the shift writes from index s on, so
    // its first s characters stay intact.
    if (s > 0 && src != dst && src < dst + n && src + s > dst) {
        copy.assign(src, s);
        src = copy.data();
    }
    // The old text must be shifted before the source is written over it. With 5 places, "xyz" in
    // front of "abc" keeps 2 old characters and gives "xyzab".
    const size_t kept = s >= n ? 0 : std::min(d, n - s);
    if (kept > 0) std::memmove(destination.data() + s, destination.data(), kept);
    s = std::min(s, n);
    if (s > 0) std::memmove(destination.data(), src, s);
    StrSet(destination, s + kept);
}

void StrSeg(std::span<const char> source, int32_t from, int32_t to, std::span<char> destination) {
    const int64_t l = static_cast<int64_t>(StrLen(source));
    const int64_t first = std::max<int64_t>(from, 0);
    int64_t count = 0;
    if (first < l && to >= 0) {
        const int64_t last = std::min<int64_t>(to, l - 1);
        // A to below from makes the difference zero or negative, and the clamp turns that into an
        // empty result. For "abcde" with 2..9, last is 4 and count is 3.
        count = std::clamp<int64_t>(last - first + 1, 0, static_cast<int64_t>(destination.size()));
    }
    if (count > 0)
        std::memmove(destination.data(), source.data() + first, static_cast<size_t>(count));
    StrSet(destination, static_cast<size_t>(count));
}

} // namespace Str1
