#pragma once
// The moments of a match found from consecutive snapshots while they stream by: captures
// (pucks that took a side's colour), lead changes (the side holding more pucks changed,
// to or from a tie), seam crossings (a sled's newest trail segment is a seam segment) and
// gaps (a snapshot whose time is not later than the one before). The finder keeps the
// previous snapshot's puck colours, leader, time and newest trail segments, and appends
// a 16-byte event for each moment; puck numbers of captures go to one shared byte array.
// Memory grows with the events only, never with the snapshots.

#include "model/VantorSpecs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace MatchEvents {

enum class Kind : std::uint8_t { Capture = 0, Lead = 1, Seam = 2, Gap = 3 };
inline constexpr int NumKinds = 4;

// The word each kind is listed with.
const char* KindWord(Kind kind);
// "Red", "Blue" or "Neutral" (any other value gives "Neutral").
const char* SideName(VantorSpecs::Color side);

struct Event;
class Finder;

// The event in a few words for a person: "Red takes 3 pucks", "lead: Blue 31 to 30",
// "lead: tie 30 to 30", "Blue sled crosses the seam in x", "gap: 0.150 s after 0.200 s".
std::string Summary(const Event& e);

// Seam axes of a seam event (`axes`): the ends lie one field apart in x, in y or both.
inline constexpr std::uint8_t SeamX = 1;
inline constexpr std::uint8_t SeamY = 2;

struct Event {
    std::uint32_t snapshot = 0; // Number of the snapshot from 0, in file order.
    float time = 0.0f;          // Its match time in milliseconds.
    Kind kind = Kind::Capture;
    // Capture: the side that gained the pucks. Lead: the new leader (Neutral for a tie).
    // Seam: the sled's colour.
    VantorSpecs::Color side = VantorSpecs::Color::Neutral;
    // Capture: the number of pucks (their numbers start at `detail` in PuckNumbers()).
    // Lead: the pucks red holds. Seam: the sled's number. Gap: unused.
    std::uint8_t a = 0;
    // Lead: the pucks blue holds. Seam: SeamX | SeamY. Capture, gap: unused.
    std::uint8_t b = 0;
    // Capture: offset into PuckNumbers(). Lead: the previous leader. Gap: the previous
    // snapshot's time as float bits. Seam: unused.
    std::uint32_t detail = 0;
};
static_assert(sizeof(Event) == 16, "events stay compact");

class Finder {
  public:
    // Forgets everything (a new file).
    void Clear();
    // Takes the next snapshot of the file (number Snapshots()) and appends its events in
    // this order: gap, captures (red, then blue), lead change, seam crossings by sled.
    // The first snapshot sets the baseline and gives no capture or lead event.
    void Add(float time, const VantorSpecs::Pucks& pucks, const VantorSpecs::Sleds& sleds);
    void Add(const VantorSpecs::Snapshot& s) { Add(s.time, s.pucks, s.sleds); }

    std::size_t Snapshots() const { return snapshots_; }
    const std::vector<Event>& Events() const { return events_; }
    // The numbers (0 .. 111) of the pucks a capture event took, in increasing order;
    // empty for other kinds.
    std::span<const std::uint8_t> PuckNumbers(const Event& e) const;
    // The previous time of a gap event.
    static float GapPrevious(const Event& e);

  private:
    std::vector<Event> events_;
    std::vector<std::uint8_t> puckNumbers_;
    std::array<VantorSpecs::Color, VantorSpecs::NumPucks> colors_{};
    std::array<VantorSpecs::Line, VantorSpecs::NumSleds> newest_{};
    std::array<bool, VantorSpecs::NumSleds> hasNewest_{};
    VantorSpecs::Color leader_ = VantorSpecs::Color::Neutral;
    float time_ = 0.0f;
    std::size_t snapshots_ = 0;
};

// The index of the first event at or after snapshot `from` + 1 (next) or the last before
// snapshot `from` (previous) whose kind is in `kinds` (bit 1 << Kind); -1 when none.
std::ptrdiff_t NextEvent(const std::vector<Event>& events, std::size_t from, unsigned kinds);
std::ptrdiff_t PreviousEvent(const std::vector<Event>& events, std::size_t from, unsigned kinds);

} // namespace MatchEvents
