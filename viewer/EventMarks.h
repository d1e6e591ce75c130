#pragma once
// What the viewer shows of the match events: which kinds the E key has chosen, the
// coloured ticks on the timeline and the words the status box gives the events at the
// snapshot on screen.

#include "model/MatchEvents.h"
#include "platform/RasterPort.h"
#include "viewer/StatusOverlay.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace EventMarks {

// The choices E cycles through, in order: all kinds, captures, lead changes, seam
// crossings, none.
inline constexpr int NumChoices = 5;
// The kinds of a choice (an empty set for none).
MatchEvents::KindSet KindsOf(int choice);
// The choice after `choice` (after none comes all again).
int NextChoice(int choice);
// "all events", "captures", "lead changes", "seam crossings", "no events".
const char* ChoiceName(int choice);

// The pen of a kind's ticks, given the pens of the graphics library's colour indices:
// captures in their side's colour, lead changes yellow, seam crossings cyan, gaps magenta.
platform::Pen TickPen(const MatchEvents::Event& e,
                      const std::function<platform::Pen(uint32_t)>& pen);

// One tick per event of the chosen kinds, at its snapshot's place among `count`
// snapshots (as the timeline places the snapshot on screen).
std::vector<StatusOverlay::Tick> Ticks(const MatchEvents::Finder& events, std::size_t count,
                                       MatchEvents::KindSet kinds,
                                       const std::function<platform::Pen(uint32_t)>& pen);

// The events of the chosen kinds at snapshot n, as Summary words joined by "; "; empty
// when there is none.
std::string AtSnapshot(const MatchEvents::Finder& events, std::size_t n,
                       MatchEvents::KindSet kinds);

} // namespace EventMarks
