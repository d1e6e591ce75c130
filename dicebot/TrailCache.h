#pragma once
// The trail line a sled had in the dice player's last state message and the points read
// from it. The engine puts a sled's newest point in front of its trail each turn and drops
// the oldest, so most of a trail line repeats the line before it, shifted by a point: the
// reader takes the repeated points from here instead of converting them again. Only bytes
// that match the kept line exactly, token for token, are taken.

#include "dicebot/ZERNPlayerLib.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Dicebot {

class TrailCache {
  public:
    // Forgets the kept line.
    void Clear();

    // How many bytes at the start of `text` repeat the first `count` points of the kept
    // line: the bytes from the first point's first token to the last one's end, followed in
    // `text` by a blank, a tab or its end, so that reading them gives those points. 0 when
    // they do not, or when fewer points are kept.
    size_t Repeats(std::string_view text, int32_t count) const;

    // Copies the first points.size() kept points (at most as many as are kept), the first
    // one in front, and where each ends, counted from the first point's first byte, plus
    // `offset`, into `ends`, which is at least as long.
    void CopyPoints(std::span<ZERNPlayerLib::Vector> points, std::span<uint32_t> ends,
                    uint32_t offset) const;

    // Keeps a line: `text` runs from its first point's first token to its last point's
    // end, `ends` says where each point ends in `text` and `points` holds what was read.
    void Keep(std::string_view text, std::span<const uint32_t> ends,
              std::span<const ZERNPlayerLib::Vector> points);

  private:
    std::string text_;
    std::array<uint32_t, ZERNPlayerLib::TrailSize> ends_{};
    std::array<ZERNPlayerLib::Vector, ZERNPlayerLib::TrailSize> points_{};
    size_t count_ = 0;
};

} // namespace Dicebot
