#pragma once
// The tokens of a trace line, converted in place: a cursor over the line's characters and
// one converter per token kind (integer, real, colour, point). They are the trace reader's
// innermost steps, always inlined so that the cursor stays in registers. Each skips the
// blanks and tabs at the cursor and converts the token that follows; a token that does not
// convert leaves the cursor at its end and the value untouched.

#include "model/VantorSpecs.h"
#include "support/DynStr0.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace TraceTokens {

using VantorSpecs::Color;
using VantorSpecs::Point;

// The delimiters of WhiteSpaceDelims (a blank and a tab), tested inline: the token scan
// is the reader's innermost loop.
inline bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t';
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A line read token by token, in place: the next character and the end of the line.
struct Cursor {
    const char* at;
    const char* end;
};

[[gnu::always_inline]] inline const char* SkipWhiteSpace(const char* at, const char* end) {
    while (at != end && IsWhiteSpace(*at)) ++at;
    return at;
}

inline const char* TokenEnd(const char* at, const char* end) {
    while (at != end && !IsWhiteSpace(*at)) ++at;
    return at;
}

// The end of the token after the blanks and tabs at `at`, for a token that did not
// convert. Out of line, and given the cursor's values rather than its address, so that
// the cursor can stay in registers.
[[gnu::noinline]] inline const char* PastToken(const char* at, const char* end) {
    return TokenEnd(SkipWhiteSpace(at, end), end);
}

// A token that did not convert: the cursor moves past it.
[[gnu::always_inline]] inline bool Refuse(Cursor& cursor) {
    cursor.at = PastToken(cursor.at, cursor.end);
    return false;
}

// Ends a conversion: it took the whole token when it stopped at a blank, a tab or the end
// of the line. The cursor moves past the token either way; the token's end is searched
// only for a token that did not convert.
[[gnu::always_inline]] inline bool Finish(Cursor& cursor, std::from_chars_result converted) {
    if (converted.ec != std::errc() ||
        (converted.ptr != cursor.end && !IsWhiteSpace(*converted.ptr)))
        return Refuse(cursor);
    cursor.at = converted.ptr;
    return true;
}

// Drops a leading plus sign, which std::from_chars does not take; a sign may not follow
// it.
[[gnu::always_inline]] inline bool DropPlus(const char*& first, const char* last) {
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '+' || *first == '-')) return false;
    }
    return true;
}

// The token converters. Each skips the blanks and tabs at the cursor and converts the
// token that follows with std::from_chars, which stops at the token's end, so the token is
// never scanned twice. They are the reader's innermost steps: always inlined, so that the
// cursor stays in registers. A value changes only when its token converts.
[[gnu::always_inline]] inline bool TakeInt(Cursor& cursor, int32_t& value) {
    const char* digits = SkipWhiteSpace(cursor.at, cursor.end);
    if (!DropPlus(digits, cursor.end)) return Refuse(cursor);
    int32_t result = 0;
    if (!Finish(cursor, std::from_chars(digits, cursor.end, result, 10))) return false;
    value = result;
    return true;
}

[[gnu::always_inline]] inline bool TakeReal(Cursor& cursor, float& value) {
    const char* number = SkipWhiteSpace(cursor.at, cursor.end);
    if (!DropPlus(number, cursor.end)) return Refuse(cursor);
    // Only decimal numbers: a digit or a point must follow the sign, which keeps out the
    // words "inf" and "nan" that std::from_chars would take.
    const char* body = number != cursor.end && *number == '-' ? number + 1 : number;
    if (body == cursor.end || !(IsDigit(*body) || *body == '.')) return Refuse(cursor);
    float result; // Set by a conversion that succeeds, read only then.
    if (!Finish(cursor, std::from_chars(number, cursor.end, result, std::chars_format::general)))
        return false;
    value = result;
    return true;
}

// Plain digits with a value of at most 2 (leading zeros allowed), read by hand: a colour
// is mostly one digit, cheaper to read than a call of std::from_chars.
[[gnu::always_inline]] inline bool TakeColor(Cursor& cursor, Color& value) {
    const char* const first = SkipWhiteSpace(cursor.at, cursor.end);
    const char* at = first;
    uint32_t result = 0;
    // Reading stops once the value is above 2, so it cannot overflow.
    for (; at != cursor.end && IsDigit(*at) && result <= 2; ++at)
        result = result * 10 + static_cast<uint32_t>(*at - '0');
    if (at == first || result > 2 || (at != cursor.end && !IsWhiteSpace(*at)))
        return Refuse(cursor);
    cursor.at = at;
    value = static_cast<Color>(result);
    return true;
}

[[gnu::always_inline]] inline bool TakePoint(Cursor& cursor, Point& value) {
    return TakeReal(cursor, value.x) && TakeReal(cursor, value.y);
}

// The public readers' view of a dynamic string from a position: the cursor starts at the
// position (0 when negative), and the position ends where the cursor does.
template <typename Value, bool (*Take)(Cursor&, Value&)>
bool TakeAt(const DynStr& text, int32_t& position, Value& value) {
    const char* const chars = text.c_str();
    const auto length = static_cast<int32_t>(text.length);
    const int32_t at = position < 0 ? 0 : position;
    if (at >= length) {
        position = at;
        return false;
    }
    Cursor cursor{chars + at, chars + length};
    const bool taken = Take(cursor, value);
    position = static_cast<int32_t>(cursor.at - chars);
    return taken;
}

} // namespace TraceTokens
