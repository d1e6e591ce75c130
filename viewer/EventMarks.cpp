/*
 * Turns the viewer's event choice into a set of kinds and uses such a set to filter a Finder's
 * events. Ticks gives the matching events a place and a pen for the timeline, while AtSnapshot
 * puts those of one snapshot into words.
 */
#include "viewer/EventMarks.h"

#include "graphics/GraphRegion.h"

#include <algorithm>

namespace EventMarks {

namespace {

using MatchEvents::Kind;
using MatchEvents::KindSet;

} // namespace

KindSet KindsOf(int choice) {
    switch (choice) {
    case 0: return KindSet::All();
    // Gap events have no choice of their own, so no choice from 1 to 4 selects them.
    case 1: return Kind::Capture;
    case 2: return Kind::Lead;
    case 3: return Kind::Seam;
    default: return {};
    }
}

int NextChoice(int choice) {
    return choice >= 0 && choice < NumChoices - 1 ? choice + 1 : 0;
}

const char* ChoiceName(int choice) {
    // The order must follow the cases of KindsOf, or the name shown would not fit the events.
    static const char* const names[NumChoices] = {"all events", "captures", "lead changes",
                                                  "seam crossings", "no events"};
    return choice >= 0 && choice < NumChoices ? names[choice] : names[0];
}

platform::Pen TickPen(const MatchEvents::Event& e,
                      const std::function<platform::Pen(uint32_t)>& pen) {
    using VantorSpecs::Color;
    switch (e.kind) {
    case Kind::Capture:
        return pen(e.side == Color::Red ? SimpleGraphics::RedColor : SimpleGraphics::BlueColor);
    case Kind::Lead: return pen(SimpleGraphics::YellowColor);
    case Kind::Seam: return pen(SimpleGraphics::CyanColor);
    case Kind::Gap: return pen(SimpleGraphics::MagentaColor);
    }
    return pen(SimpleGraphics::White);
}

std::vector<StatusOverlay::Tick> Ticks(const MatchEvents::Finder& events, std::size_t count,
                                       KindSet kinds,
                                       const std::function<platform::Pen(uint32_t)>& pen) {
    std::vector<StatusOverlay::Tick> ticks;
    for (const MatchEvents::Event& e : events.Events()) {
        if (!kinds.Has(e.kind)) continue;
        // Snapshot 50 of 101 lies at 50 / 100 = 0.5. With one snapshot or none the place is 0,
        // which avoids dividing by zero and wrapping the unsigned count - 1.
        const double fraction =
            count > 1 ? static_cast<double>(e.snapshot) / static_cast<double>(count - 1) : 0.0;
        ticks.push_back({std::min(fraction, 1.0), TickPen(e, pen)});
    }
    return ticks;
}

std::string AtSnapshot(const MatchEvents::Finder& events, std::size_t n, KindSet kinds) {
    const std::vector<MatchEvents::Event>& all = events.Events();
    // The binary search relies on the events being sorted by snapshot; it stops at the first one
    // not before n.
    auto it =
        std::lower_bound(all.begin(), all.end(), n,
                         [](const MatchEvents::Event& e, std::size_t k) { return e.snapshot < k; });
    std::string text;
    for (; it != all.end() && it->snapshot == n; ++it) {
        if (!kinds.Has(it->kind)) continue;
        // Tests the text rather than the position, so events skipped by kind leave no stray
        // separator.
        if (!text.empty()) text += "; ";
        text += MatchEvents::Summary(*it);
    }
    return text;
}

} // namespace EventMarks
