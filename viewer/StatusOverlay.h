#pragma once
// What the viewer draws over the field on request: the status box (match time, snapshot
// number, speed, paused, pucks per side, and a note such as a jump's progress), the
// timeline along the bottom edge of the field, and the help box that lists the keys.
// Everything is drawn in the built-in font with a dark backing so that it reads on the
// green field, into the raster port of the buffer being drawn; the port's own drawing
// state is left as it was.

#include "model/VantorSpecs.h"
#include "platform/RasterPort.h"
#include "viewer/ViewerKeys.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace StatusOverlay {

struct Status {
    float timeMs = 0.0f;
    float lastTimeMs = 0.0f; // Time of the last snapshot, when the end is known.
    std::size_t number = 1;  // Snapshot number from 1.
    std::size_t count = 0;   // Snapshots in the file; 0 while unknown.
    float speed = 1.0f;
    bool paused = false;
    int red = 0, blue = 0;
    std::string note;     // An extra line; empty for none.
    std::string event;    // The events at this snapshot; empty for none.
    std::string shown;    // Which kinds of events are shown, unless all; empty for all.
    std::string drawings; // Which layers of a player's drawings are shown, unless all.
    std::string log;      // The player's log line of this snapshot; empty for none.
};

// The widest line the status box holds, in characters: a longer log line is cut to it.
inline constexpr std::size_t MaxLineChars = 96;

// A mark on the timeline: where (0 to 1) and in which pen.
struct Tick {
    double fraction = 0.0;
    platform::Pen pen = 2;
};

// The pucks of each side in a snapshot.
struct Sides {
    int red = 0, blue = 0;
};
Sides CountPucks(const VantorSpecs::Pucks& pucks);

// Where snapshot `index` (from 0) of `count` lies on the timeline, 0 to 1.
double SnapshotFraction(std::size_t index, std::size_t count);

// The lines of the status box; the log line cut to MaxLineChars, ending in "...".
std::vector<std::string> StatusLines(const Status& status);
// "1/8x", "1/4x", "1/2x", "1x", "2x", ... "16x"; other speeds with up to three decimals.
std::string SpeedText(float speed);

// The only pens the overlays draw with: the classic black and white every screen has.
inline constexpr platform::Pen DarkPen = 1;
inline constexpr platform::Pen LightPen = 2;

// The field's place in a buffer (outer window coordinates): columns and rows 5 to 805.
inline constexpr int FieldLeft = 5, FieldTop = 5, FieldRight = 805, FieldBottom = 805;
// The timeline: the lowest rows of the field; clicks count a little above it as well.
inline constexpr int TimelineTop = FieldBottom - 5;
inline constexpr int TimelineHitTop = FieldBottom - 14;

void DrawStatus(platform::RasterPort& port, const Status& status);
// `fraction` (0 to 1) is where the snapshot on screen lies in the match; each tick is a
// column of the timeline's height in its pen, under the mark of the snapshot on screen.
void DrawTimeline(platform::RasterPort& port, double fraction, std::span<const Tick> ticks = {});
// The column of the timeline that a fraction stands for.
int TimelineColumn(double fraction);
void DrawHelp(platform::RasterPort& port, std::span<const ViewerKeys::Row> rows);

// Whether a point of the window lies on the timeline, and the fraction it stands for
// (clamped to 0..1).
bool OnTimeline(int x, int y);
double TimelineFraction(int x);

} // namespace StatusOverlay
