#pragma once
// The player process that botcheck starts, watches and, when it will not end, stops.
// This test tool starts processes itself; the programs of the system never do.

#include <functional>
#include <string>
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
               ChildMode mode = {});
    // Starts a copy of this process that runs `body` and ends with its result.
    bool Spawn(const std::function<int()>& body, const std::string& errorPath = "",
               ChildMode mode = {});

    // TRUE once the child has ended (looks without waiting).
    bool Ended();
    // Waits at most `milliseconds` for the child to end; TRUE when it has.
    bool WaitFor(int milliseconds);
    // Ends the child by force (SIGKILL) and collects it.
    void Kill();

    bool started() const { return pid_ > 0; }
    // The exit status after a normal end, -1 otherwise.
    int exitStatus() const { return exitStatus_; }
    // The signal that ended the child, 0 if none.
    int termSignal() const { return termSignal_; }
    // "exit status N", "killed by signal N", or "running".
    std::string StatusText() const;

  private:
    void Collect(int status);
    int pid_ = -1;
    bool group_ = false; // the child leads a process group of its own
    bool ended_ = false;
    int exitStatus_ = -1;
    int termSignal_ = 0;
};

} // namespace Botcheck
