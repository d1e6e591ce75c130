// The tracing toolbox: reals of every size are written whole in fixed point with three
// decimals; only the debug line is cut, and only where it is full.

#include "viewer/VantorDebug.h"

#include "platform/DebugWindow.h"
#include "platform/Process.h"
#include "platform/Requester.h"
#include "support/Assertions.h"
#include "support/Debugging.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rows drawn into the debug windows, in order.
std::vector<std::string> rows;

class RecordingWindow final : public platform::DebugWindow {
  public:
    platform::DebugWindowInner Inner() const override { return {4, 11, 495, 589}; }
    void Clear() override {}
    void Text(int, int, std::string_view text) override { rows.emplace_back(text); }
    void Flush() override {}
};

class VantorDebugTest : public testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "vantorscope";
        static char* argv[] = {name, nullptr};
        platform::SetArguments(1, argv);
        // No real windows or message boxes; every pause is answered at once.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("VANTOR_ANSWERS", "", 1);
        platform::ResetScriptedAnswers();
        rows.clear();
        previous_ = platform::SetDebugWindowOpener(
            [](const platform::DebugWindowSpec&) { return std::make_unique<RecordingWindow>(); });
        Assertions::Init();
        Debugging::Init();
    }
    void TearDown() override {
        Debugging::Term();
        platform::SetDebugWindowOpener(previous_);
    }

    // What `print` writes to the standard output.
    static std::string Printed(const std::function<void()>& print) {
        testing::internal::CaptureStdout();
        print();
        return testing::internal::GetCapturedStdout();
    }

    // The message that `debug` hands to the debug pause with the number 7; the window's
    // row is the message followed by the number right-aligned in 10 characters.
    static std::string Shown(const std::function<void()>& debug) {
        rows.clear();
        Debugging::DebugOn(0);
        testing::internal::CaptureStderr(); // The answered requester leaves a line there.
        debug();
        testing::internal::GetCapturedStderr();
        Debugging::DebugOff();
        if (rows.size() != 1) {
            ADD_FAILURE() << rows.size() << " rows drawn instead of 1";
            return "";
        }
        const std::string number = "         7";
        const std::string& row = rows[0];
        if (row.size() < number.size() ||
            row.compare(row.size() - number.size(), number.size(), number) != 0) {
            ADD_FAILURE() << "the row does not end in the number: " << row;
            return "";
        }
        return row.substr(0, row.size() - number.size());
    }

  private:
    platform::DebugWindowOpener previous_;
};

struct RealCase {
    float value;
    const char* text;
};

// Large and small, negative, halves and zero; every digit of the 32-bit real is kept.
const RealCase Reals[] = {
    {0.0f, "0.000"},
    {0.5f, "0.500"},
    {12.5f, "12.500"},
    {-0.25f, "-0.250"},
    {-2.5f, "-2.500"},
    {0.0004f, "0.000"},
    {0.0006f, "0.001"},
    {-0.0006f, "-0.001"},
    {1e-30f, "0.000"},
    {123456.75f, "123456.750"},
    {12345678901234.5f, "12345679020032.000"},
    {1e20f, "100000002004087734272.000"},
    {-1e20f, "-100000002004087734272.000"},
    {FLT_MAX, "340282346638528859811704183484516925440.000"},
    {-FLT_MAX, "-340282346638528859811704183484516925440.000"},
};

TEST_F(VantorDebugTest, EveryRealIsWrittenWhole) {
    for (const RealCase& c : Reals) {
        const std::string text = c.text;
        EXPECT_EQ(Printed([&] { VantorDebug::PrintReal("r", c.value); }), "r " + text);
        EXPECT_EQ(Printed([&] {
                      VantorDebug::PrintPoint("p", {c.value, 1.0f});
                  }),
                  "p (" + text + ",1.000)");
        EXPECT_EQ(Printed([&] {
                      VantorDebug::PrintLine("l", {{0.0f, c.value}, {c.value, 2.0f}});
                  }),
                  "l (0.000," + text + ") - (" + text + ",2.000)");
        EXPECT_EQ(Shown([&] { VantorDebug::DebugReal("r", 7, c.value); }), "r " + text);
        EXPECT_EQ(Shown([&] { VantorDebug::DebugReal2("r2", 7, c.value, -1.0f); }),
                  "r2 " + text + ",-1.000");
        EXPECT_EQ(Shown([&] {
                      VantorDebug::DebugPoint("p", 7, {1.0f, c.value});
                  }),
                  "p (1.000," + text + ")");
    }
}

// The debug line holds 82 characters; what does not fit is cut off, numbers included. The
// print family has no such limit.
TEST_F(VantorDebugTest, OnlyAFullDebugLineIsCut) {
    struct Case {
        std::string text;
        float value;
        std::string whole; // The line before it is cut.
    };
    const std::string big = "340282346638528859811704183484516925440.000";
    const Case cases[] = {
        {std::string(38, 't'), FLT_MAX, std::string(38, 't') + " " + big}, // Exactly 82.
        {std::string(39, 't'), FLT_MAX, std::string(39, 't') + " " + big}, // One too many.
        {std::string(60, 't'), 1e20f, std::string(60, 't') + " 100000002004087734272.000"},
        {std::string(82, 't'), 1.0f, std::string(82, 't') + " 1.000"}, // No room left.
        {std::string(100, 't'), 1.0f, std::string(100, 't') + " 1.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown([&] { VantorDebug::DebugReal(c.text, 7, c.value); }), c.whole.substr(0, 82))
            << c.text.size();
        EXPECT_EQ(Printed([&] { VantorDebug::PrintReal(c.text, c.value); }), c.whole)
            << c.text.size();
    }
    EXPECT_EQ(Shown([&] {
                  VantorDebug::DebugLine(std::string(20, 'l'), 7, {{-FLT_MAX, 0.0f}, {1.0f, 2.0f}});
              }),
              (std::string(20, 'l') + " (-" + big + ",0.000) -> (1.000,2.000)").substr(0, 82));
}

} // namespace
