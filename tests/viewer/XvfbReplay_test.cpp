// Runs the real vantorscope in a window on an X server of its own (Xvfb): the replay is
// checked on the screen at known pixels, and the final requester "Fin" is answered with
// a mouse click through the X display, as a user would.

#include "tests/platform/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using screenshot::Image;
using screenshot::Rect;
using screenshot::Rgb;

// Bounds of every wait. The machine may be loaded; a wait ends early when its condition
// holds. A window on the screen is drawn, and a click answered, within seconds.
constexpr auto StartBound = std::chrono::seconds(60);
constexpr auto ShowBound = std::chrono::seconds(60);
constexpr auto DrawBound = std::chrono::seconds(10);
constexpr auto EndBound = std::chrono::seconds(20);
constexpr auto ClickPeriod = std::chrono::seconds(5);
constexpr auto PollPeriod = std::chrono::milliseconds(100);

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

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
    return 5 + static_cast<int>(x + 0.5f);
}
int ScreenY(float y) {
    return 805 - static_cast<int>(y + 0.5f);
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

// Runs a shell command with a time bound and returns what it wrote to standard output.
// The output goes through a file: the message box's helper process inherits open
// descriptors, so the end of a pipe would not be seen while the box is up.
std::string Shell(const fs::path& dir, const std::string& command) {
    const fs::path out = dir / "shell.out";
    const std::string line =
        "timeout 30 sh -c '" + command + "' > '" + out.string() + "' 2>/dev/null < /dev/null";
    if (std::system(line.c_str()) == -1) return "";
    return ReadFile(out);
}

class XvfbReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        for (const char* tool : {"xwininfo", "xwd", "convert", "xdotool", "timeout"})
            ASSERT_TRUE(Installed(tool)) << tool << " is needed beside Xvfb";
        dir_ = fs::temp_directory_path() / ("vantor-xvfb-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        StartServer();
    }

    void TearDown() override {
        if (viewer_ > 0) {
            kill(viewer_, SIGKILL);
            waitpid(viewer_, nullptr, 0);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            int status = 0;
            if (!WaitFor(server_, status, std::chrono::seconds(10))) {
                kill(server_, SIGKILL);
                waitpid(server_, nullptr, 0);
            }
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts Xvfb on a display number it chooses itself (-displayfd), so that parallel
    // runs never collide. The screen is wide enough that the requester, centred on it,
    // leaves the game window uncovered.
    void StartServer() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "2400x1000x24", "-nolisten",  "tcp",      nullptr};
        const int spawned =
            posix_spawnp(&server_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
        close(fds[1]);
        if (spawned != 0) {
            server_ = 0;
            close(fds[0]);
            FAIL() << "Xvfb could not be started";
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        const auto deadline = Clock::now() + StartBound;
        while (Clock::now() < deadline) {
            struct timeval wait {
                0, 200000
            };
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fds[0], &set);
            if (select(fds[0] + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
        display_ = ":" + number;
    }

    std::string X(const std::string& command) {
        return Shell(dir_, "DISPLAY=" + display_ + " " + command);
    }

    void StartViewer(const std::string& trace) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const fs::path suppressions = dir_ / "lsan.supp";
        // The X and SDL libraries keep some allocations for the life of the program.
        std::ofstream(suppressions) << "leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\n";
        viewer_ = fork();
        if (viewer_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("VANTOR_ANSWERS"); // The requesters go to the display.
            setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
            std::freopen("/dev/null", "r", stdin);
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            char* argv[] = {const_cast<char*>(VANTOR_BIN_DIR "/vantorscope"),
                            const_cast<char*>(trace.c_str()), nullptr};
            execv(argv[0], argv);
            _exit(127);
        }
        ASSERT_GT(viewer_, 0);
    }

    static bool WaitFor(pid_t pid, int& status, Clock::duration bound) {
        const auto deadline = Clock::now() + bound;
        while (Clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Polls the window tree until a top-level window's line contains every one of
    // `parts`; returns its id, or "" when the bound passes or the viewer ends first.
    std::string FindWindow(const std::vector<std::string>& parts) {
        const auto deadline = Clock::now() + ShowBound;
        while (Clock::now() < deadline) {
            std::istringstream tree(X("xwininfo -root -tree"));
            for (std::string line; std::getline(tree, line);) {
                if (std::all_of(parts.begin(), parts.end(), [&](const std::string& p) {
                        return line.find(p) != std::string::npos;
                    })) {
                    std::istringstream words(line);
                    std::string id;
                    words >> id;
                    if (X("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
                }
            }
            int status = 0;
            if (waitpid(viewer_, &status, WNOHANG) == viewer_) {
                viewer_ = 0;
                return "";
            }
            std::this_thread::sleep_for(PollPeriod);
        }
        return "";
    }

    std::optional<Image> Screenshot(const std::string& what) {
        return screenshot::ParsePpm(X("xwd -silent " + what + " | convert xwd:- ppm:-"));
    }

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

    fs::path dir_;
    pid_t server_ = 0;
    pid_t viewer_ = 0;
    std::string display_;
};

TEST_F(XvfbReplayTest, ShowsTheLastFrameAndEndsWhenFinIsClicked) {
    const fs::path trace = dir_ / "tiny.trace";
    // Two earlier frames with the red pieces elsewhere; the last one must replace them.
    std::ofstream(trace) << "recorded for the window test\n"
                         << Snapshot(0, 40) << Snapshot(40, 100) << Snapshot(80, 0) << "end\n";
    StartViewer(trace.string());

    // The game window "Game": 800 + 1 pixels of field and 5-pixel borders, at (10, 10).
    const std::string game = FindWindow({"\"Game\"", "811x811+10+10"});
    ASSERT_FALSE(game.empty()) << "no game window; error output:\n" << ReadFile(dir_ / "stderr");
    // The final pause: its requester is the last thing the replay shows.
    const std::string fin = FindWindow({"\"0   vantorscope DebugPause\""});
    ASSERT_FALSE(fin.empty()) << "no Fin requester; error output:\n" << ReadFile(dir_ / "stderr");

    // The screen catches up with the last frame in its own time; look until it does.
    std::optional<Image> screen;
    std::vector<std::string> wrong{"no screenshot"};
    for (const auto deadline = Clock::now() + ShowBound; Clock::now() < deadline;) {
        screen = Screenshot("-id " + game);
        if (screen) wrong = Mismatches(*screen);
        if (wrong.empty()) break;
        std::this_thread::sleep_for(PollPeriod);
    }
    for (const std::string& w : wrong) ADD_FAILURE() << w;

    // While the requester is up the program waits: nothing is printed past the result,
    // and the program has not ended.
    int status = 0;
    ASSERT_EQ(waitpid(viewer_, &status, WNOHANG), 0) << "the viewer ended before Fin was answered";
    EXPECT_TRUE(IsResult(ReadFile(dir_ / "stdout"))) << ReadFile(dir_ / "stdout");

    // The requester's buttons stand left to right: "Cont", "Halt", "Off". Find them by
    // their pixels, wherever the fonts put them, and click the leftmost: "Cont" ends the
    // program normally ("Halt" would end it through the assertion "Ending").
    std::vector<Rect> buttons;
    for (const auto deadline = Clock::now() + DrawBound;
         buttons.size() != 3 && Clock::now() < deadline;) {
        if (std::optional<Image> box = Screenshot("-id " + fin))
            buttons = screenshot::FindButtons(*box);
        if (buttons.size() != 3) std::this_thread::sleep_for(PollPeriod);
    }
    ASSERT_EQ(buttons.size(), 3u) << "the requester's screenshot shows " << buttons.size()
                                  << " buttons, not 3";
    const Rect& cont = buttons.front();

    // A click lost on the way is repeated while the requester is still up.
    bool ended = false;
    for (const auto deadline = Clock::now() + EndBound; !ended && Clock::now() < deadline;) {
        if (X("xwininfo -root -tree").find("\"0   vantorscope DebugPause\"") != std::string::npos)
            X("xdotool mousemove --window " + fin + " " + std::to_string(cont.CentreX()) + " " +
              std::to_string(cont.CentreY()) + " click 1");
        ended = WaitFor(viewer_, status, ClickPeriod);
    }
    ASSERT_TRUE(ended) << "the viewer did not end within 20 s of a click on Cont at ("
                       << cont.CentreX() << ", " << cont.CentreY() << ")";
    viewer_ = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    const std::string err = ReadFile(dir_ / "stderr");
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(err.find("Ending"), std::string::npos) << err;
    // The requester was on the display, not answered on the error output.
    EXPECT_EQ(err.find("] Fin ["), std::string::npos) << err;
    EXPECT_TRUE(IsResult(ReadFile(dir_ / "stdout"))) << ReadFile(dir_ / "stdout");
}

} // namespace
