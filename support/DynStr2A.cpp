#include "support/DynStr2A.h"

#include "support/DynStr3.h"
#include "support/DynStrDetail.h"

#include <algorithm>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DynStr2A {

using namespace DynStrDetail;

namespace {

// A delimiter set as a 256-bit mask: testing a byte is one load, with no loop over the set
// whose exit the processor has to guess per byte.
class DelimMask {
  public:
    explicit DelimMask(std::string_view set) {
        for (const char d : set) {
            const auto u = static_cast<unsigned char>(d);
            bits_[u >> 6] |= uint64_t{1} << (u & 63);
        }
    }
    bool operator()(char c) const {
        const auto u = static_cast<unsigned char>(c);
        return (bits_[u >> 6] >> (u & 63)) & 1;
    }

  private:
    uint64_t bits_[4] = {};
};

// How many bytes from the start of `d`'s text may be read: its buffer holds the capacity
// and the NUL after the text.
size_t Readable(const DynStr& d) {
    return d.text ? size_t{d.capacity} + 1 : 0;
}

// Sets of one or two characters (the usual blank and tab) are scanned 16 bytes at a time,
// which leaves about one guessed branch per token instead of one per byte. A block may
// reach past the text's end as far as `readable` bytes from its start (see Readable);
// whatever it finds there is cut off at the text's end.
#if defined(__SSE2__)
class BlockScanner {
  public:
    explicit BlockScanner(std::string_view set)
        : usable_(!set.empty() && set.size() <= 2), first_(_mm_set1_epi8(set.empty() ? 0 : set[0])),
          second_(_mm_set1_epi8(set.empty() ? 0 : set[set.size() - 1])) {}
    bool usable() const { return usable_; }
    // Bit i is set when byte i of the 16 at `p` is a delimiter.
    unsigned Delims(const char* p) const {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i delim =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, first_), _mm_cmpeq_epi8(chunk, second_));
        return static_cast<unsigned>(_mm_movemask_epi8(delim));
    }

  private:
    bool usable_;
    __m128i first_;
    __m128i second_;
};
#endif

// The first index from `at` on whose byte is a delimiter (`wantDelim`) or is none; the
// text's size when there is no such byte before its end.
template <bool wantDelim>
size_t Scan(std::string_view text, size_t at, std::string_view set, size_t readable) {
#if defined(__SSE2__)
    const BlockScanner blocks(set);
    if (blocks.usable()) {
        while (at < text.size() && at + 16 <= readable) {
            unsigned hits = blocks.Delims(text.data() + at);
            if (!wantDelim) hits = ~hits & 0xFFFFu;
            if (hits != 0)
                return std::min(at + static_cast<size_t>(__builtin_ctz(hits)), text.size());
            at += 16;
        }
    }
#endif
    const DelimMask isDelim(set);
    while (at < text.size() && isDelim(text[at]) != wantDelim) ++at;
    return std::min(at, text.size());
}

// The token from `at` on: its start and end (delimiters skipped, then up to the next
// delimiter or the text's end).
std::pair<size_t, size_t> TokenAt(std::string_view text, size_t at, std::string_view set,
                                  size_t readable) {
#if defined(__SSE2__)
    // A token that starts and ends within one block of 16 bytes (short numbers) is found
    // with one load.
    const BlockScanner blocks(set);
    if (blocks.usable() && at + 16 <= readable) {
        const unsigned delims = blocks.Delims(text.data() + at);
        const unsigned others = ~delims & 0xFFFFu;
        if (others != 0) {
            const auto skip = static_cast<unsigned>(__builtin_ctz(others));
            const unsigned after = delims & (0xFFFFu << skip);
            if (after != 0) {
                const size_t start = std::min(at + skip, text.size());
                const size_t end =
                    std::min(at + static_cast<size_t>(__builtin_ctz(after)), text.size());
                return {start, end};
            }
        }
    }
#endif
    const size_t start = Scan<false>(text, at, set, readable);
    return {start, Scan<true>(text, start, set, readable)};
}

// Replaces the leading delimiters by `with` and returns how many there were.
uint32_t WalkLeading(DynStr& d, std::string_view set, char with) {
    uint32_t walked = 0;
    const DelimMask isDelim(set);
    while (d.text && walked < d.length && isDelim(d.text[walked])) d.text[walked++] = with;
    return walked;
}

// Removes the first `count` characters.
void DropFront(DynStr& d, uint32_t count) {
    if (count == 0) return;
    AsgView(d, d.view().substr(count));
}

template <bool wantDelim>
void Skip(const DynStr& d, std::span<const char> delims, int32_t& position) {
    const std::string_view text = d.view();
    if (position < 0) position = 0;
    if (static_cast<size_t>(position) >= text.size()) return;
    position = static_cast<int32_t>(
        Scan<!wantDelim>(text, static_cast<size_t>(position), Fixed(delims), Readable(d)));
}

} // namespace

void dStrLeading(DynStr& d, std::span<const char> delims, char replacement) {
    const uint32_t walked = WalkLeading(d, Fixed(delims), replacement == '\0' ? ' ' : replacement);
    if (replacement == '\0') DropFront(d, walked);
}

void dStrCollapseLeading(DynStr& d, std::span<const char> delims) {
    const std::string_view set = Fixed(delims);
    if (set.empty()) return;
    const uint32_t walked = WalkLeading(d, set, set[0]);
    if (walked > 1) DropFront(d, walked - 1);
}

void dStrCollapse(DynStr& d, std::span<const char> delims) {
    const std::string_view set = Fixed(delims);
    if (!d.text) return;
    const DelimMask isDelim(set);
    uint32_t written = 0;
    for (uint32_t i = 0; i < d.length; ++i) {
        const char c = d.text[i];
        if (isDelim(c)) {
            if (written > 0 && d.text[written - 1] == set[0]) continue;
            d.text[written++] = set[0];
        } else {
            d.text[written++] = c;
        }
    }
    SetLength(d, written);
}

void dSkipDelims(const DynStr& d, std::span<const char> delims, int32_t& position) {
    Skip<true>(d, delims, position);
}

void dSkipNonDelims(const DynStr& d, std::span<const char> delims, int32_t& position) {
    Skip<false>(d, delims, position);
}

void dNextToken(const DynStr& d, std::span<const char> delims, DynStr& token, int32_t& position) {
    // Both skips in one pass over the text; readers call this for every number they take.
    const std::string_view set = Fixed(delims);
    const std::string_view text = d.view();
    if (position < 0) position = 0;
    size_t start = static_cast<size_t>(position);
    if (start < text.size()) {
        const auto [first, end] = TokenAt(text, start, set, Readable(d));
        start = first;
        position = static_cast<int32_t>(end);
    }
    DynStr3::dStrSeg(d, static_cast<int32_t>(start), position - 1, token);
}

} // namespace DynStr2A
