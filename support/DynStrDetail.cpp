/*
 * These are the longer string routines behind the dynamic-string modules: prepending within a
 * fixed capacity, ordering two texts and searching one in another. They work on views with
 * explicit lengths, and both the comparison and the search pass each character through Fold, so
 * upper and lower case are matched by the same rule in both.
 */
#include "support/DynStrDetail.h"

#include "support/Str0.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace DynStrDetail {

namespace {

// Only a to z change; the unsigned result makes codes from 128 up order after ASCII. Folding can
// alter order: '_' (95) sorts before 'a' (97) but after the folded 'A' (65).
unsigned char Fold(char c, bool foldCase) {
    const auto u = static_cast<unsigned char>(c);
    return foldCase && u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool Overlaps(const DynStr& d, std::string_view source) {
    const char* begin = d.text.get();
    // The extra place is the one for the closing NUL.
    const char* end = begin + d.capacity + 1;
    return !source.empty() && source.data() < end && source.data() + source.size() > begin;
}

} // namespace

void PreView(DynStr& d, std::string_view source) {
    if (!d.text) return;
    // A source inside the buffer would be overwritten by the move; it is copied first.
    std::string copy;
    if (Overlaps(d, source)) {
        copy.assign(source);
        source = copy;
    }
    const size_t n = d.capacity;
    const size_t s = source.size();
    // The new front has priority and the old text loses its tail. With capacity 10, "abcdefgh" and
    // "XYZ" in front, min(8, 10 - 3) = 7 characters stay, giving "XYZabcdefg".
    const size_t kept = s >= n ? 0 : std::min<size_t>(d.length, n - s);
    // The old text moves before the front is written, which would otherwise overwrite it; the two
    // ranges may overlap, hence memmove.
    if (kept > 0) std::memmove(d.text.get() + s, d.text.get(), kept);
    const size_t front = std::min(s, n);
    if (front > 0) std::memmove(d.text.get(), source.data(), front);
    SetLength(d, static_cast<uint32_t>(front + kept));
}

int32_t Compare(std::string_view a, std::string_view b, bool foldCase) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = Fold(a[i], foldCase);
        const unsigned char cb = Fold(b[i], foldCase);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int32_t Position(std::string_view s, std::string_view pattern, int32_t start, bool foldCase) {
    const int64_t l = static_cast<int64_t>(s.size());
    const int64_t p = static_cast<int64_t>(pattern.size());
    const int64_t from = std::max<int64_t>(start, 0);
    if (from + p > l) return -1;
    // An empty pattern matches at the start position only if a character stands there: in a text
    // of 3, start 2 gives 2 and start 3 gives -1.
    if (p == 0) return from < l ? static_cast<int32_t>(from) : -1;
    for (int64_t i = from; i <= l - p; ++i) {
        int64_t k = 0;
        while (k < p && Fold(s[static_cast<size_t>(i + k)], foldCase) ==
                            Fold(pattern[static_cast<size_t>(k)], foldCase))
            ++k;
        if (k == p) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace DynStrDetail
