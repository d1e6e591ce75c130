// A window shows its bitmap pixel for pixel at its own size, as blocks of 2 by 2 pixels at
// twice its size, smoothly scaled at other sizes, and clicks land on the bitmap pixel shown
// under the pointer at every size. (Full screen needs a window manager, which tests
// do without.)

#include "tests/platform/ScaledWindow.h"

#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

using namespace platform;

namespace {

const auto* const screen = xvfb::UseScreen(1700, 1700);

// The first pixel where the screen differs from the bitmap drawn with `factor` by
// `factor` blocks from the screen's (left, top); "" when there is none.
std::string FirstMismatch(const screenshot::Image& shot, Window& window, int left, int top,
                          int factor) {
    for (int y = 0; y < window.Height(); ++y) {
        for (int x = 0; x < window.Width(); ++x) {
            const uint32_t want = scaled::PenRgb(window, x, y);
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    if (scaled::Rgb(shot, left + x * factor + i, top + y * factor + j) != want)
                        return "bitmap pixel " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return "";
}

class WindowScales : public testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_SCALED_DISPLAY();
        window = scaled::OpenGameWindow();
        ASSERT_NE(window, nullptr);
        id = scaled::WaitVisible("Game");
        ASSERT_FALSE(id.empty());
    }

    std::unique_ptr<Window> window;
    std::string id;
};

TEST_F(WindowScales, EverySizeShowsTheBitmapAndTakesClicksWhereTheyAreSeen) {
    struct Size {
        int width, height;
        int factor; // pixel blocks of this size, 0 for smooth scaling
        int fieldLeft, fieldTop, fieldSize;
    };
    const Size sizes[] = {
        {810, 810, 1, 0, 0, 810},      // its own size: pixel for pixel
        {1620, 1620, 2, 0, 0, 1620},   // the field of 800 shown at 1600: 2 by 2 blocks
        {1600, 1600, 0, 0, 0, 1600},   // smooth
        {1620, 1000, 0, 310, 0, 1000}, // wide: the square field in the middle
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        ASSERT_TRUE(
            scaled::XDoTool({"windowsize", id, std::to_string(s.width), std::to_string(s.height)}));
        const scaled::Geometry g = scaled::WaitForSize(id, s.width, s.height);
        ASSERT_EQ(g.width, s.width);
        const int left = g.x + s.fieldLeft, top = g.y + s.fieldTop;
        if (s.factor > 0) {
            std::string mismatch = "no screenshot";
            for (int attempt = 0; attempt < 20 && !mismatch.empty(); ++attempt) {
                if (attempt > 0) Wait(0, 200);
                if (const auto shot = scaled::TakeScreenshot())
                    mismatch = FirstMismatch(*shot, *window, left, top, s.factor);
            }
            EXPECT_EQ(mismatch, "");
        }
        // The timeline's place near the bottom edge of the field, and the field's corners.
        const int bitmapPoints[][2] = {{405, 795}, {0, 0}, {809, 809}};
        for (const auto& p : bitmapPoints) {
            // The middle of the screen pixels that show this bitmap pixel.
            const int x = left + (2 * p[0] + 1) * s.fieldSize / (2 * 810);
            const int y = top + (2 * p[1] + 1) * s.fieldSize / (2 * 810);
            const auto at = scaled::ClickAt(x, y);
            EXPECT_EQ(at.first, p[0]) << "click at " << x << "," << y;
            EXPECT_EQ(at.second, p[1]) << "click at " << x << "," << y;
        }
    }
}

} // namespace
