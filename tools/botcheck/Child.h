#pragma once
// The player process that botcheck starts, watches and, when it will not end, stops,
// through the platform's child processes.

#include "platform/Subprocess.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Botcheck {

// How a child is cut off from the person at the machine.
struct ChildMode {
    // No display (DISPLAY and WAYLAND_DISPLAY removed) and every requester answered
    // (VANTOR_ANSWERS set, empty unless it is set already): no window waits for a person.
    bool unattended = true;
    // Standard input from /dev/null and a process group of its own, so that a kill
    // also reaches what the child started. Off for a debugger that reads the terminal.
    bool detached = true;
    // When not -1, the child's error output goes to this descriptor instead of a file.
    int errorFd = -1;
    // When not -1, the child's standard output goes to this descriptor.
    int outputFd = -1;
    // Variables set in the child's environment (name, value), after those above.
    std::vector<std::pair<std::string, std::string>> variables;
};

class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child(); // Stops a child that is still running.

    // Starts the command (searched on PATH when it holds no "/"). FALSE when it could not
    // be started; a command that cannot be executed ends with status 127. With
    // `errorPath` the child's error output goes to that file.
    // `mode` says how the child is cut off from the person at the machine.
    bool Spawn(const std::vector<std::string>& command, const std::string& errorPath = "",
               const ChildMode& mode = {});
    // Starts a copy of this process that runs `body` and ends with its result.
    bool Spawn(const std::function<int()>& body, const std::string& errorPath = "",
               const ChildMode& mode = {});

    // TRUE once the child has ended (looks without waiting).
    bool Ended();
    // Waits at most `milliseconds` for the child to end; TRUE when it has.
    bool WaitFor(int milliseconds);
    // Ends the child by force (SIGKILL) and collects it.
    void Kill();

    bool started() const { return process_.Started(); }
    // The exit status after a normal end, -1 otherwise.
    int exitStatus() const { return ended_ ? ended_->code : -1; }
    // The signal that ended the child, 0 if none.
    int termSignal() const { return ended_ ? ended_->signal : 0; }
    // "exit status N", "killed by signal N", or "running".
    std::string StatusText() const;

  private:
    platform::SpawnOptions Options(const std::string& errorPath, const ChildMode& mode) const;
    platform::Subprocess process_;
    std::optional<platform::ExitStatus> ended_;
};

} // namespace Botcheck
