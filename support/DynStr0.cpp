/*
 * Manages the buffers of dynamic strings and copies text in and out. Assignments ending in E write
 * into the existing buffer, while those ending in C fill a fresh string and then move it over the
 * destination.
 */
#include "support/DynStr0.h"

#include "support/Assertions.h"
#include "support/DynStrDetail.h"
#include "support/Str0.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DynStr0 {

void dStrCreate(DynStr& d, uint32_t capacity) {
    Assertions::Assert(capacity <= MaxCapacity, "dStrCreate");
    // The extra character holds the NUL. The nothrow form yields null on failure, which the next
    // lines turn into capacity 0.
    d.text.reset(new (std::nothrow) char[capacity + 1]);
    d.capacity = d.text ? capacity : 0;
    d.length = 0;
    if (d.text) d.text[0] = '\0';
}

void dStrCreateCheck(DynStr& d, uint32_t capacity, bool& ok) {
    dStrCreate(d, capacity);
    ok = d.text != nullptr;
}

void dStrDispose(DynStr& d) {
    d.text.reset();
    d.capacity = 0;
    d.length = 0;
}

void dStrAsgE(const DynStr& source, DynStr& destination) {
    DynStrDetail::AsgView(destination, source.view());
}

void dStrAsgC(const DynStr& source, DynStr& destination) {
    DynStr fresh; // Built aside: the source may be the destination itself.
    dStrCreate(fresh, source.length);
    dStrAsgE(source, fresh);
    // The move frees the old buffer, so it must come after the copy.
    destination = std::move(fresh);
}

void dStrInE(std::span<const char> text, DynStr& d) {
    DynStrDetail::AsgView(d, DynStrDetail::Fixed(text));
}

void dStrInC(std::span<const char> text, DynStr& d) {
    const std::string_view source = DynStrDetail::Fixed(text);
    DynStr fresh;
    // An oversized text is passed as MaxCapacity + 1, which fails dStrCreate's assertion; a plain
    // narrowing could wrap to a small capacity.
    dStrCreate(fresh, static_cast<uint32_t>(std::min<size_t>(source.size(), MaxCapacity + 1)));
    DynStrDetail::AsgView(fresh, source); // The text may live in d's old buffer.
    d = std::move(fresh);
}

void dStrOut(const DynStr& d, std::span<char> text) {
    const std::string_view source = d.view();
    const size_t count = std::min(source.size(), text.size());
    // memmove allows the two ranges to overlap.
    if (count > 0) std::memmove(text.data(), source.data(), count);
    Str0::StrSet(text, count);
}

uint32_t dStrLen(const DynStr& d) {
    return d.length;
}

} // namespace DynStr0
