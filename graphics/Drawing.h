#pragma once
// Small raster-port utilities: line pattern, area pattern and the area-outline flag.

#include "platform/RasterPort.h"

#include <cstdint>
#include <span>

namespace Drawing {

// Line pattern := pattern, with the first-dot flag set and the pattern counter at 15.
void SetDrPt(platform::RasterPort& rp, uint16_t pattern);

// Area pattern of 2^size rows taken from `pattern` (at most the rows it has); an empty
// pattern means solid fills.
void SetAfPt(platform::RasterPort& rp, std::span<const uint16_t> pattern, uint8_t size);

// Clears the area-outline flag.
void BndryOff(platform::RasterPort& rp);

} // namespace Drawing
