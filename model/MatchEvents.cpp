/*
 * Turns a stream of snapshots into a list of match events and offers wording and searches for that
 * list. Finder::Add compares each snapshot with what it kept of the one before, appends events for
 * the differences, and only then replaces what it kept. Capture events hold an offset into a byte
 * array shared by the Finder, so their puck numbers can be read only through the Finder that made
 * them. NextEvent and PreviousEvent search by halves and rely on snapshots being added in order.
 */
#include "model/MatchEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace MatchEvents {

namespace {

using VantorSpecs::Color;

// Counts of red and blue pucks; other colours count for nobody.
std::array<int, 2> Held(const VantorSpecs::Pucks& pucks) {
    std::array<int, 2> held{};
    for (const VantorSpecs::Puck& p : pucks) {
        if (p.color == Color::Red) ++held[0];
        if (p.color == Color::Blue) ++held[1];
    }
    return held;
}

// Equal counts, including none on either side, give Neutral, so entering or leaving a tie is a
// change of leader too.
Color Leader(const std::array<int, 2>& held) {
    if (held[0] > held[1]) return Color::Red;
    if (held[1] > held[0]) return Color::Blue;
    return Color::Neutral;
}

bool SameLine(const VantorSpecs::Line& a, const VantorSpecs::Line& b) {
    return a.p1.x == b.p1.x && a.p1.y == b.p1.y && a.p2.x == b.p2.x && a.p2.y == b.p2.y;
}

// The shift binds tighter than the mask: kinds 5 (binary 101) holds Capture (0) and Seam (2), but
// not Lead or Gap.
bool KindIn(Kind kind, unsigned kinds) {
    return (kinds >> static_cast<unsigned>(kind) & 1u) != 0;
}

} // namespace

const char* KindWord(Kind kind) {
    switch (kind) {
    case Kind::Capture: return "capture";
    case Kind::Lead: return "lead";
    case Kind::Seam: return "seam";
    case Kind::Gap: return "gap";
    }
    return "unknown";
}

const char* SideName(Color side) {
    if (side == Color::Red) return "Red";
    if (side == Color::Blue) return "Blue";
    return "Neutral";
}

std::string Summary(const Event& e) {
    char text[96];
    switch (e.kind) {
    case Kind::Capture:
        std::snprintf(text, sizeof text, "%s takes %d puck%s", SideName(e.side), e.a,
                      e.a == 1 ? "" : "s");
        break;
    case Kind::Lead: {
        // The named side's count comes first: red 30 and blue 31 read "Blue 31 to 30".
        const bool blue = e.side == Color::Blue;
        std::snprintf(text, sizeof text, "lead: %s %d to %d",
                      e.side == Color::Neutral ? "tie" : SideName(e.side), blue ? e.b : e.a,
                      blue ? e.a : e.b);
        break;
    }
    case Kind::Seam:
        // Both axes must be tested first, since 3 also has the SeamX bit set.
        std::snprintf(text, sizeof text, "%s sled crosses the seam in %s", SideName(e.side),
                      e.b == (SeamX | SeamY) ? "x and y"
                      : (e.b & SeamX)        ? "x"
                                             : "y");
        break;
    case Kind::Gap:
        std::snprintf(text, sizeof text, "gap: %.3f s after %.3f s",
                      static_cast<double>(e.time) / 1000.0,
                      static_cast<double>(Finder::GapPrevious(e)) / 1000.0);
        break;
    default: text[0] = '\0';
    }
    return text;
}

void Finder::Clear() {
    *this = Finder{};
}

