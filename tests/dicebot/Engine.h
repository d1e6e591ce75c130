#pragma once
// A small engine for the tests: it starts the real dicebot program with the names of two
// pipes, writes state messages on one and reads the moves from the other. Every wait is
// bounded, so a player that misbehaves fails the test instead of hanging it.

#include "platform/PipeService.h"
#include "platform/Subprocess.h"
#include "tests/dicebot/PipeFixture.h"
#include "tests/paths/BuildPaths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace dicebot_test {

struct Ending {
    bool exited = false; // Ended by itself (normally or by a signal) within the bound.
    int status = -1;     // Exit status when it exited normally.
    int signal = 0;      // The signal that ended it, if any.
    std::string out;     // Its standard output.
    std::string err;     // Its error output.
};

// A program started with its outputs going to files, ended within a bound.
class Process {
  public:
    Process() {
        PipeDir();
        // An aborting player must not leave core files behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (child_.Started()) Finish(std::chrono::seconds(5));
    }

    void Start(const std::string& program, const std::vector<std::string>& args) {
        outPath_ = PipeDir() + "/out-" + std::to_string(serial_) + ".txt";
        errPath_ = PipeDir() + "/err-" + std::to_string(serial_) + ".txt";
        ++serial_;
        platform::SpawnOptions options;
        options.argv = {program};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.in = platform::Stream::Null();
        options.out = platform::Stream::File(outPath_);
        options.err = platform::Stream::File(errPath_);
        const platform::OsResult started = child_.Start(options);
        ASSERT_TRUE(started.ok()) << started.Text();
    }

    void Signal(int signal) { (void)child_.Signal(signal); }

    // Waits at most `bound` until the program sleeps in a wait for input (a poll).
    bool AwaitWaiting(std::chrono::milliseconds bound) {
        const std::string wchan = "/proc/" + std::to_string(child_.Pid()) + "/wchan";
        for (const auto deadline = std::chrono::steady_clock::now() + bound;
             std::chrono::steady_clock::now() < deadline;) {
            if (Slurp(wchan).find("poll") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Waits for the program to end (killing it after the bound) and collects its outputs.
    Ending Finish(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        Ending ending;
        if (!child_.Started()) return ending;
        const std::optional<platform::ExitStatus> ended = child_.WaitFor(bound);
        if (!ended) child_.Kill();
        child_ = platform::Subprocess();
        ending.exited = ended.has_value();
        if (ended && ended->signal == 0) ending.status = ended->code;
        if (ended) ending.signal = ended->signal;
        ending.out = Slurp(outPath_);
        ending.err = Slurp(errPath_);
        return ending;
    }

  private:
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline int serial_ = 0;
    platform::Subprocess child_;
    std::string outPath_;
    std::string errPath_;
};

inline std::string DicebotPath() {
    return buildpaths::BinDir() + "/dicebot";
}

class Engine {
  public:
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() {
        CloseState();
        if (cmd_ != 0) platform::PipeService::Close(cmd_);
    }

    // Starts the player with the given arguments; its outputs go to files.
    void Start(const std::vector<std::string>& args) { player_.Start(DicebotPath(), args); }

    // Starts the player on the pipes cmdName and stateName and opens the engine's ends:
    // the command pipe for reading first, then the state pipe for writing, which waits
    // until the player has opened its end.
    void StartMatch(const std::string& cmdName, const std::string& stateName) {
        OpenCommand(cmdName);
        Start({"-cp", cmdName, "-sp", stateName});
        OpenState(stateName);
    }
    // The player upper-cases its pipe paths, so the engine does too.
    static std::string PathOf(std::string name) {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "PIPE:" + name;
    }
    void OpenCommand(const std::string& cmdName) {
        cmd_ = platform::PipeService::Open(PathOf(cmdName), platform::PipeService::ModeOldFile);
        ASSERT_NE(cmd_, 0) << cmdName;
    }
    void OpenState(const std::string& stateName) {
        state_ = platform::PipeService::Open(PathOf(stateName), platform::PipeService::ModeNewFile);
        ASSERT_NE(state_, 0) << stateName;
    }
    void CloseState() {
        if (state_ != 0) platform::PipeService::Close(state_);
        state_ = 0;
    }

    void Send(const std::string& text) {
        ASSERT_EQ(
            platform::PipeService::Write(state_, text.data(), static_cast<int32_t>(text.size())),
            static_cast<int32_t>(text.size()));
    }

    // The next move line without its line feed; nothing when none came within the bound.
    std::optional<std::string> ReadMove() {
        for (;;) {
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            if (platform::PipeService::WaitForChar(cmd_, 5000000) == 0) return std::nullopt;
            char buffer[512];
            const int32_t n = platform::PipeService::Read(cmd_, buffer, sizeof buffer);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }

    // True when nothing more arrives on the command pipe within a short while.
    bool CommandPipeStaysQuiet() {
        if (!pending_.empty()) return false;
        char byte;
        return platform::PipeService::WaitForChar(cmd_, 300000) == 0 ||
               platform::PipeService::Read(cmd_, &byte, 1) <= 0;
    }

    void Interrupt() { player_.Signal(SIGINT); }
    // Holds the player where it is (SIGSTOP) and lets it go on (SIGCONT): a wait with a
    // time-out of its own does not run out on a loaded machine while the test acts.
    void Hold() { player_.Signal(SIGSTOP); }
    void Release() { player_.Signal(SIGCONT); }
    // Waits until the player waits for input.
    bool AwaitPlayerWaiting() { return player_.AwaitWaiting(std::chrono::seconds(10)); }

    Ending Finish(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        return player_.Finish(bound);
    }

  private:
    Process player_;
    platform::PipeService::Handle cmd_ = 0;
    platform::PipeService::Handle state_ = 0;
    std::string pending_;
};

} // namespace dicebot_test
