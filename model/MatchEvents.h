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

// A choice of kinds, for the event lists, jumps and marks that show only some.
class KindSet {
  public:
    constexpr KindSet() = default;
    constexpr KindSet(Kind kind) : bits_(Bit(kind)) {} // NOLINT: a kind is a set of one.
    static constexpr KindSet All() { return KindSet((1u << NumKinds) - 1); }
    constexpr bool Has(Kind kind) const { return (bits_ & Bit(kind)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr KindSet operator|(KindSet other) const { return KindSet(bits_ | other.bits_); }
    constexpr bool operator==(const KindSet&) const = default;

  private:
    constexpr explicit KindSet(unsigned bits) : bits_(bits) {}
    static constexpr unsigned Bit(Kind kind) { return 1u << static_cast<unsigned>(kind); }
    unsigned bits_ = 0;
};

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

// An event packs what its kind says into 16 bytes; the accessors of one kind answer only
// for events of that kind.
struct Event {
    Event() = default;
    // An event of `kind` at a snapshot, with none of its kind's details yet.
    Event(std::uint32_t number, float at, Kind what,
          VantorSpecs::Color who = VantorSpecs::Color::Neutral)
        : snapshot(number), time(at), kind(what), side(who) {}

    std::uint32_t snapshot = 0; // Number of the snapshot from 0, in file order.
    float time = 0.0f;          // Its match time in milliseconds.
    Kind kind = Kind::Capture;
    // Capture: the side that gained the pucks. Lead: the new leader (Neutral for a tie).
    // Seam: the sled's colour.
    VantorSpecs::Color side = VantorSpecs::Color::Neutral;

    // The events of each kind with their details.
    static Event Capture(std::uint32_t number, float at, VantorSpecs::Color side, int count,
                         std::uint32_t firstPuck);
    static Event Lead(std::uint32_t number, float at, VantorSpecs::Color leader, int red, int blue,
                      VantorSpecs::Color previous);
    static Event Seam(std::uint32_t number, float at, VantorSpecs::Color colour, int sled,
                      std::uint8_t axes);
    static Event Gap(std::uint32_t number, float at, float previous);

    // Capture: how many pucks the side took (their numbers: Finder::PuckNumbers).
    int CaptureCount() const { return a_; }
    // Lead: the pucks each side holds after the change, and the leader before it.
    int RedHeld() const { return a_; }
    int BlueHeld() const { return b_; }
    VantorSpecs::Color PreviousLeader() const { return static_cast<VantorSpecs::Color>(detail_); }
    // Seam: the sled's number and the axes it crossed (SeamX | SeamY).
    int SeamSled() const { return a_; }
    std::uint8_t SeamAxes() const { return b_; }
    // Gap: the time of the snapshot before, in milliseconds.
    float GapPrevious() const;

  private:
    friend class Finder; // Reads where a capture's puck numbers start.
    std::uint8_t a_ = 0;
    std::uint8_t b_ = 0;
    std::uint32_t detail_ = 0; // Capture: offset into the puck numbers. Lead: the previous
                               // leader. Gap: the previous time's float bits.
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
// snapshot `from` (previous) whose kind is in `kinds`; -1 when none.
std::ptrdiff_t NextEvent(const std::vector<Event>& events, std::size_t from, KindSet kinds);
std::ptrdiff_t PreviousEvent(const std::vector<Event>& events, std::size_t from, KindSet kinds);

} // namespace MatchEvents
