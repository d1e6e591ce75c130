/*
 * Draws the boxes and the timeline over the field, and converts between snapshots, fractions of
 * the timeline and pixel columns. Text is first gathered as lines, then Box measures and paints
 * them; the timeline is painted directly. All drawing goes through a port made by Fresh, so it
 * does not depend on the state of the caller's port. Column and fraction conversions use the same
 * field edges, so a click on the mark leads back to its place.
 */
#include "viewer/StatusOverlay.h"

#include "viewer/TransportClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace StatusOverlay {

namespace {

// Pixel sizes the box is computed from: the width of a character, the distance between baselines,
// and the border around the text.
constexpr int Glyph = 8;
constexpr int LineHeight = 10;
constexpr int Margin = 4;

std::string Seconds(float ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
    return text;
}

// A port of its own over the same bitmap, so the caller's pens, mode and font stay.
platform::RasterPort Fresh(const platform::RasterPort& port) {
    platform::RasterPort own(port.GetBitMap());
    own.SetFont(nullptr);
    own.SetSoftStyle(0, ~0u);
    own.SetAfPt({});
    own.SetDrPt(0xFFFF);
    own.SetDrMd(platform::DrawMode::Jam2);
    own.SetAPen(LightPen);
    own.SetBPen(DarkPen);
    return own;
}

// Lines of text in a dark box whose top-left corner is (left, top).
void Box(platform::RasterPort& port, int left, int top, const std::vector<std::string>& lines) {
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    platform::RasterPort own = Fresh(port);
    // RectFill includes its last column and row, hence the -1. Three lines with a longest one of
    // 10 characters give a box 88 pixels wide and 38 high.
    own.SetAPen(DarkPen);
    own.RectFill(left, top, left + 2 * Margin + static_cast<int>(widest) * Glyph - 1,
                 top + 2 * Margin + static_cast<int>(lines.size()) * LineHeight - 1);
    own.SetAPen(LightPen);
    // Text is placed by its baseline, not by its top edge, so the first line starts 7 pixels below
    // the margin.
    int baseline = top + Margin + 7;
    for (const std::string& line : lines) {
        own.Move(left + Margin, baseline);
        own.Text(line);
        baseline += LineHeight;
    }
}

} // namespace

// Pucks of any other colour count for neither side.
Sides CountPucks(const VantorSpecs::Pucks& pucks) {
    Sides sides;
    for (const VantorSpecs::Puck& puck : pucks) {
        if (puck.color == VantorSpecs::Color::Red) ++sides.red;
        if (puck.color == VantorSpecs::Color::Blue) ++sides.blue;
    }
    return sides;
}

// The last snapshot lies at exactly 1: number 50 of 101 gives 0.5. With one snapshot or none the
// divisor would be unusable, so the answer is 0.
double SnapshotFraction(std::size_t index, std::size_t count) {
    return count > 1 ? static_cast<double>(index) / static_cast<double>(count - 1) : 0.0;
}

std::string SpeedText(float speed) {
    // Runs parallel to TransportClock::SpeedSteps: a change to the number or order of the steps
    // there must be made here too. Speeds that match no step exactly, such as 3, are printed as a
    // number ("3x").
    const char* const steps[] = {"1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x"};
    for (std::size_t i = 0; i < TransportClock::SpeedSteps.size(); ++i)
        if (speed == TransportClock::SpeedSteps[i]) return steps[i];
    char text[32];
    std::snprintf(text, sizeof text, "%.3gx", static_cast<double>(speed));
    return text;
}

