/*
 * Overwrites or trims text in place, then sets the new length through SetLength.
 */
#include "support/DynStr2.h"

#include "support/DynStrDetail.h"

#include <cstring>

namespace DynStr2 {

void dStrFill(char c, DynStr& d) {
    if (!d.text) return;
    // Stops short of the place at index capacity, which is kept for the NUL.
    std::memset(d.text.get(), c, d.capacity);
    DynStrDetail::SetLength(d, d.capacity);
}

void dStrPad(char c, DynStr& d) {
    if (!d.text) return;
    // A full string gives a count of 0.
    std::memset(d.text.get() + d.length, c, d.capacity - d.length);
    DynStrDetail::SetLength(d, d.capacity);
}

void dStrCut(DynStr& d) {
    if (!d.text) return;
    uint32_t length = d.length;
    while (length > 0 && d.text[length - 1] == ' ') --length;
    DynStrDetail::SetLength(d, length);
}

} // namespace DynStr2
