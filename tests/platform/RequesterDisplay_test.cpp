// Requesters on a real display: the test starts its own X server (Xvfb) and answers the
// message box with xdotool, as a user would with the keyboard or the mouse. Buttons are
// clicked where a screenshot of the box shows them, since the fonts decide its layout.

#include "platform/Display.h"
#include "platform/Requester.h"
#include "tests/platform/Screenshot.h"
#include "tests/support/XvfbDisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The X and SDL libraries keep some allocations for the life of the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\n";
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using screenshot::FindButtons;
using screenshot::Image;
using screenshot::Rect;

const auto* const screen = xvfb::UseScreen(800, 600);

// A box shows and is drawn within seconds even on a loaded machine, and answers an event
// at once; a test that gets no answer within these bounds fails rather than waiting for
// the test's time-out.
constexpr auto ShowBound = 10s;
constexpr auto AnswerBound = 5s;
constexpr auto CommandBound = 10s;
constexpr auto PollPeriod = 50ms;

// How a case answers the box: a key sent to it, or a click on one of its buttons.
struct Action {
    const char* key; // Null for a click.
    size_t button;   // The button clicked, counted from the left.
};

class RequesterDisplayTest : public testing::Test {
  protected:
    static void TearDownTestSuite() { platform::ShutdownDisplay(); }
    void SetUp() override {
        REQUIRE_XVFB(display);
        ASSERT_EQ(xvfb::Missing({"xdotool", "xwininfo", "xwd", "convert"}), "")
            << "needed beside Xvfb";
        // The requesters of this program go to the server.
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("VANTOR_ANSWERS");
        platform::ResetScriptedAnswers();
        ASSERT_TRUE(platform::DisplayAvailable());
    }

    static std::string X(const std::string& command) {
        return xvfb::X(display, command, CommandBound);
    }

