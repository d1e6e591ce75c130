#pragma once
// botcheck's link to the player: the private pipe directory, the player process with its
// outputs collected, the two pipes, and the loops that write a message, wait for a line
// and wait for the player's end. Every wait is bounded; what the results mean for the
// match is the engine's to judge.

#include "tools/botcheck/Child.h"
#include "tools/botcheck/ErrorTail.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Botcheck {

struct Options;

class PlayerLink {
  public:
    using Clock = std::chrono::steady_clock;

    explicit PlayerLink(const Options& options);
    PlayerLink(const PlayerLink&) = delete;
    PlayerLink& operator=(const PlayerLink&) = delete;
    ~PlayerLink(); // Stops the player if needed and removes the pipe directory.

    // Makes the pipe directory (exported to the player as VANTOR_PIPE_DIR) and the pipes
    // for the player's outputs; FALSE with `error` set when it cannot.
    bool Prepare(std::string& error);
    // Sets `name` to `value` in the environment the player starts with (not in botcheck's).
    void SetForPlayer(std::string name, std::string value) {
        variables_.emplace_back(std::move(name), std::move(value));
    }
    // Starts the player through `spawn`, which gets the way it is to be started.
    bool Spawn(const std::function<bool(Child&, const ChildMode&)>& spawn);

    enum class Connected { Open, Ended, Late, Failed };
    // Opens both pipes once the player has opened its state pipe; `why` tells what went
    // wrong otherwise.
    Connected Connect(std::string& why);

    enum class Sent { Whole, Ended, Closed, Stalled };
    // Writes a whole message: FALSE ends are the player ending, closing its state pipe
    // while it runs, or not taking the message within the grace time.
    Sent Send(std::string_view message);

    enum class Awaited { Line, Ended, Closed, Missing };
    // Waits at most `boundMs` from the last write for a line of the player.
    Awaited AwaitLine(int boundMs, std::string& line);
    // Takes what waits on the command pipe, without waiting.
    void ReadWaiting();
    // Waits at most `boundMs` for the player to end, taking what it writes meanwhile.
    void AwaitEnd(int boundMs);
    // Closes both pipes; the player sees the engine go.
    void ClosePipes();
    // Stops a player that still runs and passes its outputs on.
    void Stop();

    // Bytes read from the command pipe and not yet part of a line.
    std::string& pending() { return pending_; }
    // Every byte read from the command pipe is also appended to `sink` (null: nowhere).
    void CopyReceivedTo(std::string* sink) { received_ = sink; }

    Child& child() { return child_; }
    bool connected() const { return statePipe_ != 0; }
    const std::string& directory() const { return dir_; }
    // From the start until the pipes were open, -1 before.
    double startMs() const { return startMs_; }
    // The latency of the last line, in milliseconds, from the write that completed the message.
    double lastLatencyMs() const { return lastLatencyMs_; }
    // Milliseconds since the last message's first write.
    double MsSinceLastMessage() const;

    // The player's error output as far as it is kept; once the player has ended, all of it.
    std::string Errors();
    // The last lines of the player's error output, read from the end of what is kept.
    std::string LastErrorLines(size_t lines = 5);
    // Once the player has ended: its standard output on botcheck's, apart and marked, and
    // its error output on botcheck's error output; once.
    void ForwardOutputs();

  private:
    // Keeps bytes read from the command pipe.
    void Take(const char* bytes, int32_t count);
    // Once the player has ended: waits a little for the last of its outputs.
    void SettleOutputs();
    // TRUE when the player's standard output is collected (not under --wrap, whose
    // debugger talks to the person).
    bool CollectsOutput() const;
    ChildMode SpawnMode() const;

    const Options& options_;
    Child child_;
    std::string dir_;
    ErrorTail errors_; // the end of the player's error output, shown when it has ended
    ErrorTail output_; // the end of its standard output, shown apart when it has ended
    bool outputsSettled_ = false;
    bool outputsForwarded_ = false;
    int32_t statePipe_ = 0;
    int32_t cmdPipe_ = 0;
    std::vector<std::pair<std::string, std::string>> variables_; // for the player's environment
    std::string pending_;
    std::string* received_ = nullptr;
    bool writerSeen_ = false; // the player has written to its command pipe
    double startMs_ = -1.0;
    double lastLatencyMs_ = 0.0;
    Clock::time_point spawned_;
    Clock::time_point lastWriteStart_;
    Clock::time_point lastMessageSent_;
};

} // namespace Botcheck
