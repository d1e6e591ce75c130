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
#include <string_view>

namespace {

constexpr uint32_t DefaultSnapshots = 750; // 30 seconds.

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: vantorrecord OUTFILE [SEED] [SNAPSHOTS]\n"
                         "  records a demo match of SNAPSHOTS snapshots (default 750, at most "
                         "3600), 40 ms apart\n");
    throw platform::ProgramExit{2};
}

template <typename Number>
Number ParseNumber(const char* text) {
    Number value{};
    const char* last = text + std::strlen(text);
    const auto [end, error] = std::from_chars(text, last, value);
    if (error != std::errc() || end != last) Usage();
    return value;
}

int Record() {
    const std::span<char* const> args = platform::Arguments();
    if (args.empty() || args.size() > 3) Usage();
    const uint64_t seed = args.size() > 1 ? ParseNumber<uint64_t>(args[1]) : 1;
    const uint32_t snapshots = args.size() > 2 ? ParseNumber<uint32_t>(args[2]) : DefaultSnapshots;
    if (snapshots > TraceFileIO::MaxSnapshots) Usage();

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