    // The id of the viewable top-level window titled `title`, or "" when there is none.
    static std::string FindBox(const std::string& title) {
        std::istringstream tree(X("xwininfo -root -tree"));
        for (std::string line; std::getline(tree, line);) {
            if (line.find("\"" + title + "\"") == std::string::npos) continue;
            std::istringstream words(line);
            std::string id;
            words >> id;
            // Focus and clicks only reach a window that is mapped.
            if (X("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
        }
        return "";
    }

    // The buttons of the box `id`, left to right, once a screenshot shows `count` of them;
    // fewer or more when the bound passes first.
    static std::vector<Rect> Buttons(const std::string& id, size_t count) {
        std::vector<Rect> found;
        for (const auto deadline = Clock::now() + ShowBound; Clock::now() < deadline;) {
            if (std::optional<Image> box =
                    screenshot::ParsePpm(X("xwd -silent -id " + id + " | convert xwd:- ppm:-"))) {
                found = FindButtons(*box);
                if (found.size() == count) break;
            }
            std::this_thread::sleep_for(PollPeriod);
        }
        return found;
    }

    // Sends `action` to the box `id`. Returns what was sent, or false and why it could not
    // be sent.
    static std::pair<bool, std::string> Send(const std::string& id, const Action& action,
                                             size_t buttons) {
        if (action.key != nullptr) {
            X("xdotool windowfocus " + id + " key " + action.key);
            return {true, std::string("the key ") + action.key};
        }
        const std::vector<Rect> found = Buttons(id, buttons);
        if (found.size() != buttons)
            return {false, "its screenshot shows " + std::to_string(found.size()) +
                               " buttons, not " + std::to_string(buttons)};
        const Rect& b = found[action.button];
        const std::string x = std::to_string(b.CentreX()), y = std::to_string(b.CentreY());
        X("xdotool mousemove --window " + id + " " + x + " " + y + " click 1");
        return {true, "a click at (" + x + ", " + y + "), the centre of button " +
                          std::to_string(action.button)};
    }

    // Shows a requester on another thread, waits until its window is on the screen, answers
    // it with `action` and returns the chosen button. When that fails the test fails with
    // the reason, and the box is closed with Escape so that the next case can run.
    static std::optional<size_t> Answer(const std::string& title, const Action& action) {
        const std::vector<std::string> buttons = {"Cont", "Halt", "Off"};
        std::future<size_t> chosen = std::async(
            std::launch::async, [&] { return platform::ShowRequester(title, "Frame", buttons); });
        std::string id;
        for (const auto deadline = Clock::now() + ShowBound;
             id.empty() && Clock::now() < deadline;) {
            id = FindBox(title);
            if (id.empty()) std::this_thread::sleep_for(PollPeriod);
        }
        std::string failure = id.empty() ? "it did not show within 10 s" : "";
        if (failure.empty()) {
            const auto [sent, what] = Send(id, action, buttons.size());
            if (!sent)
                failure = what;
            else if (chosen.wait_for(AnswerBound) != std::future_status::ready)
                failure = "it was not answered within 5 s of " + what;
        }
        if (failure.empty()) return chosen.get();

        for (const auto deadline = Clock::now() + ShowBound;
             chosen.wait_for(PollPeriod) != std::future_status::ready && Clock::now() < deadline;) {
            const std::string box = FindBox(title);
            if (!box.empty()) X("xdotool windowfocus " + box + " key Escape");
        }
        if (chosen.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // The thread that shows the box cannot be stopped. Ending the X server ends the
            // box's own process too, which would otherwise hold the test's output open.
            std::fprintf(stderr, "the requester \"%s\": %s, and Escape did not close it\n",
                         title.c_str(), failure.c_str());
            xvfb::Registered()->Stop();
            std::_Exit(1);
        }
        ADD_FAILURE() << "the requester \"" << title << "\": " << failure;
        return std::nullopt;
    }

    static inline std::string display;
};

// A picture as rows of characters, one colour per character.
Image Picture(const std::vector<std::string>& rows) {
    Image image;
    image.height = static_cast<int>(rows.size());
    image.width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows) {
        EXPECT_EQ(row.size(), rows.front().size()) << "a picture's rows differ in length";
        for (const char c : row) {
            const unsigned char v = static_cast<unsigned char>(c);
            image.rgb += std::string{static_cast<char>(v), static_cast<char>(v * 3),
                                     static_cast<char>(v * 7)};
        }
    }
    return image;
}

TEST(ScreenshotButtons, FindsEveryFramedButtonLeftToRight) {
    // '.' is the background, '#' a button's frame, 'o' its face (also the default button's
    // wider frame), 't' text.
    struct Case {
        const char* what;
        std::vector<std::string> picture;
        std::vector<Rect> expected;
    } cases[] = {
        {"three buttons, the first the default",
         {
             "..........................",
             "..ttt.....................",
             "ooooooo...................",
             "o#####o..#####....########",
             "o#ott#o..#ott#....#otottt#",
             "o#ott#o..#oto#....#otottt#",
             "o#####o..#####....########",
             "ooooooo...................",
         },
         {{0, 2, 6, 7}, {9, 3, 13, 6}, {18, 3, 25, 6}}},
        {"buttons of other sizes, text touching their faces' edges",
         {
             "..................",
             ".####...##########",
             ".#tt#...#ttottttt#",
             ".#tt#...#ttottttt#",
             ".#tt#...##########",
             ".####.............",
         },
         {{1, 1, 4, 5}, {8, 1, 17, 4}}},
        {"a frame broken by a glyph is no button",
         {
             "..........",
             ".####.###.",
             ".#oo#.#ot.",
             ".#oo#.#o#.",
             ".####.###.",
         },
         {{1, 1, 4, 4}}},
        {"text alone",
         {
             "t.t.ttt.t..",
             "ttt..t..t..",
             "t.t.ttt.ttt",
         },
         {}},
    };
    for (const Case& c : cases) {
        const Image image = Picture(c.picture);
        EXPECT_EQ(FindButtons(image, 3), c.expected) << c.what;
    }
}

TEST_F(RequesterDisplayTest, KeysAndClicksChooseButtons) {
    // Return is the leftmost button, Escape the rightmost; a click picks any.
    struct Case {
        const char* title;
        Action action;
        size_t expected;
    } cases[] = {
        {"1   Vantorscope DebugPause", {"Return", 0}, 0},
        {"2   Vantorscope DebugPause", {"Escape", 0}, 2},
        {"3   Vantorscope DebugPause", {nullptr, 0}, 0},
        {"4   Vantorscope DebugPause", {nullptr, 1}, 1},
        {"5   Vantorscope DebugPause", {nullptr, 2}, 2},
    };
    for (const Case& c : cases) {
        const std::optional<size_t> chosen = Answer(c.title, c.action);
        if (chosen) {
            EXPECT_EQ(*chosen, c.expected) << c.title;
        }
    }
}

} // namespace
