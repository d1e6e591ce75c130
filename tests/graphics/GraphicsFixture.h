#pragma once
// Shared set-up of the graphics tests: the modules started in program order around each
// test, off-screen windows, and the capture of halts.

#include "graphics/GraphicsModules.h"
#include "graphics/Obj.h"
#include "graphics/Screen.h"
#include "graphics/SimpleGraphics.h"
#include "support/Assertions.h"
#include "support/Lifecycle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace graphics_test {

// Runs `f` and returns the message it halted with, or "<no halt>".
template <typename F>
std::string HaltMessage(F&& f) {
    testing::internal::CaptureStderr();
    bool halted = false;
    try {
        f();
    } catch (const Assertions::AssertException&) {
        halted = true;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (!halted) return "<no halt>";
    // The assertion's trace line: "Assertion <program>: <message>".
    size_t line = 0;
    while (line < err.size()) {
        const size_t end = err.find('\n', line);
        const std::string text = err.substr(line, end == std::string::npos ? end : end - line);
        if (text.rfind("Assertion ", 0) == 0) {
            const size_t colon = text.find(": ");
            if (colon != std::string::npos) return text.substr(colon + 2);
        }
        if (end == std::string::npos) break;
        line = end + 1;
    }
    return "<halt without message> " + err;
}

// Runs `f` and returns everything it wrote to the error output, with "<halted>" first
// when it ended in the assertion exception.
template <typename F>
std::string HaltOutput(F&& f) {
    testing::internal::CaptureStderr();
    std::string result;
    try {
        f();
    } catch (const Assertions::AssertException&) {
        result = "<halted>";
    }
    return result + testing::internal::GetCapturedStderr();
}

// Each test runs between the start and the end of `modules` (the graphics library by
// default; a fixture of a higher layer passes its own list).
class GraphicsTest : public ::testing::Test {
  protected:
    explicit GraphicsTest(const Lifecycle::ModuleList& modules = GraphicsModules::Library())
        : modules_(modules) {}

    // A screen of two drawing buffers over the given corners, drawing into buffer 0.
    static Obj::Object DrawingScreen(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const SimpleGraphics::ScreenSpec spec{x0, y0, x1, y1, {}};
        const Obj::Object screen = SimpleGraphics::BufferedScreenNew(0, 2, &spec);
        SimpleGraphics::BufferedScreenOps::SetActive(screen, 0);
        return screen;
    }

    static void SetUpTestSuite() {
        // Windows stay off-screen so that every run draws the same pixels.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }

  private:
    Lifecycle::Scope modules_;
};

} // namespace graphics_test
