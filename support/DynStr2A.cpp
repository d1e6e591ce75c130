#include "support/DynStr2A.h"

#include "support/DynStr3.h"
#include "support/DynStrDetail.h"

#include <string_view>

namespace DynStr2A {

using namespace DynStrDetail;

namespace {

// Delimiter sets are a few characters (blank and tab): a plain loop is much cheaper per
// character than a library search call, and token scanning calls this for every byte.
bool IsDelim(std::string_view set, char c) {
    for (const char d : set) {
        if (d == c) return true;
    }
    return false;
}

// Replaces the leading delimiters by `with` and returns how many there were.
uint32_t WalkLeading(DynStr& d, std::string_view set, char with) {
    uint32_t walked = 0;
    while (d.text && walked < d.length && IsDelim(set, d.text[walked])) d.text[walked++] = with;
    return walked;
}

// Removes the first `count` characters.
void DropFront(DynStr& d, uint32_t count) {
    if (count == 0) return;
    AsgView(d, d.view().substr(count));
}

template <bool wantDelim>
void Skip(const DynStr& d, std::span<const char> delims, int32_t& position) {
    const std::string_view set = Fixed(delims);
    const std::string_view text = d.view();
    if (position < 0) position = 0;
    while (static_cast<size_t>(position) < text.size() &&
           IsDelim(set, text[static_cast<size_t>(position)]) == wantDelim)
        ++position;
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
    uint32_t written = 0;
    for (uint32_t i = 0; i < d.length; ++i) {
        const char c = d.text[i];
        if (IsDelim(set, c)) {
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
    dSkipDelims(d, delims, position);
    const int32_t start = position;
    dSkipNonDelims(d, delims, position);
    DynStr3::dStrSeg(d, start, position - 1, token);
}

} // namespace DynStr2A
