#pragma once
// The real vantorscope in a window on the test program's X server (see
// tests/support/XvfbDisplay.h): a folder of its own for each test, the viewer started with
// its outputs in files there, and the X commands that find its windows and look at them.
// Every wait is bounded and ends early when its condition holds.

#include "platform/Subprocess.h"
#include "tests/paths/BuildPaths.h"
#include "tests/platform/Screenshot.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace viewer_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A window shows within seconds even on a loaded machine; these bounds only end a wait
// that has no hope.
constexpr auto ShowBound = 60s;
constexpr auto PollPeriod = 50ms;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ViewerOnXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_XVFB(display_);
        const std::string missing = xvfb::Missing({"xdotool", "xwininfo", "xwd", "convert"});
        ASSERT_EQ(missing, "") << "needed beside Xvfb";
    }

    void TearDown() override {
        if (!viewer_.Started() || viewer_.Poll()) return;
        viewer_.Kill();
        // The next test on this server must not find this viewer's windows.
        for (const auto deadline = Clock::now() + ShowBound;
             X("xwininfo -root -tree").find("\"Game\"") != std::string::npos &&
             Clock::now() < deadline;)
            std::this_thread::sleep_for(PollPeriod);
    }

    // Starts vantorscope with `args` on the display; `options` brings the test's own
    // changes to the environment. Its outputs go to the files Out() and Err() read.
    void StartViewer(const std::vector<std::string>& args, platform::SpawnOptions options = {}) {
        // The X and SDL libraries keep some allocations for the life of the program.
        const std::string suppressions = dir_.File("lsan.supp");
        std::ofstream(suppressions) << "leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\n";
        options.argv = {buildpaths::BinDir() + "/vantorscope"};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.Set("DISPLAY", display_).Unset("WAYLAND_DISPLAY");
        // Quietly: a test may compare the error output exactly.
        options.Set("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + suppressions);
        options.in = platform::Stream::Null();
        options.out = platform::Stream::File(dir_.File("stdout"));
        options.err = platform::Stream::File(dir_.File("stderr"));
        const platform::OsResult started = viewer_.Start(options);
        ASSERT_TRUE(started.ok()) << started.Text();
    }

    // An X command on the display; its standard output.
    std::string X(const std::string& command) { return xvfb::X(display_, command); }

    // Waits until a top-level window's line of the window tree holds every one of `parts`
    // and the window is viewable; its id, or "" when the viewer ends or the bound passes
    // first.
    std::string FindWindow(const std::vector<std::string>& parts) {
        for (const auto deadline = Clock::now() + ShowBound; Clock::now() < deadline;) {
            std::istringstream tree(X("xwininfo -root -tree"));
            for (std::string line; std::getline(tree, line);) {
                if (!std::all_of(parts.begin(), parts.end(), [&](const std::string& p) {
                        return line.find(p) != std::string::npos;
                    }))
                    continue;
                std::istringstream words(line);
                std::string id;
                words >> id;
                // Focus and clicks only reach a window that is mapped.
                if (X("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
            }
            if (viewer_.Poll()) return "";
            std::this_thread::sleep_for(PollPeriod);
        }
        return "";
    }

    std::optional<screenshot::Image> Screenshot(const std::string& window) {
        return screenshot::ParsePpm(X("xwd -silent -id " + window + " | convert xwd:- ppm:-"));
    }

    // Waits at most `bound` for the viewer to end: its exit status (128 + a signal), or -1.
    int Ended(std::chrono::milliseconds bound = 20s) {
        const std::optional<platform::ExitStatus> ended = viewer_.WaitFor(bound);
        return ended ? ended->Number() : -1;
    }
    bool Running() { return viewer_.Started() && !viewer_.Poll(); }

    std::string Out() { return ReadFile(dir_.File("stdout")); }
    std::string Err() { return ReadFile(dir_.File("stderr")); }

    std::string display_;
    const TempDir dir_{"vantor-viewer"};
    platform::Subprocess viewer_;
};

} // namespace viewer_test
