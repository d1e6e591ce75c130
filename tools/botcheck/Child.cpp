#include "tools/botcheck/Child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Botcheck {

namespace {

// The child's error output goes to `path` when one is given.
void RedirectErrors(const std::string& path) {
    if (path.empty()) return;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    dup2(fd, STDERR_FILENO);
    close(fd);
}

// The child starts with the signal dispositions a fresh program expects.
void ResetSignals() {
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Runs in the new child before its program starts.
void Prepare(const std::string& errorPath, ChildMode mode) {
    ResetSignals();
    RedirectErrors(errorPath);
    if (mode.unattended) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("VANTOR_ANSWERS", "", 0);
    }
    if (mode.detached) {
        setpgid(0, 0);
        const int fd = open("/dev/null", O_RDONLY);
        if (fd >= 0) {
            dup2(fd, STDIN_FILENO);
            close(fd);
        }
    }
}

} // namespace

Child::~Child() {
    if (started() && !Ended()) Kill();
}

bool Child::Spawn(const std::vector<std::string>& command, const std::string& errorPath,
                  ChildMode mode) {
    if (command.empty() || started()) return false;
    std::vector<char*> argv;
    for (const std::string& item : command) argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        Prepare(errorPath, mode);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "botcheck: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // Set from both sides, so that it holds whichever runs first.
    if (mode.detached) setpgid(pid, pid);
    group_ = mode.detached;
    pid_ = pid;
    return true;
}

bool Child::Spawn(const std::function<int()>& body, const std::string& errorPath, ChildMode mode) {
    if (started()) return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        Prepare(errorPath, mode);
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    // Set from both sides, so that it holds whichever runs first.
    if (mode.detached) setpgid(pid, pid);
    group_ = mode.detached;
    pid_ = pid;
    return true;
}

void Child::Collect(int status) {
    ended_ = true;
    if (WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) termSignal_ = WTERMSIG(status);
}

bool Child::Ended() {
    if (!started()) return true;
    if (ended_) return true;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) Collect(status);
    if (got < 0) ended_ = true; // Not our child any more: nothing left to wait for.
    return ended_;
}

bool Child::WaitFor(int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!Ended()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Child::Kill() {
    if (!started() || Ended()) return;
    kill(group_ ? -pid_ : pid_, SIGKILL);
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got == pid_) Collect(status);
    ended_ = true;
}

std::string Child::StatusText() const {
    if (!ended_) return "running";
    if (termSignal_ != 0) return "killed by signal " + std::to_string(termSignal_);
    return "exit status " + std::to_string(exitStatus_);
}

} // namespace Botcheck
