#pragma once
// Saves bitmaps as PNG pictures (8-bit RGB), the pens turned into colours through a
// colour map.

#include "platform/Bitmap.h"
#include "platform/ColorMap.h"
#include "platform/RasterPort.h"

#include <cstdint>
#include <string>

namespace platform {

// Writes the whole bitmap to `path`. Returns an empty string on success, otherwise a
// message naming the file and the problem.
std::string SavePng(const Bitmap& bitmap, const ColorMap& colors, const std::string& path);
// Writes an RGB picture: `rgb` holds width * height pixels of three bytes, row after
// row. The file holds the pixels and nothing that changes from run to run (no time), so
// the same picture gives the same bytes.
std::string SavePngRgb(const uint8_t* rgb, int width, int height, const std::string& path);
// The same for a raster port's bitmap ("no bitmap" when it has none).
std::string SavePng(const RasterPort& port, const ColorMap& colors, const std::string& path);

} // namespace platform
