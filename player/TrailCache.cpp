#include "player/TrailCache.h"

#include <algorithm>
#include <cstring>

namespace PlayerLib {

void TrailCache::Clear() {
    text_.clear();
    count_ = 0;
}

size_t TrailCache::Repeats(std::string_view text, int32_t count) const {
    if (count <= 0 || static_cast<size_t>(count) > count_) return 0;
    const size_t length = ends_[static_cast<size_t>(count) - 1];
    if (text.size() < length || std::memcmp(text.data(), text_.data(), length) != 0) return 0;
    // A token that goes on after the repeated bytes would be another token.
    if (text.size() > length && text[length] != ' ' && text[length] != '\t') return 0;
    return length;
}

void TrailCache::CopyPoints(std::span<VantorSpecs::Point> points, std::span<uint32_t> ends,
                            uint32_t offset) const {
    // Whole arrays at a time: a trail line repeats up to TrailSize points every turn.
    const size_t count = std::min(points.size(), count_);
    std::copy_n(points_.begin(), count, points.begin());
    std::transform(ends_.begin(), ends_.begin() + static_cast<ptrdiff_t>(count), ends.begin(),
                   [offset](uint32_t end) { return offset + end; });
}

void TrailCache::Keep(std::string_view text, std::span<const uint32_t> ends,
                      std::span<const VantorSpecs::Point> points) {
    count_ = std::min({ends.size(), points.size(), ends_.size()});
    text_.assign(text);
    std::copy_n(ends.begin(), count_, ends_.begin());
    std::copy_n(points.begin(), count_, points_.begin());
}

} // namespace PlayerLib
