#pragma once
// Saves bitmaps as PNG pictures (8-bit RGB), the pens turned into colours through a
// colour map.

#include "platform/Bitmap.h"
#include "platform/ColorMap.h"
#include "platform/RasterPort.h"

#include <string>

namespace platform {

// Writes the whole bitmap to `path`. Returns an empty string on success, otherwise a
// message naming the file and the problem.
std::string SavePng(const Bitmap& bitmap, const ColorMap& colors, const std::string& path);
// The same for a raster port's bitmap ("no bitmap" when it has none).
std::string SavePng(const RasterPort& port, const ColorMap& colors, const std::string& path);

} // namespace platform