// The first four lines are always present, and a count of 0 shows as "?". The others appear only
// when they have text, so the height of the box varies.
std::vector<std::string> StatusLines(const Status& s) {
    std::vector<std::string> lines;
    lines.push_back("time " + Seconds(s.timeMs) + " / " +
                    (s.count > 0 ? Seconds(s.lastTimeMs) + " s" : std::string("? s")));
    lines.push_back("snapshot " + std::to_string(s.number) + " / " +
                    (s.count > 0 ? std::to_string(s.count) : std::string("?")));
    lines.push_back("speed " + SpeedText(s.speed) + (s.paused ? "  paused" : ""));
    lines.push_back("red " + std::to_string(s.red) + "  blue " + std::to_string(s.blue));
    if (!s.shown.empty()) lines.push_back(s.shown);
    if (!s.drawings.empty()) lines.push_back(s.drawings);
    if (!s.event.empty()) lines.push_back(s.event);
    if (!s.log.empty()) {
        std::string log = "log: " + s.log;
        // Three characters make room for the dots, so a shortened line, with its "log: " prefix,
        // is exactly MaxLineChars long.
        if (log.size() > MaxLineChars) log = log.substr(0, MaxLineChars - 3) + "...";
        lines.push_back(log);
    }
    if (!s.note.empty()) lines.push_back(s.note);
    return lines;
}

void DrawStatus(platform::RasterPort& port, const Status& status) {
    Box(port, FieldLeft + 5, FieldTop + 5, StatusLines(status));
}

// Clamping keeps the column on the field: 0 gives FieldLeft and 1 gives FieldRight, itself a
// drawable column.
int TimelineColumn(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    return FieldLeft + static_cast<int>(std::lround(fraction * (FieldRight - FieldLeft)));
}

// Later parts cover earlier ones: background, line of progress, ticks, then the mark, which stays
// visible where a tick shares its column.
void DrawTimeline(platform::RasterPort& port, double fraction, std::span<const Tick> ticks) {
    platform::RasterPort own = Fresh(port);
    own.SetAPen(DarkPen);
    own.RectFill(FieldLeft, TimelineTop, FieldRight, FieldBottom);
    const int mark = TimelineColumn(fraction);
    own.SetAPen(LightPen);
    own.RectFill(FieldLeft, TimelineTop + 2, mark, TimelineTop + 3);
    for (const Tick& tick : ticks) {
        const int column = TimelineColumn(tick.fraction);
        own.SetAPen(tick.pen);
        own.RectFill(column, TimelineTop, column, FieldBottom);
    }
    own.SetAPen(LightPen);
    // The mark is three columns wide, cut to two at either end of the field.
    own.RectFill(std::max(FieldLeft, mark - 1), TimelineTop, std::min(FieldRight, mark + 1),
                 FieldBottom);
}

void DrawHelp(platform::RasterPort& port, std::span<const ViewerKeys::Row> rows) {
    std::vector<std::string> lines{"Keys", ""};
    std::size_t keyWidth = 0;
    for (const ViewerKeys::Row& row : rows)
        keyWidth = std::max(keyWidth, std::string(row.keys).size());
    for (const ViewerKeys::Row& row : rows) {
        std::string line = row.keys;
        // Pads the keys to one width so that the descriptions line up: if the longest is 6
        // characters, they start at column 8.
        line.resize(keyWidth + 2, ' ');
        lines.push_back(line + row.what);
    }
    lines.push_back("");
    lines.push_back("Click or drag on the timeline (H) to seek;");
    lines.push_back("drop a trace file on the window to replay it.");
    lines.push_back("Any key closes this help.");
    Box(port, FieldLeft + 60, FieldTop + 150, lines);
}

// The clickable band has its own top edge, TimelineHitTop, apart from the TimelineTop used for
// drawing.
bool OnTimeline(int x, int y) {
    return x >= FieldLeft && x <= FieldRight && y >= TimelineHitTop && y <= FieldBottom;
}

// The reverse of TimelineColumn. A drag beyond the field's sides is held at 0 or 1, and the cast
// keeps the division from being done in integers.
double TimelineFraction(int x) {
    return std::clamp(static_cast<double>(x - FieldLeft) / (FieldRight - FieldLeft), 0.0, 1.0);
}

} // namespace StatusOverlay
