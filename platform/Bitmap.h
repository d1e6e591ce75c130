#pragma once
// Off-screen bitmaps: rectangles of 8-bit pen numbers in memory, row after row.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

using Pen = uint8_t;

class Bitmap {
  public:
    // A bitmap of width by height pixels, every pixel pen 0. Sizes below 1 or above
    // MaxSize throw std::invalid_argument.
    Bitmap(int width, int height);
    Bitmap(const Bitmap& other)
        : width_(other.width_), height_(other.height_), pixels_(other.pixels_),
          changes_(other.Changes()), afterCopy_(other.afterCopy_) {}
    Bitmap& operator=(const Bitmap&) = delete;

    static constexpr int MaxSize = 16384;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Rows are Width() bytes long and follow each other without padding.
    Pen* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const Pen* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    Pen* Data() { return pixels_.data(); }
    const Pen* Data() const { return pixels_.data(); }

    // Sets every pixel to `pen`, ignoring drawing modes.
    void Clear(Pen pen = 0);

    // Counts changes so that a window shows its bitmap again only when it changed.
    // Every drawing operation calls Touch once. The count may be read by the thread that
    // shows windows while another thread draws (one thread draws into a bitmap at a time).
    void Touch() {
        changes_.store(changes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    uint64_t Changes() const { return changes_.load(std::memory_order_relaxed); }

    // Runs after every block copy into this bitmap. A window uses it to show a copied
    // frame at once (the update of a double-buffered window); other drawing shows at the
    // window's next refresh.
    void SetAfterCopy(std::function<void()> hook) { afterCopy_ = std::move(hook); }
    void AfterCopy() const {
        if (afterCopy_) afterCopy_();
    }

  private:
    int width_;
    int height_;
    std::vector<Pen> pixels_;
    std::atomic<uint64_t> changes_{0};
    std::function<void()> afterCopy_;
};

// The classic allocation call: a cleared bitmap of the given size with `depth` planes
// (1 to 8; every bitmap stores 8-bit pens). Returns null for sizes or depths it cannot
// provide and when memory runs out.
std::unique_ptr<Bitmap> AllocBitMap(int width, int height, int depth = 8);

} // namespace platform
