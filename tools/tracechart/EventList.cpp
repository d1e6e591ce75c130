/*
 * Turns match events into one line of text or one CSV row each, without a line feed. Both forms
 * get the puck numbers of a capture from the finder and the rest from the event itself. Times come
 * in as milliseconds and leave as seconds, and snapshot indices that count from 0 inside count
 * from 1 in the output.
 */
#include "tools/tracechart/EventList.h"

#include <cstdio>

namespace EventList {

namespace {

using MatchEvents::Kind;
using VantorSpecs::Color;

std::string Start(const MatchEvents::Event& e) {
    char text[64];
    // The widths line up the columns: 12340 ms at snapshot index 56 gives "   12.340  #57
    // capture ", with the kind padded to 8 characters.
    std::snprintf(text, sizeof text, "%9.3f  #%-5zu %-8s", static_cast<double>(e.time) / 1000.0,
                  static_cast<std::size_t>(e.snapshot) + 1, KindWord(e.kind));
    return text;
}

std::string PuckList(const MatchEvents::Finder& finder, const MatchEvents::Event& e) {
    std::string list;
    for (const std::uint8_t n : finder.PuckNumbers(e)) {
        if (!list.empty()) list += ' ';
        list += std::to_string(n);
    }
    return list;
}

std::string Seconds(float ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
    return text;
}

const char* LeaderName(Color side) {
    return side == Color::Neutral ? "Tie" : MatchEvents::SideName(side);
}

} // namespace

std::string TextLine(const MatchEvents::Finder& finder, const MatchEvents::Event& e) {
    std::string line = Start(e);
    // The kind's word is already on the line; a summary that starts with it drops it.
    std::string summary = MatchEvents::Summary(e);
    // A summary that does not start with the word and colon stays whole; a summary shorter than
    // the prefix simply compares unequal.
    const std::string prefix = std::string(MatchEvents::KindWord(e.kind)) + ": ";
    if (summary.compare(0, prefix.size(), prefix) == 0) summary.erase(0, prefix.size());
    line += summary;
    if (e.kind == Kind::Capture) line += ": " + PuckList(finder, e);
    if (e.kind == Kind::Lead) {
        line += " (was ";
        line += LeaderName(e.PreviousLeader());
        line += ")";
    }
    return line;
}

std::string CsvHeader() {
    return "time_s,snapshot,kind,side,count,red,blue,detail";
}

std::string CsvLine(const MatchEvents::Finder& finder, const MatchEvents::Event& e) {
    std::string row = Seconds(e.time) + "," + std::to_string(e.snapshot + 1) + "," +
                      MatchEvents::KindWord(e.kind) + ",";
    // Each case adds four commas to the three already in the row, which makes the header's eight
    // fields; fields that do not apply stay empty, as red and blue do for a capture.
    switch (e.kind) {
    case Kind::Capture:
        row += std::string(MatchEvents::SideName(e.side)) + "," + std::to_string(e.CaptureCount()) +
               ",,," + PuckList(finder, e);
        break;
    case Kind::Lead:
        row += std::string(LeaderName(e.side)) + ",," + std::to_string(e.RedHeld()) + "," +
               std::to_string(e.BlueHeld()) + "," + LeaderName(e.PreviousLeader());
        break;
    case Kind::Seam:
        row +=
            std::string(MatchEvents::SideName(e.side)) + ",,,,sled " + std::to_string(e.SeamSled());
        if (e.SeamAxes() & MatchEvents::SeamX) row += " x";
        if (e.SeamAxes() & MatchEvents::SeamY) row += " y";
        break;
    case Kind::Gap: row += ",,,," + Seconds(e.GapPrevious()); break;
    }
    return row;
}

} // namespace EventList
