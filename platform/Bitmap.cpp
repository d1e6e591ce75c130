/*
 * Creates and clears pen bitmaps; the constructor throws on a bad size, while AllocBitMap answers
 * with null.
 */
#include "platform/Bitmap.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace platform {

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > MaxSize || height > MaxSize)
        throw std::invalid_argument("Bitmap: size out of range");
    // At the largest size this takes 16384 * 16384 = 268435456 bytes, one per pixel.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Pen{0});
}

void Bitmap::Clear(Pen pen) {
    std::fill(pixels_.begin(), pixels_.end(), pen);
    Touch();
}

std::unique_ptr<Bitmap> AllocBitMap(int width, int height, int depth) {
    if (depth < 1 || depth > 8) return nullptr;
    // Repeats the constructor's limits, because its std::invalid_argument would escape the handler
    // below, which catches only std::bad_alloc.
    if (width < 1 || height < 1 || width > Bitmap::MaxSize || height > Bitmap::MaxSize)
        return nullptr;
    try {
        return std::make_unique<Bitmap>(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace platform
