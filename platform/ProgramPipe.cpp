#include "platform/ProgramPipe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

constexpr int PipeBytes = 1 << 20;

int WaitFor(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::string FindProgram(std::string_view name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string_view::npos) {
        const std::string path(name);
        return access(path.c_str(), X_OK) == 0 ? path : "";
    }
    const char* folders = std::getenv("PATH");
    if (folders == nullptr) return "";
    std::string_view rest = folders;
    while (true) {
        const size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        if (folder.empty()) folder = ".";
        const std::string path = folder + "/" + std::string(name);
        if (access(path.c_str(), X_OK) == 0) return path;
        if (colon == std::string_view::npos) return "";
        rest.remove_prefix(colon + 1);
    }
}

ProgramPipe::ProgramPipe(int pid, int input, std::string name)
    : pid_(pid), input_(input), name_(std::move(name)) {}

std::unique_ptr<ProgramPipe> ProgramPipe::Start(const std::vector<std::string>& argv,
                                                std::string& error) {
    if (argv.empty()) {
        error = "ProgramPipe: no program";
        return nullptr;
    }
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = "ProgramPipe: no pipe for " + argv[0] + ": " + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The helper gets the default reactions to broken pipes and breaks, and a process
    // group of its own.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETPGROUP);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    // A larger pipe lets this program run up to a whole frame ahead of a helper that
    // takes its input in big pieces, with fewer switches between the two. Best effort.
    fcntl(ends[1], F_SETPIPE_SZ, PipeBytes);
    if (failed != 0) {
        close(ends[1]);
        error = "ProgramPipe: unable to start " + argv[0] + ": " + std::strerror(failed);
        return nullptr;
    }
    return std::unique_ptr<ProgramPipe>(new ProgramPipe(pid, ends[1], argv[0]));
}

ProgramPipe::~ProgramPipe() {
    if (pid_ > 0) Stop();
}

bool ProgramPipe::Write(const void* data, size_t size, std::string& error) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (input_ < 0) {
            error = name_ + ": input already closed";
            return false;
        }
        const ssize_t n = write(input_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno == EPIPE ? name_ + " ended before it took all its input"
                                   : name_ + ": " + std::strerror(errno);
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int ProgramPipe::Finish() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ <= 0) return -1;
    const int status = WaitFor(pid_);
    pid_ = 0;
    return status;
}

void ProgramPipe::Stop() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    WaitFor(pid_);
    pid_ = 0;
}

} // namespace platform
