/*
 * Feeds small hand-made matches to the event finder and compares the events it reports as lines of
 * text. A Step is built into a full snapshot, the snapshots go to one Finder in order, and each
 * event is described with its snapshot number, kind and details. The finder compares a snapshot
 * with the one before, so the first one mostly serves as a baseline and the order of Add calls
 * matters. The last tests build events directly and check their summaries and the search for the
 * next or previous one.
 */
#include "model/MatchEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace MatchEvents;
using VantorSpecs::Color;

namespace {

// One snapshot of a tiny trace: its time, the pucks that differ from neutral and the
// newest two trail points of each sled (none when both are zero).
struct Step {
    float time;
    std::vector<std::pair<int, Color>> pucks;
    // The first index is the sled, the second the age of the point: 0 is the newest, 1 the one
    // before it.
    std::array<std::array<VantorSpecs::Point, 2>, 2> trails{};
};

// The events are the complete expected list in order, written the way Describe writes them; an
// empty list means that nothing may be reported.
struct TraceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
};

std::unique_ptr<VantorSpecs::Snapshot> Build(const Step& step) {
    auto s = std::make_unique<VantorSpecs::Snapshot>();
    s->time = step.time;
    // All pucks are set to neutral first, so a step has to list each puck that is held, also those
    // unchanged since the step before. A puck left out counts as returned to neutral.
    for (auto& p : s->pucks) p.color = Color::Neutral;
    for (const auto& [n, c] : step.pucks) s->pucks[static_cast<std::size_t>(n)].color = c;
    for (std::size_t i = 0; i < 2; ++i) {
        VantorSpecs::Sled& sled = s->sleds[i];
        sled.color = i == 0 ? Color::Red : Color::Blue;
        const auto& t = step.trails[i];
        // Two points at the origin stand for no trail, so the sled keeps its default trail. A real
        // trail with both points at 0, 0 can't be written as a Step.
        if (t[0].x == 0 && t[0].y == 0 && t[1].x == 0 && t[1].y == 0) continue;
        // The walk starts at the head: trail[1] is the newest point, trail[0] the one before.
        sled.trailHeadPos = 1;
        sled.trailNumPoints = 2;
        sled.trail[1] = t[0];
        sled.trail[0] = t[1];
    }
    return s;
}

// Needs the finder as well as the event, because the numbers of the captured pucks are asked from
// the finder. A lead is written with the red count first, whoever leads.
std::string Describe(const Finder& f, const Event& e) {
    std::ostringstream out;
    out << e.snapshot << " " << KindWord(e.kind);
    switch (e.kind) {
    case Kind::Capture:
        out << " " << SideName(e.side) << " " << e.CaptureCount() << " [";
        for (std::size_t i = 0; i < f.PuckNumbers(e).size(); ++i) {
            out << (i ? " " : "") << int(f.PuckNumbers(e)[i]);
        }
        out << "]";
        break;
    case Kind::Lead:
        out << " " << SideName(e.PreviousLeader()) << "->" << SideName(e.side) << " " << e.RedHeld()
            << "-" << e.BlueHeld();
        break;
    case Kind::Seam:
        out << " sled" << e.SeamSled() << " " << SideName(e.side)
            << ((e.SeamAxes() & SeamX) ? " x" : "") << ((e.SeamAxes() & SeamY) ? " y" : "");
        break;
    case Kind::Gap: out << " " << e.GapPrevious() << "->" << e.time; break;
    }
    return out.str();
}

void CheckCase(const TraceCase& c) {
    SCOPED_TRACE(c.name);
    Finder f;
    for (const Step& step : c.steps) f.Add(*Build(step));
    std::vector<std::string> got;
    for (const Event& e : f.Events()) got.push_back(Describe(f, e));
    // Whole lists are compared, so a missing, an extra or a misplaced event fails the case.
    EXPECT_EQ(got, c.events);
    EXPECT_EQ(f.Snapshots(), c.steps.size());
}

constexpr Color R = Color::Red;
constexpr Color B = Color::Blue;
constexpr Color N = Color::Neutral;

using Trails = std::array<std::array<VantorSpecs::Point, 2>, 2>;

