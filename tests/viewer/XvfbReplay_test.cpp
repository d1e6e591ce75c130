// Runs the real vantorscope in a window on an X server of its own (Xvfb): the replay is
// checked on the screen at known pixels, and the final requester "Fin" is answered with
// a mouse click through the X display, as a user would.

#include "tests/viewer/ViewerOnXvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The screen is wide enough that the requester, centred on it, leaves the game window
// uncovered.
const auto* const screen = xvfb::UseScreen(2400, 1000);

using namespace viewer_test;
using screenshot::Image;
using screenshot::Rect;
using screenshot::Rgb;

// A window on the screen is drawn, and a click answered, within seconds.
constexpr auto DrawBound = 10s;
constexpr auto EndBound = 20s;
constexpr auto ClickPeriod = 5s;

// The printed result: the last frame holds one red and one blue puck, and the replay
// takes about 80 ms (whole seconds, a point and one digit of tenths).
bool IsResult(const std::string& out) {
    const std::string head = "\nRed  =   1\nBlue =   1\n", tail = " secs elapsed\n";
    if (out.size() < head.size() + 3 + tail.size() || out.compare(0, head.size(), head) != 0 ||
        out.compare(out.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string time = out.substr(head.size(), out.size() - head.size() - tail.size());
    const size_t point = time.find('.');
    return point != std::string::npos && point > 0 && point == time.size() - 2 &&
           std::all_of(
               time.begin(), time.end(),
               [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); }) &&
           time.find('.', point + 1) == std::string::npos;
}

const Rgb RedPixel{255, 0, 0}, BluePixel{0, 0, 255}, GreenPixel{0, 255, 0};

// A piece of the field as the window shows it: the window's border is 5 pixels wide and
// field y grows upwards.
struct Probe {
    const char* what;
    float x, y; // Field units.
    Rgb colour;
};
int ScreenX(float x) {
    return 5 + static_cast<int>(std::lround(x));
}
int ScreenY(float y) {
    return 805 - static_cast<int>(std::lround(y));
}

// Every piece lies right of x = 520 or below y = 190 (field units): the debug window,
// which opens with the final pause at (10, 10), 500 by 600 pixels, covers the rest.
const Probe Probes[] = {
    {"red puck centre", 600, 100, RedPixel},
    {"red puck, 4 units right", 604, 100, RedPixel},
    {"field beside the red puck (radius 5)", 607, 100, GreenPixel},
    {"blue puck centre", 700, 100, BluePixel},
    {"blue puck, 4 units up", 700, 104, BluePixel},
    {"red bumper centre", 600, 250, RedPixel},
    {"red bumper, 7 units left (radius 8)", 593, 250, RedPixel},
    {"blue bumper, 7 units down", 700, 243, BluePixel},
    {"field beside the blue bumper", 710, 250, GreenPixel},
    {"red sled's shaft", 654, 400, RedPixel},
    {"red sled's tip", 658, 400, RedPixel},
    {"field ahead of the red sled's tip", 662, 400, GreenPixel},
    {"field left of the red sled, between its barbs", 646, 400, GreenPixel},
    {"red sled's trail", 580, 500, RedPixel},
    {"blue sled's shaft (heading up)", 650, 604, BluePixel},
    {"field ahead of the blue sled", 650, 612, GreenPixel},
    {"empty field", 780, 50, GreenPixel},
    {"field where the first frame had the red puck", 560, 60, GreenPixel},
    {"field where the first frame had the red bumper", 560, 250, GreenPixel},
    {"field where the second frame had the red sled", 750, 700, GreenPixel},
};

// One snapshot: a red and a blue puck, the rest neutral in a heap under the debug
// window; red and blue bumpers; a red sled heading right (0) with a three-point trail
// and a blue sled heading up with none. `shift` moves the red pieces (for the earlier
// frames, which later frames must replace).
std::string Snapshot(double timeMs, float shift) {
    std::ostringstream s;
    s << "snapshot " << timeMs << "\n112\n";
    s << 600 - shift << " " << 100 - shift << " 0\n700 100 1\n";
    for (int i = 2; i < 112; ++i) s << "300 700 2\n";
    s << "4\n" << 600 - shift << " 250 0\n700 250 1\n200 700 0\n300 650 1\n";
    s << "2\n" << 650 + shift << " " << 400 + 3 * shift << " 0 0\n";
    s << "3 " << 560 - shift << " 500 600 500 640 500\n";
    s << "650 600 1.5707964 1\n0\n";
    return s.str();
}

class XvfbReplayTest : public ViewerOnXvfb {
  protected:
    // The probes that the screen does not (yet) show as expected.
    static std::vector<std::string> Mismatches(const Image& screen) {
        std::vector<std::string> wrong;
        for (const Probe& p : Probes) {
            const Rgb seen = screen.At(ScreenX(p.x), ScreenY(p.y));
            if (!(seen == p.colour)) {
                std::ostringstream text;
                text << p.what << " at field (" << p.x << ", " << p.y << "): " << seen
                     << " instead of " << p.colour;
                wrong.push_back(text.str());
            }
        }
        return wrong;
    }
};

TEST_F(XvfbReplayTest, ShowsTheLastFrameAndEndsWhenFinIsClicked) {
    const std::string trace = dir_.File("tiny.trace");
    // Two earlier frames with the red pieces elsewhere; the last one must replace them.
    std::ofstream(trace) << "recorded for the window test\n"
                         << Snapshot(0, 40) << Snapshot(40, 100) << Snapshot(80, 0) << "end\n";
    platform::SpawnOptions options;
    options.Unset("VANTOR_ANSWERS"); // The requesters go to the display.
    StartViewer({trace}, options);

    // The game window "Game": 800 + 1 pixels of field and 5-pixel borders, at (10, 10).
    const std::string game = FindWindow({"\"Game\"", "811x811+10+10"});
    ASSERT_FALSE(game.empty()) << "no game window; error output:\n" << Err();
    // The final pause: its requester is the last thing the replay shows.
    const std::string fin = FindWindow({"\"0   vantorscope DebugPause\""});
    ASSERT_FALSE(fin.empty()) << "no Fin requester; error output:\n" << Err();

    // The screen catches up with the last frame in its own time; look until it does.
    std::vector<std::string> wrong{"no screenshot"};
    for (const auto deadline = Clock::now() + ShowBound; Clock::now() < deadline;) {
        if (const std::optional<Image> screen = Screenshot(game)) wrong = Mismatches(*screen);
        if (wrong.empty()) break;
        std::this_thread::sleep_for(PollPeriod);
    }
    for (const std::string& w : wrong) ADD_FAILURE() << w;

    // While the requester is up the program waits: nothing is printed past the result,
    // and the program has not ended.
    ASSERT_TRUE(Running()) << "the viewer ended before Fin was answered";
    EXPECT_TRUE(IsResult(Out())) << Out();

    // The requester's buttons stand left to right: "Cont", "Halt", "Off". Find them by
    // their pixels, wherever the fonts put them, and click the leftmost: "Cont" ends the
    // program normally ("Halt" would end it through the assertion "Ending").
    std::vector<Rect> buttons;
    for (const auto deadline = Clock::now() + DrawBound;
         buttons.size() != 3 && Clock::now() < deadline;) {
        if (std::optional<Image> box = Screenshot(fin)) buttons = screenshot::FindButtons(*box);
        if (buttons.size() != 3) std::this_thread::sleep_for(PollPeriod);
    }
    ASSERT_EQ(buttons.size(), 3u) << "the requester's screenshot shows " << buttons.size()
                                  << " buttons, not 3";
    const Rect& cont = buttons.front();

    // A click lost on the way is repeated while the requester is still up.
    int status = -1;
    for (const auto deadline = Clock::now() + EndBound; status < 0 && Clock::now() < deadline;) {
        if (X("xwininfo -root -tree").find("\"0   vantorscope DebugPause\"") != std::string::npos)
            X("xdotool mousemove --window " + fin + " " + std::to_string(cont.CentreX()) + " " +
              std::to_string(cont.CentreY()) + " click 1");
        status = Ended(ClickPeriod);
    }
    ASSERT_GE(status, 0) << "the viewer did not end within 20 s of a click on Cont at ("
                         << cont.CentreX() << ", " << cont.CentreY() << ")";
    const std::string err = Err();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err.find("Ending"), std::string::npos) << err;
    // The requester was on the display, not answered on the error output.
    EXPECT_EQ(err.find("] Fin ["), std::string::npos) << err;
    EXPECT_TRUE(IsResult(Out())) << Out();
}

} // namespace
