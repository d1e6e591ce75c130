#include "platform/GifLzw.h"

#include <algorithm>

namespace platform::GifLzw {

namespace {

constexpr int MaxCodes = 4096;

// Packs codes of a growing width from the lowest bit up.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(uint32_t code, int width) {
        bits_ |= uint64_t{code} << count_;
        count_ += width;
        while (count_ >= 8) {
            out_.push_back(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void Flush() {
        if (count_ > 0) out_.push_back(static_cast<uint8_t>(bits_));
        bits_ = 0;
        count_ = 0;
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t bits_ = 0;
    int count_ = 0;
};

} // namespace

void Encode(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out) {
    const int m = std::clamp(minCodeSize, 2, 8);
    const uint32_t alphabet = 1u << m;
    const uint32_t mask = alphabet - 1;
    const uint32_t clear = alphabet;
    const uint32_t end = clear + 1;
    // child[code * alphabet + pixel]: the code of that string plus the pixel, 0 for none
    // (no string's code is 0 once it has a child).
    std::vector<uint16_t> child(static_cast<size_t>(MaxCodes) * alphabet, 0);
    BitWriter writer(out);
    int width = m + 1;
    uint32_t next = clear + 2;
    writer.Put(clear, width);
    if (count == 0) {
        writer.Put(end, width);
        writer.Flush();
        return;
    }
    uint32_t prefix = pixels[0] & mask;
    for (size_t i = 1; i < count; ++i) {
        const uint32_t pixel = pixels[i] & mask;
        uint16_t& slot = child[prefix * alphabet + pixel];
        if (slot != 0) {
            prefix = slot;
            continue;
        }
        writer.Put(prefix, width);
        if (next < MaxCodes) {
            // The decoder widens its codes when the dictionary reaches the next power of two.
            if (next == (1u << width)) ++width;
            slot = static_cast<uint16_t>(next++);
        } else {
            writer.Put(clear, width);
            std::fill(child.begin(), child.end(), uint16_t{0});
            width = m + 1;
            next = clear + 2;
        }
        prefix = pixel;
    }
    writer.Put(prefix, width);
    writer.Put(end, width);
    writer.Flush();
}

} // namespace platform::GifLzw
