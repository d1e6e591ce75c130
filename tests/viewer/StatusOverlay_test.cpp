// The status overlay's helpers shared by the viewer and vantorexport, and the pens it
// draws with (an exporter's palette must hold them).

#include "viewer/StatusOverlay.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// CountPucks reports only red and blue, so the neutral count of a case is used to fill the array
// and is not checked itself.
TEST(StatusOverlay, CountsThePucksOfEachSide) {
    struct Case {
        int red, blue, neutral;
    };
    const Case cases[] = {{0, 0, VantorSpecs::NumPucks},
                          {1, 0, VantorSpecs::NumPucks - 1},
                          {VantorSpecs::NumPucks, 0, 0},
                          {40, 70, 2},
                          {0, VantorSpecs::NumPucks, 0}};
    for (const Case& c : cases) {
        VantorSpecs::Pucks pucks{};
        // One index runs on through all three loops, so each puck gets a single colour and the
        // sides lie in blocks: neutral, then blue, then red. The counts of a case must not add up
        // to more than NumPucks, or the writes run past the array.
        int i = 0;
        for (int k = 0; k < c.neutral; ++k) pucks[i++].color = VantorSpecs::Color::Neutral;
        for (int k = 0; k < c.blue; ++k) pucks[i++].color = VantorSpecs::Color::Blue;
        for (int k = 0; k < c.red; ++k) pucks[i++].color = VantorSpecs::Color::Red;
        const StatusOverlay::Sides sides = StatusOverlay::CountPucks(pucks);
        EXPECT_EQ(sides.red, c.red) << c.red << "/" << c.blue;
        EXPECT_EQ(sides.blue, c.blue) << c.red << "/" << c.blue;
    }
}

TEST(StatusOverlay, SnapshotFractionRunsFromFirstToLast) {
    struct Case {
        std::size_t index, count;
        double fraction;
    };
    // The fraction is index / (count - 1): 1 of 5 gives 1/4 = 0.25 and 4 of 5 gives 1.0. With no
    // snapshot or just one there is no span to divide by, and 0.0 is expected.
    const Case cases[] = {{0, 0, 0.0}, {0, 1, 0.0}, {0, 5, 0.0}, {1, 5, 0.25}, {4, 5, 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StatusOverlay::SnapshotFraction(c.index, c.count), c.fraction)
            << c.index << " of " << c.count;
}

// The drawings' lines follow the events shown; a log line too long for the box is cut.
TEST(StatusOverlay, TheDrawingsLayerAndLogLinesFitTheBox) {
    StatusOverlay::Status status;
    status.shown = "events shown: captures";
    status.drawings = "drawings shown: layer aim";
    status.log = "target 311,402";
    std::vector<std::string> lines = StatusOverlay::StatusLines(status);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              (std::vector<std::string>{"events shown: captures", "drawings shown: layer aim",
                                        "log: target 311,402"}));
    // The "log: " prefix takes 5 characters and the dots 3, so MaxLineChars - 8 of the x's remain
    // and the cut line is exactly MaxLineChars long.
    status.log = std::string(StatusOverlay::MaxLineChars, 'x');
    lines = StatusOverlay::StatusLines(status);
    EXPECT_EQ(lines.back(), "log: " + std::string(StatusOverlay::MaxLineChars - 8, 'x') + "...");
    // The widest box still ends inside the field.
    std::unique_ptr<platform::Bitmap> bitmap = platform::AllocBitMap(811, 811);
    ASSERT_NE(bitmap, nullptr);
    platform::RasterPort port(bitmap.get());
    StatusOverlay::DrawStatus(port, status);
    // Ends as the rightmost column holding a pixel other than 0, which relies on the fresh bitmap
    // being all zero. If nothing is drawn it stays -1 and the first check below fails.
    int right = -1;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            if (bitmap->Row(y)[x] != 0) right = std::max(right, x);
    // The two bounds work as a pair: the full-length log line has to push the box into the last 40
    // columns before FieldRight, without reaching FieldRight itself.
    EXPECT_GT(right, StatusOverlay::FieldRight - 40);
    EXPECT_LT(right, StatusOverlay::FieldRight);
}

TEST(StatusOverlay, DrawsOnlyInItsOwnPens) {
    // Has to differ from both overlay pens, since a pixel of this value counts as untouched in the
    // scan below.
    constexpr platform::Pen Field = 7;
    std::unique_ptr<platform::Bitmap> bitmap = platform::AllocBitMap(811, 811);
    ASSERT_NE(bitmap, nullptr);
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x) bitmap->Row(y)[x] = Field;
    platform::RasterPort port(bitmap.get());
    StatusOverlay::Status status;
    status.count = 5;
    status.lastTimeMs = 2000;
    status.red = 3;
    status.note = "note";
    StatusOverlay::DrawStatus(port, status);
    StatusOverlay::DrawTimeline(port, 0.5);
    std::set<int> drawn;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            if (bitmap->Row(y)[x] != Field) drawn.insert(bitmap->Row(y)[x]);
    // Equality works both ways: a third pen fails the test, and so does a DarkPen or LightPen that
    // was not used.
    EXPECT_EQ(drawn, (std::set<int>{StatusOverlay::DarkPen, StatusOverlay::LightPen}));
}

} // namespace
