#pragma once
// The fixed facts of the game shared by every program: the field, the numbers of
// pieces, the owner colours, the records of one recorded moment of a match, the walk
// over a sled's ring of trail points, and the seam query IsHidden.

#include <array>
#include <cstdint>

namespace VantorSpecs {

// Side of the square field in field units; both coordinates run from 0 to FieldSize.
inline constexpr float FieldSize = 800.0f;
inline constexpr int NumPucks = 112;
inline constexpr int NumBumpers = 4;
inline constexpr int NumSleds = 2;
// Capacity of the ring of trail points that each sled carries.
inline constexpr int TrailSize = 175;

// Owner of a puck, bumper or sled. Values above Neutral never occur in a valid record.
enum class Color : std::uint8_t { Red = 0, Blue = 1, Neutral = 2 };

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

// A straight segment, used for trail segments.
struct Line {
    Point p1;
    Point p2;
    bool operator==(const Line&) const = default;
};

struct Puck {
    Point pos;
    Color color = Color::Neutral;
    bool operator==(const Puck&) const = default;
};

struct Bumper {
    Point pos;
    Color color = Color::Neutral;
    bool operator==(const Bumper&) const = default;
};

struct Sled {
    Point pos;
    Color color = Color::Neutral;
    // Heading in radians; the sled points along (cos dir, sin dir). Not normalised.
    float dir = 0.0f;
    // Index at which the trail walk starts (0 to 174 while the trail holds points;
    // the trace reader sets -1 for an empty trail).
    std::int32_t trailHeadPos = -1;
    // Ring buffer of the points the sled has left behind.
    std::array<Point, TrailSize> trail{};
    // Number of valid entries of the ring, 0 to TrailSize.
    std::uint32_t trailNumPoints = 0;
    bool operator==(const Sled&) const = default;
};

using Pucks = std::array<Puck, NumPucks>;
using Bumpers = std::array<Bumper, NumBumpers>;
using Sleds = std::array<Sled, NumSleds>;

// One recorded moment of a match.
struct Snapshot {
    float time = 0.0f; // Milliseconds since the start of the match.
    Pucks pucks{};
    Bumpers bumpers{};
    Sleds sleds{};
    bool operator==(const Snapshot&) const = default;
};

// True when the segment is a seam segment: its ends lie exactly FieldSize apart in x or
// in y (a point on one edge joined to a point on the opposite edge). Pure.
bool IsHidden(const Line& line);

// The trail walk. Point k (k = 0 .. TrailWalkLength - 1) of a sled's trail is the ring
// entry at index (trailHeadPos - k) mod TrailSize, so the walk runs towards lower
// indices and wraps from 0 to 174. Segment k (k = 1 .. TrailWalkLength - 1) joins point
// k-1 (p1) to point k (p2).

// Number of points the walk visits: trailNumPoints, but never more than the ring holds,
// so that a damaged record cannot make a walk read outside the ring.
int TrailWalkLength(const Sled& sled);

// Ring index of walk point k; always within 0 .. TrailSize - 1, whatever trailHeadPos
// and k hold.
int TrailIndex(const Sled& sled, int k);

// Walk point k.
inline const Point& TrailPoint(const Sled& sled, int k) {
    return sled.trail[static_cast<std::size_t>(TrailIndex(sled, k))];
}

// Number of segments: one less than the number of points, none for 0 or 1 points.
inline int TrailSegmentCount(const Sled& sled) {
    const int n = TrailWalkLength(sled);
    return n > 1 ? n - 1 : 0;
}

// Segment k, for k = 1 .. TrailWalkLength - 1.
inline Line TrailSegment(const Sled& sled, int k) {
    return Line{TrailPoint(sled, k - 1), TrailPoint(sled, k)};
}

// Calls visit(point) for every point of the walk, in walk order.
template <typename Visit>
void ForEachTrailPoint(const Sled& sled, Visit&& visit) {
    const int n = TrailWalkLength(sled);
    for (int k = 0; k < n; ++k) visit(TrailPoint(sled, k));
}

// Calls visit(line) for every segment of the walk, in walk order.
template <typename Visit>
void ForEachTrailSegment(const Sled& sled, Visit&& visit) {
    const int n = TrailWalkLength(sled);
    for (int k = 1; k < n; ++k) visit(TrailSegment(sled, k));
}

} // namespace VantorSpecs
