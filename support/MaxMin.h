#pragma once
// The larger or smaller of two numbers.

#include <cstdint>

namespace MaxMin {

inline uint32_t maxc(uint32_t a, uint32_t b) {
    return a > b ? a : b;
}
inline uint32_t minc(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}
inline int32_t maxi(int32_t a, int32_t b) {
    return a > b ? a : b;
}
inline int32_t mini(int32_t a, int32_t b) {
    return a < b ? a : b;
}

} // namespace MaxMin
