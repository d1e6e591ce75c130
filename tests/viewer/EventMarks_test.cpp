// The viewer's side of the match events: the choices E cycles through, the ticks on the
// timeline (place and pen) and the words for the events at a snapshot, and the ticks'
// pixels on a drawn timeline.

#include "viewer/EventMarks.h"

#include "graphics/GraphRegion.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using MatchEvents::Finder;
using VantorSpecs::Color;

// A finder fed three snapshots: red takes pucks 0 and 1 at snapshot 1 (and the lead), blue
// takes puck 2 at snapshot 2, and the red sled crosses the seam in x there.
Finder ThreeSnapshots() {
    Finder f;
    auto s = std::make_unique<VantorSpecs::Snapshot>();
    for (auto& p : s->pucks) p.color = Color::Neutral;
    f.Add(*s);
    s->time = 40;
    s->pucks[0].color = s->pucks[1].color = Color::Red;
    f.Add(*s);
    s->time = 80;
    s->pucks[2].color = Color::Blue;
    s->sleds[0].color = Color::Red;
    s->sleds[0].trailHeadPos = 1;
    s->sleds[0].trailNumPoints = 2;
    s->sleds[0].trail[0] = {800, 10};
    s->sleds[0].trail[1] = {0, 10};
    f.Add(*s);
    return f;
}

// Pens stand for the colour indices themselves, plus 100 so that no pen is 0.
platform::Pen PenOf(uint32_t index) {
    return static_cast<platform::Pen>(100 + index);
}

TEST(EventMarks, ChoicesCycle) {
    using MatchEvents::Kind;
    using MatchEvents::KindSet;
    const KindSet all = KindSet(Kind::Capture) | Kind::Lead | Kind::Seam | Kind::Gap;
    const struct {
        int choice;
        KindSet kinds;
        const char* name;
    } cases[] = {{0, all, "all events"},
                 {1, Kind::Capture, "captures"},
                 {2, Kind::Lead, "lead changes"},
                 {3, Kind::Seam, "seam crossings"},
                 {4, {}, "no events"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(EventMarks::KindsOf(c.choice) == c.kinds) << c.choice;
        EXPECT_STREQ(EventMarks::ChoiceName(c.choice), c.name);
        EXPECT_EQ(EventMarks::NextChoice(c.choice), (c.choice + 1) % EventMarks::NumChoices);
    }
}

TEST(EventMarks, TicksAndWords) {
    const Finder f = ThreeSnapshots();
    using SimpleGraphics::BlueColor;
    using SimpleGraphics::CyanColor;
    using SimpleGraphics::RedColor;
    using SimpleGraphics::YellowColor;
    struct Case {
        int choice;
        std::vector<std::pair<double, uint32_t>> ticks;
        std::string atOne, atTwo;
    };
    const Case cases[] = {
        {0,
         {{0.5, RedColor}, {0.5, YellowColor}, {1.0, BlueColor}, {1.0, CyanColor}},
         "Red takes 2 pucks; lead: Red 2 to 0",
         "Blue takes 1 puck; Red sled crosses the seam in x"},
        {1, {{0.5, RedColor}, {1.0, BlueColor}}, "Red takes 2 pucks", "Blue takes 1 puck"},
        {2, {{0.5, YellowColor}}, "lead: Red 2 to 0", ""},
        {3, {{1.0, CyanColor}}, "", "Red sled crosses the seam in x"},
        {4, {}, "", ""},
    };
    for (const Case& c : cases) {
        const MatchEvents::KindSet kinds = EventMarks::KindsOf(c.choice);
        const auto ticks = EventMarks::Ticks(f, 3, kinds, PenOf);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.choice;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_DOUBLE_EQ(ticks[i].fraction, c.ticks[i].first) << c.choice << " " << i;
            EXPECT_EQ(ticks[i].pen, PenOf(c.ticks[i].second)) << c.choice << " " << i;
        }
        EXPECT_EQ(EventMarks::AtSnapshot(f, 0, kinds), "") << c.choice;
        EXPECT_EQ(EventMarks::AtSnapshot(f, 1, kinds), c.atOne) << c.choice;
        EXPECT_EQ(EventMarks::AtSnapshot(f, 2, kinds), c.atTwo) << c.choice;
    }
}

TEST(EventMarks, TicksAreDrawnUnderTheMark) {
    std::unique_ptr<platform::Bitmap> bitmap = platform::AllocBitMap(811, 811);
    ASSERT_NE(bitmap, nullptr);
    platform::RasterPort port(bitmap.get());
    const StatusOverlay::Tick ticks[] = {{0.25, 5}, {0.5, 9}, {1.0, 3}};
    StatusOverlay::DrawTimeline(port, 0.5, ticks);
    for (const StatusOverlay::Tick& t : {ticks[0], ticks[2]}) {
        const int x = StatusOverlay::TimelineColumn(t.fraction);
        for (int y = StatusOverlay::TimelineTop; y <= StatusOverlay::FieldBottom; ++y)
            EXPECT_EQ(port.ReadPixel(x, y), t.pen) << x << ", " << y;
        // The columns beside a tick keep the timeline's own pens.
        EXPECT_NE(port.ReadPixel(x - 1, StatusOverlay::TimelineTop), t.pen);
    }
    // The mark of the snapshot on screen (white, three columns) covers the tick at 0.5.
    EXPECT_EQ(port.ReadPixel(StatusOverlay::TimelineColumn(0.5), StatusOverlay::TimelineTop), 2);
}

} // namespace
