#pragma once
// For the tests of windows shown at another size than their bitmap, on the test program's
// own X server: screenshots, xdotool, a window's place on the screen, and clicks read back
// as the program's input events. Every wait is bounded.

#include "platform/InputEvents.h"
#include "platform/Subprocess.h"
#include "platform/TaskSignals.h"
#include "platform/Window.h"
#include "tests/platform/Screenshot.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scaled {

inline std::string display;

inline std::optional<screenshot::Image> TakeScreenshot() {
    return screenshot::ParsePpm(xvfb::X(display, "xwd -root -silent | convert xwd:- ppm:-"));
}

inline uint32_t Rgb(const screenshot::Image& image, int x, int y) {
    const screenshot::Rgb c = image.At(x, y);
    if (c.r < 0) return 0xFF000000u;
    return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

inline uint32_t PenRgb(platform::Window& window, int x, int y) {
    const platform::Rgb c = window.GetColorMap().GetRGB(window.GetBitMap().Row(y)[x]);
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// Runs xdotool with `arguments` on the display, at most 20 s; false when it fails.
inline bool XDoTool(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    platform::SpawnOptions options;
    options.argv = {"xdotool"};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.Set("DISPLAY", display).Unset("WAYLAND_DISPLAY");
    options.out = platform::Stream::Pipe();
    options.err = platform::Stream::Null();
    const platform::RunOutput run = platform::Run(options, std::chrono::seconds(20));
    if (output != nullptr) *output = run.out;
    return run.Status() == 0;
}

// The X id of the visible window titled `title` ("" when it does not appear).
inline std::string WaitVisible(const std::string& title) {
    std::string ids;
    XDoTool({"search", "--sync", "--onlyvisible", "--name", title}, &ids);
    platform::Wait(0, 200);
    return ids.substr(0, ids.find('\n'));
}

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// The two numbers after `label` in `text` ("Position: 10,0", "Geometry: 600x600"); the
// values stay as they were when they are not there.
inline void ReadPair(const std::string& text, const std::string& label, int& first, int& second) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return;
    const char* begin = text.c_str() + at + label.size();
    const char* end = text.c_str() + text.size();
    int a = 0, b = 0;
    const auto one = std::from_chars(begin, end, a);
    if (one.ec != std::errc() || one.ptr == end) return;
    const auto two = std::from_chars(one.ptr + 1, end, b);
    if (two.ec != std::errc()) return;
    first = a;
    second = b;
}

// Where the window lies on the screen, as the server says.
inline Geometry Place(const std::string& id) {
    std::string text;
    Geometry g;
    if (!XDoTool({"getwindowgeometry", id}, &text)) return g;
    ReadPair(text, "Position: ", g.x, g.y);
    ReadPair(text, "Geometry: ", g.width, g.height);
    return g;
}

// Handles window events until the window has the size (about ten seconds at most).
inline Geometry WaitForSize(const std::string& id, int width, int height) {
    Geometry g = Place(id);
    for (int i = 0; i < 100 && (g.width != width || g.height != height); ++i) {
        platform::Wait(0, 100);
        g = Place(id);
    }
    platform::Wait(0, 200); // the window draws itself at the new size
    return g;
}

// Clicks at the screen's pixel (x, y) and returns the position the program's button
// event carries, or (-10000, -10000) when none comes.
inline std::pair<int, int> ClickAt(int x, int y) {
    constexpr platform::SignalSet Signal = 1u << 20;
    platform::ListenForInput(Signal);
    std::pair<int, int> at{-10000, -10000};
    if (XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"})) {
        for (int i = 0; i < 100 && at.first == -10000; ++i) {
            platform::Wait(Signal, 100);
            platform::InputEvent event;
            while (platform::NextInputEvent(event)) {
                if (event.kind == platform::InputEvent::Kind::ButtonDown) at = {event.x, event.y};
            }
        }
    }
    platform::StopInputEvents();
    return at;
}

// A bitmap that shows any misplaced pixel: stripes of every pen, one pixel apart.
inline void DrawPattern(platform::Window& window) {
    platform::RasterPort& rp = window.RPort();
    for (int y = 0; y < window.Height(); ++y) {
        for (int x = 0; x < window.Width(); ++x) {
            rp.SetAPen(static_cast<platform::Pen>((x + 3 * y) % 8));
            rp.WritePixel(x, y);
        }
    }
    window.Update();
}

// A window of the viewer's size titled "Game", showing DrawPattern; null when none opens.
inline std::unique_ptr<platform::Window> OpenGameWindow() {
    platform::NewWindow d;
    d.left = 10;
    d.top = 10;
    d.width = 810;
    d.height = 810;
    d.title = "Game";
    std::unique_ptr<platform::Window> window = platform::Window::Open(d);
    if (window != nullptr) DrawPattern(*window);
    return window;
}

#define REQUIRE_SCALED_DISPLAY()                                                                   \
    do {                                                                                           \
        REQUIRE_XVFB(scaled::display);                                                             \
        ASSERT_EQ(xvfb::Missing({"xdotool", "xwd", "convert"}), "") << "needed beside Xvfb";       \
        setenv("DISPLAY", scaled::display.c_str(), 1);                                             \
        unsetenv("WAYLAND_DISPLAY");                                                               \
        ASSERT_TRUE(platform::WindowsOnDisplay()) << "SDL cannot open the Xvfb display";           \
    } while (false)

} // namespace scaled
