/*
 * Checks the debugging module by replacing its windows with a recorder: SetUp installs an opener
 * whose RecordingWindow notes clears, text and closes in the shared events list, and the tests
 * compare that list. Requester answers come from VANTOR_ANSWERS through Answer, and the
 * requester's text is read from the error output. Debugging::Init runs once opener and environment
 * are in place; TearDown calls Term before it puts the earlier opener back.
 */
#include "support/Debugging.h"

#include "platform/DebugWindow.h"
#include "platform/Process.h"
#include "platform/Requester.h"
#include "support/Assertions.h"
#include "support/DebugIO.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything the debugging module does to its windows, one entry per call.
std::vector<std::string> events;
int opens = 0;
bool refuseOpen = false;

class RecordingWindow final : public platform::DebugWindow {
  public:
    explicit RecordingWindow(std::string title) : title_(std::move(title)) {}
    // Recording the close here shows when the module lets go of its window.
    ~RecordingWindow() override { events.push_back("close " + title_); }
    // The same whatever size was asked for. Expected positions derive from it: the first line at
    // 10,21 lies 6 right of 4 and 10 below 11.
    platform::DebugWindowInner Inner() const override { return {4, 11, 495, 589}; }
    void Clear() override { events.push_back("clear"); }
    void Text(int x, int y, std::string_view text) override {
        events.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
    }
    void Flush() override {}

  private:
    std::string title_;
};

class DebuggingTest : public testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "/opt/vantor/bin/Vantorscope";
        static char* argv[] = {name, nullptr};
        platform::SetArguments(1, argv);
        // No real windows or message boxes, whatever session the tests run in.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        events.clear();
        opens = 0;
        refuseOpen = false;
        previous_ = platform::SetDebugWindowOpener([](const platform::DebugWindowSpec& spec) {
            // Counted before a refusal, so opens tells how often a window was asked for, not how
            // many came up.
            ++opens;
            events.push_back("open " + spec.title + " " + std::to_string(spec.left) + "," +
                             std::to_string(spec.top) + " " + std::to_string(spec.width) + "x" +
                             std::to_string(spec.height) + " pens " + std::to_string(spec.textPen) +
                             "/" + std::to_string(spec.backgroundPen));
            return refuseOpen ? nullptr : std::make_unique<RecordingWindow>(spec.title);
        });
        Answer("");
        Assertions::Init();
        Debugging::Init();
    }
    void TearDown() override {
        // One test calls Term itself, so Term has to bear a second call here.
        Debugging::Term();
        platform::SetDebugWindowOpener(previous_);
    }
    static void Answer(const char* labels) {
        setenv("VANTOR_ANSWERS", labels, 1);
        platform::ResetScriptedAnswers();
    }

  private:
    platform::DebugWindowOpener previous_;
};

TEST_F(DebuggingTest, PauseWhileOffDoesNothing) {
    testing::internal::CaptureStderr();
    Debugging::Debug("Frame", 1);
    Debugging::DebugPause("Frame", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Debugging::IsDebugOn());
}

TEST_F(DebuggingTest, PauseWritesTheLineAndActsOnTheAnswer) {
    struct Case {
        const char* answer;
        bool onAfter, halts;
    } cases[] = {{"Cont", true, false}, {"Off", false, false}, {"Halt", true, true}};
    for (const Case& c : cases) {
        events.clear();
        Answer(c.answer);
        Debugging::DebugOn(7);
        EXPECT_EQ(Debugging::DebugLevel(), 7);
        testing::internal::CaptureStderr();
        bool halted = false;
        try {
            Debugging::DebugPause("Frame", 0);
        } catch (const Assertions::AssertException&) {
            halted = true;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(halted, c.halts) << c.answer;
        EXPECT_EQ(Debugging::IsDebugOn(), c.onAfter) << c.answer;
        EXPECT_NE(err.find(std::string("[0   Vantorscope DebugPause] Frame [Cont|Halt|Off] -> ") +
                           c.answer),
                  std::string::npos)
            << err;
        if (c.halts) {
            EXPECT_NE(err.find("Assertion Vantorscope: Ending\n"), std::string::npos) << err;
        }
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "open Vantorscope Debugging 10,10 500x600 pens 2/3");
        EXPECT_EQ(events[1], "clear");
        // The number is right-aligned in ten columns: nine blanks and the 0.
        EXPECT_EQ(events[2], "10,21 Frame         0");
        const bool closed = events.back() == "close Vantorscope Debugging";
        EXPECT_EQ(closed, !c.onAfter) << c.answer;
        // Closes the window where the answer left it open, so the next case's events begin with an
        // open again.
        Debugging::DebugOff();
    }
}

TEST_F(DebuggingTest, PauseEscapesControlCharactersInItsText) {
    Answer("Cont");
    Debugging::DebugOn(0);
    testing::internal::CaptureStderr();
    // The newline and the high character appear as their octal code and a C: newline is 10, octal
    // 12, and 0xC8 is 200, octal 310. The percent sign turns into #.
    Debugging::DebugPause("a\nb\xC8%", -12);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[-12   Vantorscope DebugPause] a<12C>b<310C># [Cont|Halt|Off] -> Cont"),
              std::string::npos)
        << err;
}

