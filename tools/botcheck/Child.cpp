/*
 * Starts one child process, from a command or from a function, and keeps its exit status once that
 * is known. Both forms of Spawn build their settings through Options. After that Ended, WaitFor
 * and Kill store the result in ended_ and leave the process alone once it is there, and the status
 * readers look at nothing else. A second Spawn is refused while started() holds.
 */
#include "tools/botcheck/Child.h"

#include <chrono>

namespace Botcheck {

Child::~Child() {
    if (started() && !Ended()) Kill();
}

platform::SpawnOptions Child::Options(const std::string& errorPath, const ChildMode& mode) const {
    platform::SpawnOptions options;
    // The child starts with the signal dispositions a fresh program expects.
    options.freshSignals = true;
    // A descriptor wins over a path when both are given; with neither, options.err keeps its
    // default.
    if (mode.errorFd >= 0) {
        options.err = platform::Stream::Descriptor(mode.errorFd);
    } else if (!errorPath.empty()) {
        options.err = platform::Stream::File(errorPath);
    }
    if (mode.outputFd >= 0) options.out = platform::Stream::Descriptor(mode.outputFd);
    if (mode.unattended) {
        options.Unset("DISPLAY").Unset("WAYLAND_DISPLAY").SetIfMissing("VANTOR_ANSWERS", "");
    }
    for (const auto& [name, value] : mode.variables) options.Set(name, value);
    if (mode.detached) {
        options.ownGroup = true;
        options.in = platform::Stream::Null();
    }
    // A command that cannot be executed ends as a shell's would, with its reason.
    options.label = "botcheck";
    return options;
}

bool Child::Spawn(const std::vector<std::string>& command, const std::string& errorPath,
                  const ChildMode& mode) {
    if (command.empty() || started()) return false;
    platform::SpawnOptions options = Options(errorPath, mode);
    options.argv = command;
    return process_.Start(options).ok();
}

bool Child::Spawn(const std::function<int()>& body, const std::string& errorPath,
                  const ChildMode& mode) {
    if (started()) return false;
    return process_.Start(body, Options(errorPath, mode)).ok();
}

bool Child::Ended() {
    if (!started()) return true;
    if (!ended_) ended_ = process_.Poll();
    return ended_.has_value();
}

bool Child::WaitFor(int milliseconds) {
    if (!started()) return true;
    if (!ended_) ended_ = process_.WaitFor(std::chrono::milliseconds(milliseconds));
    return ended_.has_value();
}

void Child::Kill() {
    // Ended() polls first, so a child that ended by itself keeps its own status and gets no kill.
    if (!started() || Ended()) return;
    ended_ = process_.Kill();
}

std::string Child::StatusText() const {
    return ended_ ? ended_->Text() : "running";
}

} // namespace Botcheck
