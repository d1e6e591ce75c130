#pragma once
// One X server (Xvfb) per test program, shared by its tests: started the first time a test
// asks for it and stopped after the last test. Xvfb chooses a free display number itself
// (-displayfd), so test programs running side by side never meet, and it reports the
// number only once it accepts connections; the wait for that is bounded, and a server that
// does not come up fails the test with its own error output.
//
// A test program names its screen size once, at namespace scope:
//     const auto* const screen = xvfb::UseScreen(1024, 768);
// and a test (or its SetUp) gets the display, skipping when Xvfb is not installed:
//     std::string display;
//     REQUIRE_XVFB(display);
// Xvfb keeps its lock and socket files in /tmp/.X*, as every X server does.

#include "platform/ProgramPipe.h"
#include "platform/Subprocess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>

namespace xvfb {

using namespace std::chrono_literals;

// A loaded machine starts a server within seconds; this bound only ends a hopeless wait.
constexpr auto StartBound = 30s;
constexpr auto StopBound = 10s;

class Server : public ::testing::Environment {
  public:
    Server(int width, int height) : width_(width), height_(height) {}

    // The display (":N") once the server answers; "" with `problem` set when it cannot be
    // started. The first call starts it.
    const std::string& Display(std::string& problem) {
        if (!tried_) Start();
        problem = problem_;
        return display_;
    }

    void TearDown() override {
        Stop();
        log_.reset();
    }

    // Ends the server, at once and for good (also the message boxes' helper processes
    // that hold connections to it).
    void Stop() {
        if (!server_.Started() || server_.Poll()) return;
        (void)server_.Signal(SIGTERM);
        if (!server_.WaitFor(StopBound)) server_.Kill();
    }

  private:
    void Start() {
        tried_ = true;
        log_.emplace("vantor-xvfb");
        platform::SpawnOptions options;
        options.argv = {"Xvfb",      "-displayfd",
                        "1",         "-screen",
                        "0",         std::to_string(width_) + "x" + std::to_string(height_) + "x24",
                        "-nolisten", "tcp",
                        "-noreset"};
        options.in = platform::Stream::Null();
        options.out = platform::Stream::Pipe();
        options.err = platform::Stream::File(log_->File("xvfb.err"));
        options.ownGroup = true;
        if (const platform::OsResult started = server_.Start(options); !started.ok()) {
            problem_ = "Xvfb could not be started: " + started.Text();
            return;
        }
        const std::optional<std::string> number = server_.ReadLine(StartBound);
        if (!number || number->empty()) {
            const std::optional<platform::ExitStatus> ended = server_.Poll();
            problem_ = "Xvfb reported no display within " + std::to_string(StartBound.count()) +
                       " s" + (ended ? " (it ended with " + ended->Text() + ")" : "") +
                       "; its error output:\n" + Slurp(log_->File("xvfb.err"));
            server_.Kill();
            return;
        }
        display_ = ":" + *number;
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const int width_, height_;
    std::optional<TempDir> log_; // the server's error output
    platform::Subprocess server_;
    bool tried_ = false;
    std::string display_, problem_;
};

inline Server*& Registered() {
    static Server* server = nullptr;
    return server;
}

// Registers the program's server with GoogleTest, which stops it after the last test.
inline Server* UseScreen(int width, int height) {
    Server* server = new Server(width, height);
    ::testing::AddGlobalTestEnvironment(server);
    Registered() = server;
    return server;
}

inline bool Installed(const char* program) {
    return !platform::FindProgram(program).empty();
}

// The names of those of `programs` that are not installed, or "".
inline std::string Missing(std::initializer_list<const char*> programs) {
    std::string missing;
    for (const char* p : programs)
        if (!Installed(p)) missing += (missing.empty() ? "" : ", ") + std::string(p);
    return missing;
}

// Runs a shell command on `display`, at most `bound`; its standard output. Its input is
// empty and its error output is dropped; a command still running at the bound is ended with
// what it started.
inline std::string X(const std::string& display, const std::string& command,
                     std::chrono::milliseconds bound = 30s) {
    platform::SpawnOptions options;
    options.argv = {"/bin/sh", "-c", command};
    options.Set("DISPLAY", display).Unset("WAYLAND_DISPLAY");
    options.in = platform::Stream::Null();
    options.out = platform::Stream::Pipe();
    options.err = platform::Stream::Null();
    options.ownGroup = true;
    return platform::Run(options, bound).out;
}

} // namespace xvfb

// Sets `display` to the program's X server (see above): skips the test when Xvfb is not
// installed, fails it with the reason when the server cannot be started.
#define REQUIRE_XVFB(display)                                                                      \
    do {                                                                                           \
        if (!::xvfb::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";                   \
        ASSERT_NE(::xvfb::Registered(), nullptr) << "no xvfb::UseScreen in this test program";     \
        std::string problem_;                                                                      \
        (display) = ::xvfb::Registered()->Display(problem_);                                       \
        ASSERT_TRUE(problem_.empty()) << problem_;                                                 \
    } while (false)
