// Requesters on a real display: the test starts its own X server (Xvfb) and answers the
// message box with xdotool, as a user would with the keyboard or the mouse.

#include "platform/Display.h"
#include "platform/Requester.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The X and SDL libraries keep some allocations for the life of the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\n";
}

namespace {

// Output of a shell command. It goes through a file: the message box's helper process
// inherits open descriptors, so the end of a pipe would not be seen while it runs.
std::string Shell(const std::string& command) {
    char path[] = "/tmp/vantor-requester-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    std::string out;
    if (std::system(("(" + command + ") > " + path + " 2>/dev/null").c_str()) != -1) {
        if (FILE* file = std::fopen(path, "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, file) != nullptr) out += buffer;
            std::fclose(file);
        }
    }
    unlink(path);
    return out;
}

class RequesterDisplayTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (Shell("for p in Xvfb xdotool xwininfo; do command -v $p; done | wc -l") != "3\n")
            return;
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "800x600x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Xvfb tells which displays it skipped; that is noise here.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            server = 0;
            close(fds[0]);
            close(fds[1]);
            return;
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("VANTOR_ANSWERS");
        platform::ResetScriptedAnswers();
    }
    static void TearDownTestSuite() {
        platform::ShutdownDisplay();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    void SetUp() override {
        if (display.empty()) GTEST_SKIP() << "no Xvfb, xdotool or xwininfo";
        ASSERT_TRUE(platform::DisplayAvailable());
    }

    // Shows a requester on another thread, waits until its window is on the screen,
    // runs xdotool with `how` (where "%1" stands for the window) and returns the chosen
    // button.
    static size_t Answer(const std::string& title, std::string how) {
        const std::vector<std::string> buttons = {"Cont", "Halt", "Off"};
        std::future<size_t> chosen = std::async(
            std::launch::async, [&] { return platform::ShowRequester(title, "Frame", buttons); });
        const std::string x = "DISPLAY=" + display + " ";
        std::string id;
        for (int tries = 0; tries < 1000 && id.empty(); ++tries) {
            id = Shell(x + "xwininfo -root -tree | grep -F '\"" + title +
                       "\"' | awk '{printf \"%s\", $1}'");
            // Focus can only go to a window that is mapped.
            if (!id.empty() && Shell(x + "xwininfo -id " + id + " | grep -c IsViewable") != "1\n")
                id.clear();
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!id.empty()) {
            how.replace(how.find("%1"), 2, id);
            Shell(x + "xdotool " + how);
        }
        if (chosen.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // The box cannot be answered, and the thread showing it cannot be stopped.
            std::fprintf(stderr, "the requester %s was not answered\n", title.c_str());
            std::_Exit(1);
        }
        return chosen.get();
    }

    static inline pid_t server = 0;
    static inline std::string display;
};

TEST_F(RequesterDisplayTest, KeysAndClicksChooseButtons) {
    // Return is the leftmost button, Escape the rightmost; a click picks any.
    struct Case {
        const char* title;
        const char* xdotool; // %1 stands for the window found.
        size_t expected;
    } cases[] = {
        {"1   Vantorscope DebugPause", "windowfocus %1 key Return", 0},
        {"2   Vantorscope DebugPause", "windowfocus %1 key Escape", 2},
        {"3   Vantorscope DebugPause", "mousemove --window %1 141 72 click 1", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Answer(c.title, c.xdotool), c.expected) << c.title;
}

} // namespace