// The expected lists also fix the order within a snapshot: red captures before blue ones, captures
// before the lead, and puck numbers rising even where the step lists them as 2, 0, 111. In the
// case of two captures blue leads 2 to 0 before and 3 to 2 after, so no lead event follows.
TEST(MatchEvents, Captures) {
    const TraceCase cases[] = {
        {"first snapshot is the baseline", {{0, {{0, R}, {1, R}}}}, {}},
        {"neutral to red",
         {{0, {}}, {40, {{2, R}, {0, R}, {111, R}}}},
         {"1 capture Red 3 [0 2 111]", "1 lead Neutral->Red 3-0"}},
        {"red to blue",
         {{0, {{5, R}, {6, R}}}, {40, {{5, B}, {6, R}}}, {80, {{5, B}, {6, B}}}},
         {"1 capture Blue 1 [5]", "1 lead Red->Neutral 1-1", "2 capture Blue 1 [6]",
          "2 lead Neutral->Blue 0-2"}},
        {"two captures in one snapshot",
         {{0, {{1, B}, {2, B}}}, {40, {{1, B}, {2, B}, {3, R}, {4, R}, {7, B}}}},
         {"1 capture Red 2 [3 4]", "1 capture Blue 1 [7]"}},
        {"a puck going back to neutral is no capture",
         {{0, {{1, B}}}, {40, {{1, N}}}},
         {"1 lead Blue->Neutral 0-0"}},
        {"nothing changes", {{0, {{1, B}}}, {40, {{1, B}}}, {80, {{1, B}}}}, {}},
    };
    for (const TraceCase& c : cases) CheckCase(c);
}

// A tie counts as a leader of its own, named Neutral, so going from red to blue through a tie
// gives two events. When one puck changes sides and turns 2-1 into 1-2 there is a single event. A
// leader already present in the first snapshot is not announced.
TEST(MatchEvents, LeadThroughTies) {
    const TraceCase cases[] = {
        {"tie to red to tie to blue",
         {{0, {}}, {40, {{0, R}}}, {80, {{0, R}, {1, B}}}, {120, {{0, R}, {1, B}, {2, B}}}},
         {"1 capture Red 1 [0]", "1 lead Neutral->Red 1-0", "2 capture Blue 1 [1]",
          "2 lead Red->Neutral 1-1", "3 capture Blue 1 [2]", "3 lead Neutral->Blue 1-2"}},
        {"lead swaps without a tie",
         {{0, {{0, R}, {1, R}, {2, B}}}, {40, {{0, B}, {1, R}, {2, B}}}},
         {"1 capture Blue 1 [0]", "1 lead Red->Blue 1-2"}},
        {"first snapshot's leader gives no event",
         {{0, {{0, B}}}, {40, {{0, B}, {1, B}}}},
         {"1 capture Blue 1 [1]"}},
    };
    for (const TraceCase& c : cases) CheckCase(c);
}

TEST(MatchEvents, SeamCrossings) {
    // A crossing shows as two neighbouring points exactly one field apart: wrapX goes from x = 800
    // to x = 0, while the pair in almost is 799.5 apart and must not count. In movedOn the point
    // at 0 is no longer the newest, so the crossing is over.
    const Trails plain{{{{{100, 100}, {90, 100}}}, {}}};
    const Trails wrapX{{{{{0, 100}, {800, 100}}}, {}}};
    const Trails movedOn{{{{{10, 100}, {0, 100}}}, {}}};
    const Trails wrapY{{{}, {{{300, 800}, {300, 0}}}}};
    const Trails corner{{{}, {{{0, 0}, {800, 800}}}}};
    const Trails almost{{{{{0.5f, 100}, {800, 100}}}, {}}};
    const TraceCase cases[] = {
        {"wrap in x", {{0, {}, plain}, {40, {}, wrapX}}, {"1 seam sled0 Red x"}},
        {"wrap in y by the blue sled", {{0, {}}, {40, {}, wrapY}}, {"1 seam sled1 Blue y"}},
        {"corner", {{0, {}}, {40, {}, corner}}, {"1 seam sled1 Blue x y"}},
        {"a trail that stays gives one event",
         {{0, {}, plain}, {40, {}, wrapX}, {80, {}, wrapX}, {120, {}, movedOn}},
         {"1 seam sled0 Red x"}},
        {"crossing at the first snapshot", {{0, {}, wrapX}}, {"0 seam sled0 Red x"}},
        {"not one field apart", {{0, {}, plain}, {40, {}, almost}}, {}},
        {"empty trails", {{0, {}}, {40, {}}}, {}},
    };
    for (const TraceCase& c : cases) CheckCase(c);
}

