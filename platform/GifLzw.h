#pragma once
// The variable-length LZW code stream of a GIF image: the pixels' codes packed from the
// lowest bit up, starting with a clear code and ending with the end code, the dictionary
// cleared when it holds 4096 codes. A dictionary of child tables indexed by the pixel
// makes each pixel one table look-up (giflib's encoder hashes each one).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::GifLzw {

// Appends the code stream of `count` pixels to `out` (without the code size byte and
// the 255-byte blocks of the file). `minCodeSize` is 2 to 8; pixel values are taken
// modulo 2^minCodeSize.
void Encode(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out);

} // namespace platform::GifLzw
