/*
 * Treats a character as a text of length one, or zero for NUL, and reuses the string helpers.
 */
#include "support/DynStr1C.h"

#include "support/DynStrDetail.h"

#include <string_view>

namespace DynStr1C {

using namespace DynStrDetail;

namespace {
std::string_view One(const char& c) {
    // The view points at the caller's character, which must outlive it.
    return c == '\0' ? std::string_view() : std::string_view(&c, 1);
}
} // namespace

void dChrAsgE(char c, DynStr& d) {
    AsgView(d, One(c));
}

void dChrAsgC(char c, DynStr& d) {
    DynStr0::dStrCreate(d, c == '\0' ? 0 : 1);
    AsgView(d, One(c));
}

void dChrCat(char c, DynStr& d) {
    CatView(d, One(c));
}

int32_t dChrPos(const DynStr& d, char c, int32_t start) {
    // Bypasses One, which would turn NUL into an empty pattern.
    return Position(d.view(), std::string_view(&c, 1), start, false);
}

void dChrPre(char c, DynStr& d) {
    PreView(d, One(c));
}

} // namespace DynStr1C