TEST(MatchEvents, Gaps) {
    // A comparison with NaN is false, so such a time is neither later nor earlier than 0. The
    // check at the end of this test expects a gap for it all the same.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TraceCase cases[] = {
        {"repeated time", {{0, {}}, {40, {}}, {40, {}}, {80, {}}}, {"2 gap 40->40"}},
        {"backward time", {{0, {}}, {200, {}}, {150, {}}, {160, {}}}, {"2 gap 200->150"}},
        {"the first snapshot is never a gap", {{500, {}}}, {}},
        {"a gap comes before the snapshot's capture",
         {{40, {}}, {20, {{9, R}}}},
         {"1 gap 40->20", "1 capture Red 1 [9]", "1 lead Neutral->Red 1-0"}},
    };
    for (const TraceCase& c : cases) CheckCase(c);

    Finder f;
    f.Add(*Build({0, {}}));
    f.Add(*Build({nan, {}}));
    // Stops here if the number is wrong, since the next line reads the first event.
    ASSERT_EQ(f.Events().size(), 1u);
    EXPECT_EQ(f.Events()[0].kind, Kind::Gap);
}

TEST(MatchEvents, ClearForgetsTheBaseline) {
    Finder f;
    f.Add(*Build({0, {}}));
    f.Add(*Build({40, {{0, R}}}));
    EXPECT_EQ(f.Events().size(), 2u);
    f.Clear();
    // With the old baseline still in place this snapshot would give two events: a gap from time 40
    // back to 0, and a lead going from red to neutral.
    f.Add(*Build({0, {}}));
    EXPECT_TRUE(f.Events().empty());
    EXPECT_EQ(f.Snapshots(), 1u);
}

TEST(MatchEvents, Summaries) {
    const Event capture = Event::Capture(3, 40, R, 3, 0);
    const Event one = Event::Capture(3, 40, B, 1, 0);
    // The two numbers are the pucks held by red and by blue, and the last argument is the side
    // that led before. The summary puts the leader's number first, so 30 and 31 read as "Blue 31
    // to 30".
    const Event blueLead = Event::Lead(3, 40, B, 30, 31, R);
    const Event redLead = Event::Lead(3, 40, R, 31, 30, B);
    const Event tie = Event::Lead(3, 40, N, 30, 30, R);
    const Event seamX = Event::Seam(3, 40, B, 1, SeamX);
    const Event seamXY = Event::Seam(3, 40, R, 0, SeamX | SeamY);
    // Times are given in milliseconds and shown in seconds: 150 after 200 reads "0.150 s after
    // 0.200 s".
    const Event gap = Event::Gap(3, 150, 200.0f);
    const std::pair<Event, std::string> cases[] = {
        {capture, "Red takes 3 pucks"},
        {one, "Blue takes 1 puck"},
        {blueLead, "lead: Blue 31 to 30"},
        {redLead, "lead: Red 31 to 30"},
        {tie, "lead: tie 30 to 30"},
        {seamX, "Blue sled crosses the seam in x"},
        {seamXY, "Red sled crosses the seam in x and y"},
        {gap, "gap: 0.150 s after 0.200 s"},
    };
    for (const auto& [e, text] : cases) EXPECT_EQ(Summary(e), text);
}

TEST(MatchEvents, NextAndPrevious) {
    std::vector<Event> events(4);
    // The events are sorted by snapshot, and two of them share snapshot 2, which shows how a
    // search treats equals.
    events[0] = {2, 0, Kind::Capture};
    events[1] = {2, 0, Kind::Lead};
    events[2] = {5, 0, Kind::Seam};
    events[3] = {9, 0, Kind::Capture};
    const KindSet all = KindSet::All(), captures = Kind::Capture, leads = Kind::Lead, none;
    struct Case {
        std::size_t from;
        KindSet kinds;
        std::ptrdiff_t next, previous;
    };
    // Both searches leave out the starting snapshot itself: from 2 the next event is index 2
    // (snapshot 5) and there is none before. From 3 the previous one is index 1, the later of the
    // two at snapshot 2. The result is an index into the events, or -1 when nothing matches, as
    // with the empty set of kinds.
    const Case cases[] = {
        {0, all, 0, -1},   {2, all, 2, -1},   {3, all, 2, 1},       {5, all, 3, 1},
        {9, all, -1, 2},   {20, all, -1, 3},  {2, captures, 3, -1}, {9, captures, -1, 0},
        {0, leads, 1, -1}, {3, leads, -1, 1}, {4, none, -1, -1},
    };
    for (const Case& c : cases) {
        // The row number comes from the element's address, so c has to stay a reference into the
        // array and not become a copy.
        const std::ptrdiff_t row = &c - cases;
        EXPECT_EQ(NextEvent(events, c.from, c.kinds), c.next) << "case " << row;
        EXPECT_EQ(PreviousEvent(events, c.from, c.kinds), c.previous) << "case " << row;
    }
}

} // namespace
