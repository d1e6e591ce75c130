// Windows on a real X display: the test starts its own Xvfb server, opens windows
// through the platform layer, and checks what the server shows in screenshots.

#include "platform/DebugWindow.h"
#include "platform/TaskSignals.h"
#include "platform/Window.h"
#include "tests/platform/ScaledWindow.h"
#include "tests/platform/Screenshot.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// SDL's D-Bus connection (screen saver and input methods) keeps a buffer that only
// D-Bus's own shutdown frees; the leak checker is told to look past it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

using namespace platform;

namespace {

const auto* const screen = xvfb::UseScreen(1024, 768);

// The display the helpers of ScaledWindow.h drive.
std::string& display = scaled::display;

// A screenshot of the whole X screen (width 0 when none could be taken).
struct Screenshot {
    int width = 0, height = 0;
    screenshot::Image image;
    uint32_t At(int x, int y) const {
        const screenshot::Rgb c = image.At(x, y);
        if (c.r < 0) return 0xFF000000u;
        return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
               static_cast<uint32_t>(c.b);
    }
};

Screenshot TakeScreenshot() {
    Screenshot shot;
    if (std::optional<screenshot::Image> image =
            screenshot::ParsePpm(xvfb::X(display, "xwd -root -silent | convert xwd:- ppm:-"))) {
        shot.width = image->width;
        shot.height = image->height;
        shot.image = std::move(*image);
    }
    return shot;
}

// Waits (handling window events through the task-signal wait) until `check` holds for a
// screenshot, at most about ten seconds; returns the last screenshot.
template <class Check>
Screenshot Eventually(Check check, bool handleEvents = true) {
    Screenshot shot;
    // Screenshots are slow; give the server and the window events a moment first.
    if (handleEvents) Wait(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        shot = TakeScreenshot();
        if (check(shot)) break;
        if (handleEvents) {
            Wait(0, 100);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return shot;
}

std::string Hex(uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

NewWindow Description(int left, int top, int width, int height, const char* title) {
    NewWindow d;
    d.left = left;
    d.top = top;
    d.width = width;
    d.height = height;
    d.title = title;
    return d;
}

// xdotool and the wait for a window are the scaled windows' tests' own.
using scaled::WaitVisible;
using scaled::XDoTool;

#define REQUIRE_DISPLAY()                                                                          \
    do {                                                                                           \
        REQUIRE_XVFB(display);                                                                     \
        ASSERT_EQ(xvfb::Missing({"xdotool", "xwd", "convert"}), "") << "needed beside Xvfb";       \
        setenv("DISPLAY", display.c_str(), 1);                                                     \
        unsetenv("WAYLAND_DISPLAY");                                                               \
        ASSERT_TRUE(WindowsOnDisplay()) << "SDL cannot open the Xvfb display";                     \
    } while (false)

TEST(WindowOnDisplay, ShowsTheWindowsPixels) {
    REQUIRE_DISPLAY();
    auto window = Window::Open(Description(10, 20, 64, 48, "Pixels"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->OnDisplay());
    RasterPort& rp = window->RPort();
    rp.SetAPen(3);
    rp.RectFill(5, 5, 58, 42);
    rp.SetAPen(2);
    rp.WritePixel(20, 10);
    const int red = window->GetColorMap().ObtainBestPen(0xFFFFFFFF, 0, 0);
    ASSERT_GE(red, 0);
    rp.SetAPen(static_cast<Pen>(red));
    rp.RectFill(30, 30, 40, 35);
    WaitTOF();
    struct Expect {
        int x, y;
        uint32_t rgb;
    };
    const Expect expected[] = {
        {5, 5, 0x6688BB},   {58, 42, 0x6688BB}, {20, 10, 0xFFFFFF}, {30, 30, 0xFF0000},
        {40, 35, 0xFF0000}, {41, 35, 0x6688BB}, {0, 0, 0x000000},   {63, 47, 0x000000},
        {2, 2, 0xAAAAAA},   {60, 44, 0xAAAAAA},
    };
    auto matches = [&](const Screenshot& s) {
        for (const Expect& e : expected)
            if (s.At(10 + e.x, 20 + e.y) != e.rgb) return false;
        return true;
    };
    const Screenshot shot = Eventually(matches);
    ASSERT_EQ(shot.width, 1024);
    for (const Expect& e : expected) {
        EXPECT_EQ(Hex(shot.At(10 + e.x, 20 + e.y)), Hex(e.rgb)) << e.x << "," << e.y;
    }
}

// Where the screen differs from the window's bitmap seen through its colour map ("" when
// nowhere): the first such pixel, with both colours.
std::string FirstMismatch(const Screenshot& shot, Window& window) {
    const Bitmap& bitmap = window.GetBitMap();
    const ColorMap& map = window.GetColorMap();
    for (int y = 0; y < window.Height(); ++y) {
        for (int x = 0; x < window.Width(); ++x) {
            const Rgb c = map.GetRGB(bitmap.Row(y)[x]);
            const uint32_t want = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
            const uint32_t seen = shot.At(window.LeftEdge() + x, window.TopEdge() + y);
            if (seen != want)
                return std::to_string(x) + "," + std::to_string(y) + ": screen " + Hex(seen) +
                       ", bitmap " + Hex(want);
        }
    }
    return "";
}

TEST(WindowOnDisplay, EveryChangeReachesTheScreenPixelForPixel) {
    REQUIRE_DISPLAY();
    auto window = Window::Open(Description(700, 100, 120, 90, "Changes"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(WaitVisible("Changes"), "");
    ColorMap& map = window->GetColorMap();
    const int pen = map.ObtainBestPen(0x10000000, 0x80000000, 0x20000000, Precision::Exact);
    ASSERT_GE(pen, 0);
    RasterPort& rp = window->RPort();
    // Each step changes the bitmap or a colour already on screen; the screen must then
    // show the whole bitmap as it is now.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a filled field with a block",
         [&] {
             rp.SetAPen(3);
             rp.RectFill(5, 5, 114, 84);
             rp.SetAPen(static_cast<Pen>(pen));
             rp.RectFill(20, 20, 40, 30);
         }},
        {"two rows close together and one far below",
         [&] {
             rp.SetAPen(2);
             rp.WritePixel(10, 12);
             rp.WritePixel(90, 15);
             rp.SetAPen(7);
             rp.RectFill(50, 70, 60, 71);
         }},
        {"the first and the last pixel",
         [&] {
             rp.SetAPen(6);
             rp.WritePixel(0, 0);
             rp.WritePixel(119, 89);
         }},
        {"the colour of a pen on screen",
         [&] {
             map.SetRGB(pen, Rgb{0xF0, 0x10, 0x80});
         }},
    };
    for (const Step& step : steps) {
        step.change();
        window->Update();
        const Screenshot shot =
            Eventually([&](const Screenshot& s) { return FirstMismatch(s, *window).empty(); });
        EXPECT_EQ(FirstMismatch(shot, *window), "") << step.what;
    }
    map.ReleasePen(pen);
}

TEST(WindowOnDisplay, BlockCopyIntoTheWindowShowsAtOnce) {
    REQUIRE_DISPLAY();
    auto window = Window::Open(Description(100, 100, 40, 30, "Copy"));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(WaitVisible("Copy"), "");
    Bitmap frame(40, 30);
    frame.Clear(5);
    // No refresh and no event handling after this: the copy itself shows the window.
    BltBitMap(frame, 5, 5, window->GetBitMap(), 5, 5, 30, 20);
    const Screenshot shot =
        Eventually([](const Screenshot& s) { return s.At(110, 110) == 0xBBBBBB; }, false);
    EXPECT_EQ(Hex(shot.At(105, 105)), "BBBBBB");
    EXPECT_EQ(Hex(shot.At(134, 124)), "BBBBBB");
    EXPECT_EQ(Hex(shot.At(135, 125)), "AAAAAA");
}

TEST(WindowOnDisplay, UncoveredWindowIsRedrawn) {
    REQUIRE_DISPLAY();
    auto below = Window::Open(Description(200, 200, 80, 60, "Below"));
    ASSERT_NE(below, nullptr);
    below->RPort().SetAPen(6);
    below->RPort().RectFill(5, 5, 74, 54);
    below->Update();
    {
        auto above = Window::Open(Description(190, 190, 100, 80, "Above"));
        ASSERT_NE(above, nullptr);
        above->RPort().SetAPen(7);
        above->RPort().RectFill(0, 0, 99, 79);
        above->Update();
        ASSERT_NE(WaitVisible("Above"), "");
        const Screenshot covered =
            Eventually([](const Screenshot& s) { return s.At(240, 230) == 0xFFBBAA; });
        ASSERT_EQ(Hex(covered.At(240, 230)), "FFBBAA");
    }
    const Screenshot uncovered =
        Eventually([](const Screenshot& s) { return s.At(240, 230) == 0xBBAA99; });
    EXPECT_EQ(Hex(uncovered.At(240, 230)), "BBAA99");
    EXPECT_EQ(Hex(uncovered.At(205, 205)), "BBAA99");
}

TEST(WindowOnDisplay, EscapeSetsTheBreakSignalAndMovesAreNoticed) {
    REQUIRE_DISPLAY();
    auto window = Window::Open(Description(400, 100, 120, 80, "Escape test"));
    ASSERT_NE(window, nullptr);
    const std::string id = WaitVisible("Escape test");
    ASSERT_FALSE(id.empty());

    ClearSignals(BreakSignal);
    ASSERT_TRUE(XDoTool({"windowfocus", "--sync", id}));
    ASSERT_TRUE(XDoTool({"key", "Escape"}));
    // The wait handles the window's events; the key press sets the break.
    EXPECT_EQ(Wait(BreakSignal, 10000), BreakSignal);
    ClearSignals(BreakSignal);

    ASSERT_TRUE(XDoTool({"windowmove", id, "300", "250"}));
    for (int i = 0; i < 100 && window->LeftEdge() != 300; ++i) Wait(0, 100);
    EXPECT_EQ(window->LeftEdge(), 300);
    EXPECT_EQ(window->TopEdge(), 250);
    EXPECT_EQ(PeekSignals() & BreakSignal, 0u);
}

TEST(WindowOnDisplay, DebugWindowsAreRealWindows) {
    REQUIRE_DISPLAY();
    auto debug = OpenDebugWindow({"Debug test", 600, 400, 200, 100, 2, 3});
    ASSERT_NE(debug, nullptr);
    const DebugWindowInner inner = debug->Inner();
    EXPECT_EQ(inner.left, 5);
    EXPECT_EQ(inner.top, 5);
    EXPECT_EQ(inner.right, 194);
    EXPECT_EQ(inner.bottom, 94);
    debug->Clear();
    debug->Text(10, 20, "H");
    debug->Flush();
    // The left bar of "H" (cell column 1) from row 14 down, white on blue.
    const Screenshot shot = Eventually([](const Screenshot& s) {
        return s.At(611, 414) == 0xFFFFFF && s.At(612, 415) == 0x6688BB;
    });
    EXPECT_EQ(Hex(shot.At(611, 414)), "FFFFFF");
    EXPECT_EQ(Hex(shot.At(611, 420)), "FFFFFF");
    EXPECT_EQ(Hex(shot.At(612, 415)), "6688BB");
    EXPECT_EQ(Hex(shot.At(606, 406)), "6688BB");
    EXPECT_EQ(Hex(shot.At(602, 402)), "AAAAAA"); // the border
}

} // namespace
