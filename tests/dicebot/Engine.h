#pragma once
// A small engine for the tests: it starts the real dicebot program with the names of two
// pipes, writes state messages on one and reads the moves from the other. Every wait is
// bounded, so a player that misbehaves fails the test instead of hanging it.

#include "platform/PipeService.h"
#include "tests/dicebot/PipeFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
        if (pid_ > 0) Finish(std::chrono::seconds(5));
    }

    void Start(const std::string& program, const std::vector<std::string>& args) {
        outPath_ = PipeDir() + "/out-" + std::to_string(serial_) + ".txt";
        errPath_ = PipeDir() + "/err-" + std::to_string(serial_) + ".txt";
        ++serial_;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const int failed =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(failed, 0) << program;
    }

    void Interrupt() { kill(pid_, SIGINT); }

    // Waits for the program to end (killing it after the bound) and collects its outputs.
    Ending Finish(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
        Ending ending;
        if (pid_ <= 0) return ending;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                ending.exited = true;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        if (ending.exited && WIFEXITED(status)) ending.status = WEXITSTATUS(status);
        if (ending.exited && WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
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
    pid_t pid_ = -1;
    std::string outPath_;
    std::string errPath_;
};

inline std::string DicebotPath() {
    return std::string(VANTOR_BIN_DIR) + "/dicebot";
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

    void Interrupt() { player_.Interrupt(); }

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
