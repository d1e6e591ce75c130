/*
 * Mirrors the case-sensitive compares and searches, calling the same helpers with true as the last
 * argument to ignore case. Argument order matters in the same way: the text searched comes before
 * the pattern.
 */
#include "support/DynStr1NC.h"

#include "support/DynStrDetail.h"

namespace DynStr1NC {

using namespace DynStrDetail;

int32_t dStrCmpNC(const DynStr& a, const DynStr& b) {
    return Compare(a.view(), b.view(), true);
}
int32_t dStr0CmpNC(std::span<const char> text, const DynStr& d) {
    return Compare(Fixed(text), d.view(), true);
}
int32_t dStrPosNC(const DynStr& s, const DynStr& pattern, int32_t start) {
    return Position(s.view(), pattern.view(), start, true);
}
int32_t dStr0PosNC(const DynStr& s, std::span<const char> text, int32_t start) {
    return Position(s.view(), Fixed(text), start, true);
}
// Looks for d inside the fixed text.
int32_t dStrPos0NC(std::span<const char> text, const DynStr& d, int32_t start) {
    return Position(Fixed(text), d.view(), start, true);
}

} // namespace DynStr1NC
