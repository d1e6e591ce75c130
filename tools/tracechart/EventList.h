#pragma once
// The match events of a trace as text for people and their scripts: one line per event
// (match time in seconds, snapshot number from 1, the kind's word, then details), or CSV
// rows under a header.

#include "model/MatchEvents.h"

#include <string>

namespace EventList {

// "   12.340  #57    capture Red takes 3 pucks: 0 2 111", "    1.500  #4     lead    Blue
// 15 to 10 (was Red)" (no line feed).
std::string TextLine(const MatchEvents::Finder& finder, const MatchEvents::Event& e);

// time_s,snapshot,kind,side,count,red,blue,detail
std::string CsvHeader();
// One row: side is the capturing side, the new leader ("Tie" for a tie), or the sled's
// colour; count the pucks of a capture; red and blue the pucks held after a lead change;
// detail the puck numbers of a capture (blank separated), the previous leader, the sled
// number and axes of a seam crossing ("sled 0 x"), or the previous time of a gap.
std::string CsvLine(const MatchEvents::Finder& finder, const MatchEvents::Event& e);

} // namespace EventList
