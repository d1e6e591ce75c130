#include "tools/botcheck/PlayerLink.h"

#include "platform/PipeService.h"
#include "tools/botcheck/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace Botcheck {

namespace Service = platform::PipeService;

namespace {

// Slices in which long waits look after the player.
constexpr int SliceUs = 2000;

double MsSince(PlayerLink::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(PlayerLink::Clock::now() - start).count();
}

// The FIFO a player opens for a name given on its command line: the prefix and the
// options go, the rest is upper-cased.
std::string FifoPath(const std::string& name) {
    std::string fifo(Service::WithoutPrefix(name).value_or(name));
    for (char& c : fifo) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return "PIPE:" + fifo;
}

} // namespace

PlayerLink::PlayerLink(const Options& options) : options_(options) {}

PlayerLink::~PlayerLink() {
    Stop();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

void PlayerLink::Stop() {
    ClosePipes();
    if (child_.started() && !child_.Ended()) child_.Kill();
    ForwardOutputs();
}

bool PlayerLink::CollectsOutput() const {
    return options_.wrap.empty();
}

bool PlayerLink::Prepare(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/botcheck-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make its pipe directory";
        return false;
    }
    dir_ = pattern;
    if (!errors_.Open()) {
        error = "cannot make the pipe for the player's error output";
        return false;
    }
    if (CollectsOutput() && !output_.Open()) {
        error = "cannot make the pipe for the player's standard output";
        return false;
    }
    // The player and this engine both find their pipes there.
    setenv("VANTOR_PIPE_DIR", dir_.c_str(), 1);
    return true;
}

ChildMode PlayerLink::SpawnMode() const {
    ChildMode mode;
    mode.unattended = !options_.display;
    // A program the player runs under (a debugger) may read the terminal.
    mode.detached = options_.wrap.empty();
    mode.variables = variables_;
    return mode;
}

bool PlayerLink::Spawn(const std::function<bool(Child&, const ChildMode&)>& spawn) {
    spawned_ = Clock::now();
    ChildMode mode = SpawnMode();
    mode.errorFd = errors_.writeEnd();
    if (CollectsOutput()) mode.outputFd = output_.writeEnd();
    const bool spawned = spawn(child_, mode);
    errors_.StartReading();
    if (CollectsOutput()) output_.StartReading();
    return spawned;
}

PlayerLink::Connected PlayerLink::Connect(std::string& why) {
    // The player opens its state pipe first; the engine's write open succeeds once it has.
    const Clock::time_point start = Clock::now();
    const int32_t bound = Service::OpenBound();
    Service::SetOpenBound(20);
    Connected result = Connected::Open;
    while (statePipe_ == 0) {
        statePipe_ = Service::Open(FifoPath(options_.stateName), Service::ModeNewFile);
        if (statePipe_ != 0) break;
        if (Service::IoErr() != Service::ErrNoPeer) {
            why = "cannot open the state pipe: " + Service::IoErrText(Service::IoErr());
            result = Connected::Failed;
            break;
        }
        if (child_.Ended()) {
            why = "player ended (" + child_.StatusText() + ") before opening its state pipe";
            result = Connected::Ended;
            break;
        }
        if (MsSince(start) > options_.startMs) {
            why = "player did not open its state pipe within " + std::to_string(options_.startMs) +
                  " ms";
            result = Connected::Late;
            break;
        }
    }
    Service::SetOpenBound(bound);
    if (statePipe_ == 0) return result;
    cmdPipe_ = Service::Open(FifoPath(options_.cmdName), Service::ModeOldFile);
    startMs_ = MsSince(spawned_);
    if (cmdPipe_ == 0) {
        why = "cannot open the command pipe: " + Service::IoErrText(Service::IoErr());
        return Connected::Failed;
    }
    // The engine never blocks: both ends are non-blocking and every wait is a bounded poll.
    if (Service::SetBlockingMode(statePipe_, Service::NonBlockingMode) == 0 ||
        Service::SetBlockingMode(cmdPipe_, Service::NonBlockingMode) == 0) {
        why = "cannot make its pipes non-blocking";
        return Connected::Failed;
    }
    return Connected::Open;
}

PlayerLink::Sent PlayerLink::Send(std::string_view message) {
    const Clock::time_point start = Clock::now();
    // A player may end as soon as it has read the first line of the -1 message.
    lastMessageSent_ = start;
    size_t done = 0;
    while (done < message.size()) {
        // The answer's latency counts from the write that completes the message: a fast
        // player may answer before that write has returned.
        lastWriteStart_ = Clock::now();
        const int32_t put = Service::Write(statePipe_, message.data() + done,
                                           static_cast<int32_t>(message.size() - done));
        if (put > 0) done += static_cast<size_t>(put);
        if (done == message.size()) break;
        if (put <= 0 && Service::IoErr() != Service::ErrWouldBlock) {
            // A player that has gone closed its pipe by ending.
            (void)child_.WaitFor(std::min(options_.exitMs, 500));
            return child_.Ended() ? Sent::Ended : Sent::Closed;
        }
        if (MsSince(start) > options_.graceMs) return Sent::Stalled;
        if (child_.Ended()) return Sent::Ended;
        (void)Service::WaitForWrite(statePipe_, SliceUs);
    }
    return Sent::Whole;
}

void PlayerLink::Take(const char* bytes, int32_t count) {
    writerSeen_ = true;
    pending_.append(bytes, static_cast<size_t>(count));
    if (received_ != nullptr) received_->append(bytes, static_cast<size_t>(count));
}

