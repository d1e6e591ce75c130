/*
 * Scans and rewrites texts against a small set of delimiter characters. The two public skipping
 * functions share one template loop, and NextToken calls them in turn to find both ends of a token
 * before StrSeg copies it. The caller keeps the position, so repeated NextToken calls walk along
 * the text.
 */
#include "support/Str2.h"

#include "support/Str0.h"
#include "support/Str1.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Str2 {

namespace {

// Delimiter sets are a few characters (blank and tab): a plain loop is much cheaper per
// character than a library search call, and token scanning calls this for every byte.
bool IsDelim(std::string_view delims, char c) {
    for (const char d : delims) {
        if (d == c) return true;
    }
    return false;
}

// The usable length: at most the array, never negative.
int32_t Clamp(std::span<const char> text, int32_t length) {
    return static_cast<int32_t>(std::clamp<int64_t>(
        length, 0, static_cast<int64_t>(std::min<size_t>(text.size(), INT32_MAX))));
}

// wantDelim chooses which characters are passed over. A position already at or past the end stays
// where it is.
template <bool wantDelim>
void Skip(std::span<const char> text, int32_t length, std::span<const char> delims,
          int32_t& position) {
    const std::string_view set = Str0::StrView(delims);
    const int32_t end = Clamp(text, length);
    if (position < 0) position = 0;
    while (position < end && IsDelim(set, text[static_cast<size_t>(position)]) == wantDelim)
        ++position;
}

} // namespace

void StrLeading(std::span<char> text, std::span<const char> delims, char replacement) {
    const std::string_view set = Str0::StrView(delims);
    const size_t length = Str0::StrLen(text);
    size_t walked = 0;
    while (walked < length && IsDelim(set, text[walked])) {
        text[walked] = replacement == '\0' ? ' ' : replacement;
        ++walked;
    }
    // The rest is shifted to the front of the same array, which StrSeg's memmove allows. When the
    // text is all delimiters, walked equals length and StrSeg leaves it empty.
    if (replacement == '\0' && walked > 0)
        Str1::StrSeg(text, static_cast<int32_t>(walked), static_cast<int32_t>(length) - 1, text);
}

void StrCollapse(std::span<char> text, std::span<const char> delims) {
    const std::string_view set = Str0::StrView(delims);
    const size_t length = Str0::StrLen(text);
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        if (IsDelim(set, text[i])) {
            // Comparing with set[0] is enough, because a delimiter is written in that form alone:
            // with blank and tab as the set, "a", tab, blank, "b" becomes "a b". written never
            // passes i, so unread characters stay intact.
            if (written > 0 && text[written - 1] == set[0]) continue;
            text[written++] = set[0];
        } else {
            text[written++] = text[i];
        }
    }
    Str0::StrSet(text, written);
}

void SkipDelims(std::span<const char> text, int32_t length, std::span<const char> delims,
                int32_t& position) {
    Skip<true>(text, length, delims, position);
}

void SkipNonDelims(std::span<const char> text, int32_t length, std::span<const char> delims,
                   int32_t& position) {
    Skip<false>(text, length, delims, position);
}

void NextToken(std::span<const char> text, int32_t length, std::span<const char> delims,
               std::span<char> token, int32_t& position) {
    const int32_t end = Clamp(text, length);
    SkipDelims(text, end, delims, position);
    const int32_t start = position;
    SkipNonDelims(text, end, delims, position);
    // With no token, position - 1 lies below start and StrSeg gives an empty text. For " ab c"
    // from 0, start is 1 and position ends at 3, so 1..2 is copied.
    Str1::StrSeg(text.first(static_cast<size_t>(end)), start, position - 1, token);
}

} // namespace Str2
