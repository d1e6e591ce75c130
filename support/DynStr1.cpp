/*
 * Edits, compares and searches by turning each argument into a view, with view() for dynamic
 * strings and Fixed for fixed texts, and passing the views to shared helpers. The case changes
 * work directly on the buffer.
 */
#include "support/DynStr1.h"

#include "support/DynStrDetail.h"

namespace DynStr1 {

using namespace DynStrDetail;

void dStrCap(DynStr& d) {
    // Testing d.text in the condition makes a string without a buffer a no-op.
    for (uint32_t i = 0; d.text && i < d.length; ++i) {
        // Only the ASCII letters change, whose cases lie 32 apart: 'a' is 97 and 'A' is 65.
        if (d.text[i] >= 'a' && d.text[i] <= 'z') d.text[i] = static_cast<char>(d.text[i] - 32);
    }
}

void dStrLower(DynStr& d) {
    for (uint32_t i = 0; d.text && i < d.length; ++i) {
        if (d.text[i] >= 'A' && d.text[i] <= 'Z') d.text[i] = static_cast<char>(d.text[i] + 32);
    }
}

void dStrClr(DynStr& d) {
    if (d.text) SetLength(d, 0);
}

void dStrCat(const DynStr& source, DynStr& destination) {
    CatView(destination, source.view());
}
void dStr0Cat(std::span<const char> text, DynStr& d) {
    CatView(d, Fixed(text));
}
void dStrPre(const DynStr& source, DynStr& destination) {
    PreView(destination, source.view());
}
void dStr0Pre(std::span<const char> text, DynStr& d) {
    PreView(d, Fixed(text));
}

int32_t dStrCmp(const DynStr& a, const DynStr& b) {
    return Compare(a.view(), b.view(), false);
}
// The text goes first, so "a" against a string "b" gives -1.
int32_t dStr0Cmp(std::span<const char> text, const DynStr& d) {
    return Compare(Fixed(text), d.view(), false);
}

int32_t dStrPos(const DynStr& s, const DynStr& pattern, int32_t start) {
    return Position(s.view(), pattern.view(), start, false);
}
int32_t dStr0Pos(const DynStr& s, std::span<const char> text, int32_t start) {
    return Position(s.view(), Fixed(text), start, false);
}
// Here the fixed text is the one searched, the reverse of dStr0Pos.
int32_t dStrPos0(std::span<const char> text, const DynStr& d, int32_t start) {
    return Position(Fixed(text), d.view(), start, false);
}

void dStrSeg(const DynStr& source, int32_t from, int32_t to, DynStr& destination) {
    AsgView(destination, Segment(source.view(), from, to));
}

} // namespace DynStr1