TEST_F(DebuggingTest, The57thLineClearsAndStartsAtTheTop) {
    Debugging::DebugOn(0);
    for (int i = 1; i <= 58; ++i) Debugging::Debug("line", i);
    std::vector<std::string> clears, lines;
    for (const std::string& e : events) {
        if (e == "clear")
            clears.push_back(lines.empty() ? "" : lines.back());
        else if (e.starts_with("10,"))
            lines.push_back(e);
    }
    ASSERT_EQ(lines.size(), 58u);
    EXPECT_EQ(lines[0], "10,21 line         1");
    EXPECT_EQ(lines[55], "10,571 line        56");
    EXPECT_EQ(lines[56], "10,21 line        57");
    EXPECT_EQ(lines[57], "10,31 line        58");
    // Cleared before the first line and before the 57th, nowhere else.
    EXPECT_EQ(clears, (std::vector<std::string>{"", lines[55]}));
    EXPECT_EQ(opens, 1);
}

TEST_F(DebuggingTest, LinesFromOtherThreadsAreMarked) {
    Debugging::DebugOn(0);
    // Joined before the main thread writes, which fixes the order. Both threads share one window
    // and its line position, 21 and then 31.
    std::thread([] { Debugging::Debug("worker", 5); }).join();
    Debugging::Debug("main", 6);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "10,21 *worker         5");
    EXPECT_EQ(events[3], "10,31 main         6");
}

TEST_F(DebuggingTest, AWindowThatCannotOpenIsGivenUp) {
    refuseOpen = true;
    Answer("Cont");
    Debugging::DebugOn(0);
    Debugging::Debug("a", 1);
    // A second line after the refusal must not ask for a window again; the requester below still
    // works without one.
    Debugging::Debug("b", 2);
    testing::internal::CaptureStderr();
    Debugging::DebugPause("c", 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opens, 1);
    EXPECT_NE(err.find("DebugPause] c [Cont|Halt|Off] -> Cont"), std::string::npos) << err;
}

TEST_F(DebuggingTest, TermClosesTheWindowsForGood) {
    Debugging::DebugOn(0);
    Debugging::Debug("a", 1);
    Debugging::Term();
    EXPECT_EQ(events.back(), "close Vantorscope Debugging");
    EXPECT_FALSE(Debugging::IsDebugOn());
    // Switching on again after Term must not bring a window back, so opens stays at 1.
    Debugging::DebugOn(0);
    Debugging::Debug("b", 2);
    EXPECT_EQ(opens, 1);
}

TEST_F(DebuggingTest, QueryAndStack) {
    // Each query takes the next answer, and the labels match in either case.
    Answer("on,OFF,on");
    Debugging::DebugQuery("Debug the replay?");
    EXPECT_TRUE(Debugging::IsDebugOn());
    Debugging::DebugQuery("Debug the replay?");
    EXPECT_FALSE(Debugging::IsDebugOn());
    Debugging::DebugQuery("Debug the replay?");
    EXPECT_TRUE(Debugging::IsDebugOn());

    Debugging::DebugStack();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0], "open Vantorscope AvailMem 300,10 300x100 pens 2/3");
    EXPECT_EQ(events[1], "60,21   Current ");
    EXPECT_EQ(events[2], "279,21   Min/Max "); // Middle of 4..495 is 249.
    EXPECT_EQ(events[3], "10,51 stack ");
    EXPECT_EQ(events[4].substr(0, 6), "60,51 ");
    // The figure itself can differ between runs, so place and width are checked: six characters of
    // position and ten of number.
    EXPECT_EQ(events[4].size(), 16u);
    EXPECT_EQ(events[5].substr(0, 7), "279,51 ");
}

TEST_F(DebuggingTest, TheStandInWritesLinesToTheErrorOutput) {
    // Takes the recorder out. With both display variables unset by SetUp, the lines go to the
    // error output.
    platform::SetDebugWindowOpener(nullptr);
    Debugging::DebugOn(0);
    testing::internal::CaptureStderr();
    Debugging::Debug("Frame", 42);
    std::thread([] { Debugging::Debug("x", -1); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Frame        42\n*x        -1\n");
}

TEST(DebugIO, ButtonNumbersAndTextPreparation) {
    setenv("VANTOR_ANSWERS", "Cont,Halt,Off,Ok,nothing,Ok", 1);
    platform::ResetScriptedAnswers();
    // Buttons count from 1 at the left and the rightmost is 0, so Cont, Halt and Off give 1, 2 and
    // 0, and a single button gives 0.
    EXPECT_EQ(DebugIO::DebugIOMsg("t", "x", "Cont|Halt|Off"), 1);
    EXPECT_EQ(DebugIO::DebugIOMsg("t", "x", "Cont|Halt|Off"), 2);
    EXPECT_EQ(DebugIO::DebugIOMsg("t", "x", "Cont|Halt|Off"), 0);
    EXPECT_EQ(DebugIO::DebugIOMsg("t", "x", "Ok"), 0);
    EXPECT_EQ(DebugIO::DebugIOMsg("t", "x", "On|Off"), 0); // Unknown label: rightmost.
    testing::internal::CaptureStderr();
    // 8 + 192 = 200 characters go in and 8 + 124 = 132 come out, so the rest is cut off.
    const std::string long200 = "50% done" + std::string(192, 'y');
    DebugIO::DebugIOMsg("T", long200, "Ok");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[T] 50# done" + std::string(124, 'y') + " [Ok] -> Ok\n");
}

} // namespace