void Finder::Add(float time, const VantorSpecs::Pucks& pucks, const VantorSpecs::Sleds& sleds) {
    const auto number = static_cast<std::uint32_t>(snapshots_);
    const bool first = snapshots_ == 0;
    Event base;
    base.snapshot = number;
    base.time = time;

    // NaN times count as gaps too: they are not later than anything.
    if (!first && !(time > time_)) {
        Event e = base;
        e.kind = Kind::Gap;
        // Copies the float's bits unchanged, so GapPrevious gets back the exact time, even a NaN.
        std::memcpy(&e.detail, &time_, sizeof e.detail);
        events_.push_back(e);
    }

    if (!first) {
        for (const Color side : {Color::Red, Color::Blue}) {
            // Each side gets its own pass so its numbers lie together. If pucks 4 and 9 turn red
            // and 2 turns blue, an empty array becomes 4, 9, 2: red starts at 0 with count 2, blue
            // at 2 with count 1.
            const auto start = static_cast<std::uint32_t>(puckNumbers_.size());
            for (std::size_t i = 0; i < pucks.size(); ++i) {
                if (pucks[i].color == side && colors_[i] != side) {
                    puckNumbers_.push_back(static_cast<std::uint8_t>(i));
                }
            }
            const auto count = static_cast<std::uint32_t>(puckNumbers_.size()) - start;
            if (count == 0) continue;
            Event e = base;
            e.kind = Kind::Capture;
            e.side = side;
            e.a = static_cast<std::uint8_t>(count);
            e.detail = start;
            events_.push_back(e);
        }
    }

    const std::array<int, 2> held = Held(pucks);
    const Color leader = Leader(held);
    if (!first && leader != leader_) {
        Event e = base;
        e.kind = Kind::Lead;
        e.side = leader;
        e.a = static_cast<std::uint8_t>(held[0]);
        e.b = static_cast<std::uint8_t>(held[1]);
        e.detail = static_cast<std::uint32_t>(leader_);
        events_.push_back(e);
    }

    for (std::size_t s = 0; s < sleds.size(); ++s) {
        const VantorSpecs::Sled& sled = sleds[s];
        if (VantorSpecs::TrailSegmentCount(sled) < 1) {
            // Forgetting the segment lets a trail that returns report a crossing again, even at
            // the same place.
            hasNewest_[s] = false;
            continue;
        }
        const VantorSpecs::Line line = VantorSpecs::TrailSegment(sled, 1);
        // A trail that did not move keeps its newest segment: one crossing, one event.
        const bool same = hasNewest_[s] && SameLine(line, newest_[s]);
        newest_[s] = line;
        hasNewest_[s] = true;
        // There is no test for the first snapshot here, so a seam segment already present in it
        // gives an event.
        if (same || !VantorSpecs::IsHidden(line)) continue;
        Event e = base;
        e.kind = Kind::Seam;
        e.side = sled.color;
        e.a = static_cast<std::uint8_t>(s);
        if (std::abs(line.p1.x - line.p2.x) == VantorSpecs::FieldSize) e.b |= SeamX;
        if (std::abs(line.p1.y - line.p2.y) == VantorSpecs::FieldSize) e.b |= SeamY;
        events_.push_back(e);
    }

    for (std::size_t i = 0; i < pucks.size(); ++i) colors_[i] = pucks[i].color;
    leader_ = leader;
    // Kept even after a gap: times 200, 150, 180 give one gap, at 150, because 180 is compared
    // with 150.
    time_ = time;
    ++snapshots_;
}

std::span<const std::uint8_t> Finder::PuckNumbers(const Event& e) const {
    if (e.kind != Kind::Capture) return {};
    const std::size_t start = e.detail;
    // Checking start first keeps the subtraction from wrapping below zero. The returned span is
    // valid only until puckNumbers_ next grows or is cleared.
    if (start > puckNumbers_.size() || e.a > puckNumbers_.size() - start) return {};
    return std::span<const std::uint8_t>(puckNumbers_).subspan(start, e.a);
}

float Finder::GapPrevious(const Event& e) {
    float time = 0.0f;
    std::memcpy(&time, &e.detail, sizeof time);
    return time;
}

std::ptrdiff_t NextEvent(const std::vector<Event>& events, std::size_t from, unsigned kinds) {
    // Skips all events of snapshot `from` itself: with events at snapshots 2, 5, 5, 9, from 5
    // begins at index 3.
    auto it = std::upper_bound(events.begin(), events.end(), from,
                               [](std::size_t n, const Event& e) { return n < e.snapshot; });
    for (; it != events.end(); ++it) {
        if (KindIn(it->kind, kinds)) return it - events.begin();
    }
    return -1;
}

std::ptrdiff_t PreviousEvent(const std::vector<Event>& events, std::size_t from, unsigned kinds) {
    // Finds the first event not before `from`, then walks back: with events at 2, 5, 5, 9, from 9
    // tries index 2 first.
    auto it = std::lower_bound(events.begin(), events.end(), from,
                               [](const Event& e, std::size_t n) { return e.snapshot < n; });
    while (it != events.begin()) {
        --it;
        if (KindIn(it->kind, kinds)) return it - events.begin();
    }
    return -1;
}

} // namespace MatchEvents
