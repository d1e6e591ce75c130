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

Color Leader(const std::array<int, 2>& held) {
    if (held[0] > held[1]) return Color::Red;
    if (held[1] > held[0]) return Color::Blue;
    return Color::Neutral;
}

bool SameLine(const VantorSpecs::Line& a, const VantorSpecs::Line& b) {
    return a.p1.x == b.p1.x && a.p1.y == b.p1.y && a.p2.x == b.p2.x && a.p2.y == b.p2.y;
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
        std::snprintf(text, sizeof text, "%s takes %d puck%s", SideName(e.side), e.CaptureCount(),
                      e.CaptureCount() == 1 ? "" : "s");
        break;
    case Kind::Lead: {
        const bool blue = e.side == Color::Blue;
        std::snprintf(text, sizeof text, "lead: %s %d to %d",
                      e.side == Color::Neutral ? "tie" : SideName(e.side),
                      blue ? e.BlueHeld() : e.RedHeld(), blue ? e.RedHeld() : e.BlueHeld());
        break;
    }
    case Kind::Seam:
        std::snprintf(text, sizeof text, "%s sled crosses the seam in %s", SideName(e.side),
                      e.SeamAxes() == (SeamX | SeamY) ? "x and y"
                      : (e.SeamAxes() & SeamX)        ? "x"
                                                      : "y");
        break;
    case Kind::Gap:
        std::snprintf(text, sizeof text, "gap: %.3f s after %.3f s",
                      static_cast<double>(e.time) / 1000.0,
                      static_cast<double>(e.GapPrevious()) / 1000.0);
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

    // NaN times count as gaps too: they are not later than anything.
    if (!first && !(time > time_)) {
        events_.push_back(Event::Gap(number, time, time_));
    }

    if (!first) {
        for (const Color side : {Color::Red, Color::Blue}) {
            const auto start = static_cast<std::uint32_t>(puckNumbers_.size());
            for (std::size_t i = 0; i < pucks.size(); ++i) {
                if (pucks[i].color == side && colors_[i] != side) {
                    puckNumbers_.push_back(static_cast<std::uint8_t>(i));
                }
            }
            const auto count = static_cast<std::uint32_t>(puckNumbers_.size()) - start;
            if (count == 0) continue;
            events_.push_back(Event::Capture(number, time, side, static_cast<int>(count), start));
        }
    }

    const std::array<int, 2> held = Held(pucks);
    const Color leader = Leader(held);
    if (!first && leader != leader_) {
        events_.push_back(Event::Lead(number, time, leader, held[0], held[1], leader_));
    }

    for (std::size_t s = 0; s < sleds.size(); ++s) {
        const VantorSpecs::Sled& sled = sleds[s];
        if (VantorSpecs::TrailSegmentCount(sled) < 1) {
            hasNewest_[s] = false;
            continue;
        }
        const VantorSpecs::Line line = VantorSpecs::TrailSegment(sled, 1);
        // A trail that did not move keeps its newest segment: one crossing, one event.
        const bool same = hasNewest_[s] && SameLine(line, newest_[s]);
        newest_[s] = line;
        hasNewest_[s] = true;
        if (same || !VantorSpecs::IsHidden(line)) continue;
        std::uint8_t axes = 0;
        if (std::abs(line.p1.x - line.p2.x) == VantorSpecs::FieldSize) axes |= SeamX;
        if (std::abs(line.p1.y - line.p2.y) == VantorSpecs::FieldSize) axes |= SeamY;
        events_.push_back(Event::Seam(number, time, sled.color, static_cast<int>(s), axes));
    }

    for (std::size_t i = 0; i < pucks.size(); ++i) colors_[i] = pucks[i].color;
    leader_ = leader;
    time_ = time;
    ++snapshots_;
}

std::span<const std::uint8_t> Finder::PuckNumbers(const Event& e) const {
    if (e.kind != Kind::Capture) return {};
    const std::size_t start = e.detail_;
    if (start > puckNumbers_.size() || e.a_ > puckNumbers_.size() - start) return {};
    return std::span<const std::uint8_t>(puckNumbers_).subspan(start, e.a_);
}

Event Event::Capture(std::uint32_t number, float at, Color side, int count,
                     std::uint32_t firstPuck) {
    Event e(number, at, Kind::Capture, side);
    e.a_ = static_cast<std::uint8_t>(count);
    e.detail_ = firstPuck;
    return e;
}

Event Event::Lead(std::uint32_t number, float at, Color leader, int red, int blue, Color previous) {
    Event e(number, at, Kind::Lead, leader);
    e.a_ = static_cast<std::uint8_t>(red);
    e.b_ = static_cast<std::uint8_t>(blue);
    e.detail_ = static_cast<std::uint32_t>(previous);
    return e;
}

Event Event::Seam(std::uint32_t number, float at, Color colour, int sled, std::uint8_t axes) {
    Event e(number, at, Kind::Seam, colour);
    e.a_ = static_cast<std::uint8_t>(sled);
    e.b_ = axes;
    return e;
}

Event Event::Gap(std::uint32_t number, float at, float previous) {
    Event e(number, at, Kind::Gap);
    std::memcpy(&e.detail_, &previous, sizeof e.detail_);
    return e;
}

float Event::GapPrevious() const {
    float previous = 0.0f;
    std::memcpy(&previous, &detail_, sizeof previous);
    return previous;
}

std::ptrdiff_t NextEvent(const std::vector<Event>& events, std::size_t from, KindSet kinds) {
    auto it = std::upper_bound(events.begin(), events.end(), from,
                               [](std::size_t n, const Event& e) { return n < e.snapshot; });
    for (; it != events.end(); ++it) {
        if (kinds.Has(it->kind)) return it - events.begin();
    }
    return -1;
}

std::ptrdiff_t PreviousEvent(const std::vector<Event>& events, std::size_t from, KindSet kinds) {
    auto it = std::lower_bound(events.begin(), events.end(), from,
                               [](const Event& e, std::size_t n) { return e.snapshot < n; });
    while (it != events.begin()) {
        --it;
        if (kinds.Has(it->kind)) return it - events.begin();
    }
    return -1;
}

} // namespace MatchEvents
