// vantorrecord OUTFILE [SEED] [SNAPSHOTS]: records a demo match as a trace file, one
// snapshot every 40 ms, the way a game engine records a match. The same seed gives the
// same file.

#include "model/TraceFileIO.h"
#include "platform/Process.h"
#include "platform/ProgramVersion.h"
#include "support/Assertions.h"
#include "support/DynStr0.h"
#include "support/Lifecycle.h"
#include "tools/recorder/DemoMatch.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr uint32_t DefaultSnapshots = 750; // 30 seconds.

constexpr const char* UsageText =
    "usage: vantorrecord OUTFILE [SEED] [SNAPSHOTS]\n"
    "  records a demo match of SNAPSHOTS snapshots (default 750, from 1 to 3600), 40 ms\n"
    "  apart, into the trace file OUTFILE; the same SEED (default 1) gives the same file\n";

// A wrong command line: the one fault, then the usage.
[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "vantorrecord: %s\n%s", why.c_str(), UsageText);
    throw platform::ProgramExit{2};
}

template <typename Number>
Number ParseNumber(const char* text, const char* what) {
    Number value{};
    const char* last = text + std::strlen(text);
    const auto [end, error] = std::from_chars(text, last, value);
    if (error != std::errc() || end != last)
        Refuse(std::string(what) + " \"" + text + "\" is not a whole number within range");
    return value;
}

int Record() {
    const std::span<char* const> args = platform::Arguments();
    for (const char* arg : args) {
        const std::string_view a = arg;
        if (a == "--help" || a == "-h") {
            std::fputs(UsageText, stdout);
            return 0;
        }
    }
    if (args.empty()) Refuse("no output file given");
    if (args.size() > 3) Refuse("too many arguments");
    // A name that starts with "-" is an option given by mistake, not a file to write.
    if (args[0][0] == '-' || args[0][0] == '\0')
        Refuse(std::string("the output file \"") + args[0] + "\" is not a file name");
    const uint64_t seed = args.size() > 1 ? ParseNumber<uint64_t>(args[1], "SEED") : 1;
    const uint32_t snapshots =
        args.size() > 2 ? ParseNumber<uint32_t>(args[2], "SNAPSHOTS") : DefaultSnapshots;
    // A trace without a snapshot is one that no reader accepts.
    if (snapshots < 1 || snapshots > TraceFileIO::MaxSnapshots)
        Refuse("SNAPSHOTS must be from 1 to " + std::to_string(TraceFileIO::MaxSnapshots) +
               " (a trace without a snapshot cannot be replayed)");

    DynStr name;
    DynStr0::dStrInC(std::string_view(args[0]), name);
    TraceFileIO::OpenOutFile(name);
    DemoMatch::Match match(seed);
    for (uint32_t i = 0; i < snapshots; ++i) {
        const VantorSpecs::Snapshot& state = match.State();
        TraceFileIO::PutNextState(state.time, state.pucks, state.bumpers, state.sleds);
        match.Step();
    }
    // The termination step would write the file too; closing here keeps the order of
    // the console lines plain.
    TraceFileIO::CloseOutFile();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (platform::AnswerVersion(argc, argv)) return 0;
    return Lifecycle::Run(argc, argv,
                          {{"Assertions", Assertions::Init, Assertions::Term},
                           {"TraceFileIO", TraceFileIO::Init, TraceFileIO::Term}},
                          Record);
}
