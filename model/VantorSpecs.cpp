#include "model/VantorSpecs.h"

#include <cmath>

namespace VantorSpecs {

bool IsHidden(const Line& line) {
    // The differences are taken in single precision from the stored coordinates and
    // compared exactly: only ends exactly one field apart make a seam.
    const float dx = std::fabs(line.p1.x - line.p2.x);
    const float dy = std::fabs(line.p1.y - line.p2.y);
    return dx == FieldSize || dy == FieldSize;
}

int TrailWalkLength(const Sled& sled) {
    return sled.trailNumPoints > static_cast<std::uint32_t>(TrailSize)
               ? TrailSize
               : static_cast<int>(sled.trailNumPoints);
}

int TrailIndex(const Sled& sled, int k) {
    // Computed in 64 bits so that no combination of head and k can overflow.
    const std::int64_t raw = static_cast<std::int64_t>(sled.trailHeadPos) - k;
    std::int64_t index = raw % TrailSize;
    if (index < 0) index += TrailSize;
    return static_cast<int>(index);
}

} // namespace VantorSpecs
