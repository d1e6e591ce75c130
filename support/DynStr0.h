#pragma once
// Dynamic strings: heap-held texts with a capacity chosen at run time. DynStr0 creates,
// disposes, assigns and moves text in from and out to fixed texts (see Str0.h), never
// re-sizing: what does not fit is cut.
//
// The family: DynStr0 (create, assign, fixed texts), DynStr1 (edit, compare, search within
// the capacity), DynStr1C (single characters), DynStr1NC (case-insensitive compare and
// search), DynStr2 (fill, pad, cut), DynStr2A (delimiters and tokens), DynStr3 (the same
// edits, re-sizing first by the program-wide policy of DynStr3Policies). support/DynStr.h
// includes them all.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace DynStr0 {

constexpr uint32_t MaxCapacity = 1000000;

// A dynamic string. While created, `text` holds capacity + 1 characters and
// text[length] is NUL; a string that is not created (or disposed) has no buffer and
// capacity and length 0. The record owns its buffer: it can be moved, not copied, and
// frees the buffer when it goes away even if nobody disposed of it.
struct DynStr {
    uint32_t capacity = 0;
    uint32_t length = 0;
    std::unique_ptr<char[]> text;

    // The current text; empty when not created.
    std::string_view view() const {
        return text ? std::string_view(text.get(), length) : std::string_view();
    }
    // The current text NUL-terminated; "" when not created.
    const char* c_str() const { return text ? text.get() : ""; }
};

// Creates `d` with room for `capacity` characters and an empty text. A capacity above
// MaxCapacity fails the assertion "dStrCreate". When the buffer cannot be obtained, `d`
// stays without a buffer (capacity 0).
void dStrCreate(DynStr& d, uint32_t capacity);
// dStrCreate, then ok := a buffer was obtained.
void dStrCreateCheck(DynStr& d, uint32_t capacity, bool& ok);
// Frees the buffer; capacity and length become 0.
void dStrDispose(DynStr& d);

// Copies min(source length, destination capacity) characters.
void dStrAsgE(const DynStr& source, DynStr& destination);
// Creates the destination with the source's length as capacity, then dStrAsgE.
void dStrAsgC(const DynStr& source, DynStr& destination);
// Copies min(text length, capacity) characters of a fixed text.
void dStrInE(std::span<const char> text, DynStr& d);
// Creates `d` with the fixed text's length as capacity, then dStrInE.
void dStrInC(std::span<const char> text, DynStr& d);
// Copies min(length, array size) characters to a fixed text; a NUL follows when there
// is room.
void dStrOut(const DynStr& d, std::span<char> text);
// The length.
uint32_t dStrLen(const DynStr& d);

} // namespace DynStr0

using DynStr0::DynStr;
