#include "platform/ProgramPipe.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int PipeBytes = 1 << 20;

} // namespace

std::string FindProgram(std::string_view name) {
    if (name.empty()) return "";
    const char* folders = std::getenv("PATH");
    if (folders == nullptr && name.find('/') == std::string_view::npos) return "";
    return FindOnPath(name, folders != nullptr ? folders : "");
}

ProgramPipe::ProgramPipe(Subprocess helper, std::string name)
    : helper_(std::move(helper)), name_(std::move(name)) {}

std::unique_ptr<ProgramPipe> ProgramPipe::Start(const std::vector<std::string>& argv,
                                                std::string& error) {
    if (argv.empty()) {
        error = "ProgramPipe: no program";
        return nullptr;
    }
    std::signal(SIGPIPE, SIG_IGN);
    SpawnOptions options;
    options.argv = argv;
    options.in = Stream::Pipe();
    // The helper gets the default reactions to broken pipes and breaks, and a process
    // group of its own.
    options.freshSignals = true;
    options.ownGroup = true;
    // A larger pipe lets this program run up to a whole frame ahead of a helper that
    // takes its input in big pieces, with fewer switches between the two.
    options.inputPipeBytes = PipeBytes;
    Subprocess helper;
    if (const OsResult started = helper.Start(options); !started.ok()) {
        error = started.step.rfind("start ", 0) == 0
                    ? "ProgramPipe: unable to start " + argv[0] + ": " + std::strerror(started.err)
                    : "ProgramPipe: no pipe for " + argv[0] + ": " + std::strerror(started.err);
        return nullptr;
    }
    return std::unique_ptr<ProgramPipe>(new ProgramPipe(std::move(helper), argv[0]));
}

ProgramPipe::~ProgramPipe() {
    if (!finished_) Stop();
}

bool ProgramPipe::Write(const void* data, size_t size, std::string& error) {
    const OsResult written = helper_.Write(data, size);
    if (written.ok()) return true;
    if (written.err == EBADF) {
        error = name_ + ": input already closed";
    } else if (written.err == EPIPE) {
        error = name_ + " ended before it took all its input";
    } else {
        error = name_ + ": " + std::strerror(written.err);
    }
    return false;
}

int ProgramPipe::Finish() {
    helper_.CloseInput();
    if (finished_) return -1;
    finished_ = true;
    return helper_.Wait().Number();
}

void ProgramPipe::Stop() {
    helper_.CloseInput();
    if (finished_) return;
    finished_ = true;
    (void)helper_.Signal(SIGTERM);
    (void)helper_.Wait();
}

} // namespace platform
