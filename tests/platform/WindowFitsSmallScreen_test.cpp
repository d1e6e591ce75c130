// A window larger than a small screen (1024 by 600, as on a laptop) opens smaller with its
// shape kept, and a click lands on the bitmap pixel shown there.

#include "tests/platform/ScaledWindow.h"

#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

using namespace platform;

namespace {

const auto* const screen = xvfb::UseScreen(1024, 600);

TEST(WindowFitsSmallScreen, TheGameWindowOpensSquareWithinTheScreen) {
    REQUIRE_SCALED_DISPLAY();
    auto window = scaled::OpenGameWindow();
    ASSERT_NE(window, nullptr);
    const std::string id = scaled::WaitVisible("Game");
    ASSERT_FALSE(id.empty());
    const scaled::Geometry g = scaled::Place(id);
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 600);
    EXPECT_EQ(g.y, 0);
    EXPECT_LE(g.x + g.width, 1024);

    // A click where the timeline lies, near the bottom edge, and at the corners.
    struct Click {
        int x, y;             // in the window on the screen
        int bitmapX, bitmapY; // the pixel of the bitmap drawn there
    };
    const Click clicks[] = {{300, 585, 405, 789}, {0, 0, 0, 0}, {599, 599, 808, 808}};
    for (const Click& c : clicks) {
        const auto at = scaled::ClickAt(g.x + c.x, g.y + c.y);
        EXPECT_EQ(at.first, c.bitmapX) << "click at " << c.x << "," << c.y;
        EXPECT_EQ(at.second, c.bitmapY) << "click at " << c.x << "," << c.y;
    }
}

} // namespace