PlayerLink::Awaited PlayerLink::AwaitLine(int boundMs, std::string& line) {
    const Clock::time_point sent = lastWriteStart_;
    // Input is awaited before it is read: the answer is hardly ever there the moment the
    // message is out, and a player that wrote part of its line writes the rest a moment
    // later, so a read at once would mostly find nothing and cost two calls (the read and
    // the look at the child) every time.
    bool waitFirst = true;
    for (;;) {
        const size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            lastLatencyMs_ = MsSince(sent);
            line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            return Awaited::Line;
        }
        if (waitFirst) (void)Service::WaitForChar(cmdPipe_, SliceUs);
        waitFirst = false;
        char buffer[512];
        int32_t got = Service::Read(cmdPipe_, buffer, sizeof buffer);
        // A player may write its answer and end at once: whatever it wrote before it ended
        // is read before its end counts, so an end found after an empty read is followed
        // by one more read.
        const bool ended = got <= 0 && child_.Ended();
        if (ended) got = Service::Read(cmdPipe_, buffer, sizeof buffer);
        if (got > 0) {
            Take(buffer, got);
            waitFirst = true;
            continue;
        }
        if (ended) return Awaited::Ended;
        if (got == 0 && writerSeen_) {
            // No writer any more: the player closed its command pipe (before its first
            // answer there may simply be none yet). One that is ending gets a moment to do so.
            if (child_.WaitFor(std::min(options_.exitMs, 500))) continue;
            return Awaited::Closed;
        }
        if (MsSince(sent) > boundMs) return Awaited::Missing;
        waitFirst = true;
    }
}

void PlayerLink::ReadWaiting() {
    if (cmdPipe_ == 0) return;
    char buffer[512];
    int32_t got;
    while ((got = Service::Read(cmdPipe_, buffer, sizeof buffer)) > 0) Take(buffer, got);
}

void PlayerLink::AwaitEnd(int boundMs) {
    const Clock::time_point start = Clock::now();
    while (!child_.Ended()) {
        if (cmdPipe_ != 0) {
            char buffer[256];
            const int32_t got = Service::Read(cmdPipe_, buffer, sizeof buffer);
            if (got > 0) Take(buffer, got);
        }
        if (MsSince(start) > boundMs) break;
        if (cmdPipe_ != 0) {
            (void)Service::WaitForChar(cmdPipe_, SliceUs);
        } else {
            (void)child_.WaitFor(SliceUs / 1000);
        }
    }
    ReadWaiting();
}

void PlayerLink::ClosePipes() {
    if (statePipe_ != 0) Service::Close(statePipe_);
    if (cmdPipe_ != 0) Service::Close(cmdPipe_);
    statePipe_ = 0;
    cmdPipe_ = 0;
}

double PlayerLink::MsSinceLastMessage() const {
    return MsSince(lastMessageSent_);
}

void PlayerLink::SettleOutputs() {
    // A descendant of the player may keep the pipes open: the wait is bounded, and once over.
    if (outputsSettled_ || !child_.started() || !child_.Ended()) return;
    outputsSettled_ = true;
    (void)errors_.AwaitEnd(500);
    if (CollectsOutput()) (void)output_.AwaitEnd(500);
}

std::string PlayerLink::Errors() {
    SettleOutputs();
    return errors_.Text();
}

std::string PlayerLink::LastErrorLines(size_t lines) {
    // Only the end is looked at: a player may have written a flood.
    const std::string kept = Errors();
    const size_t from = kept.size() > 8192 ? kept.size() - 8192 : 0;
    const bool cut = from > 0 || errors_.dropped() > 0;
    // The first line may be cut by the window; a whole output starts at a line.
    std::vector<std::string> all;
    std::istringstream split(kept.substr(from));
    for (std::string line; std::getline(split, line);) all.push_back(line);
    if (cut && !all.empty()) all.erase(all.begin());
    std::string out;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
        std::string line = all[i];
        for (char& c : line) {
            if (static_cast<unsigned char>(c) < 32 && c != '\t') c = '?';
        }
        if (line.size() > 200) line = line.substr(0, 200) + "...";
        out += line + "\n";
    }
    return out;
}

void PlayerLink::ForwardOutputs() {
    // The player's outputs reach botcheck's own once, after the player has ended.
    if (outputsForwarded_ || !child_.started()) return;
    outputsForwarded_ = true;
    // A player that floods its error output is shown only by its end, all that is kept.
    std::string errors = Errors();
    if (const uint64_t dropped = errors_.dropped(); dropped > 0) {
        errors = "botcheck: the first " + std::to_string(dropped) +
                 " bytes of the player's error output are not shown\n" + errors;
    }
    // The standard output goes apart from the report's lines, each of its lines marked.
    const std::string output = CollectsOutput() ? output_.Text() : std::string();
    if (!output.empty() || output_.dropped() > 0) {
        std::string shown = "player's standard output";
        if (const uint64_t dropped = output_.dropped(); dropped > 0)
            shown += " (its first " + std::to_string(dropped) + " bytes not shown)";
        shown += ":\n";
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) shown += "  | " + line + "\n";
        std::fwrite(shown.data(), 1, shown.size(), stdout);
    }
    std::fflush(stdout);
    std::fwrite(errors.data(), 1, errors.size(), stderr);
    std::fflush(stderr);
}

} // namespace Botcheck
