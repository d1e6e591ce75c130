#pragma once
// Bitmaps as rows of characters, so that expected pictures can be written as art.
// Pen 0 is '.', pens 1 to 9 their digit, pens from 10 on letters from 'a'.

#include "platform/Bitmap.h"

#include <string>
#include <vector>

namespace pixelart {

inline char PenChar(int pen) {
    if (pen == 0) return '.';
    if (pen < 10) return static_cast<char>('0' + pen);
    if (pen < 36) return static_cast<char>('a' + pen - 10);
    return '*';
}

inline std::vector<std::string> Picture(const platform::Bitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) row += PenChar(bitmap.Row(y)[x]);
        rows.push_back(row);
    }
    return rows;
}

// The part of `big` from (x0, y0) of the size of `small`, for comparing a clipped drawing
// with the same drawing on a larger bitmap.
inline std::vector<std::string> Crop(const platform::Bitmap& big, int x0, int y0, int width,
                                     int height) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + height; ++y) {
        std::string row;
        for (int x = x0; x < x0 + width; ++x) row += PenChar(big.Row(y)[x]);
        rows.push_back(row);
    }
    return rows;
}

} // namespace pixelart
