// libFuzzer target for the trace reader: every input is written to a scratch file and
// read with GetNextState until it gives false or stops with its assertion.

#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "support/Assertions.h"
#include "support/DynStr0.h"
#include "tests/fuzz/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string path;
DynStr name;
std::FILE* quiet = nullptr;

void Setup() {
    // Requesters answer at once.
    setenv("VANTOR_ANSWERS", "Ok", 1);
    Assertions::Init();
    TraceFileIO::Init();
    path = fuzzing::ScratchFile("vantor-fuzz-trace");
    DynStr0::dStrInC(path, name);
    quiet = std::fopen("/dev/null", "w");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Setup(), true);
    (void)ready;
    fuzzing::WriteScratch(path, data, size);

    // The assertion and requester lines of a malformed input would flood the fuzzer's log;
    // they go to /dev/null while the reader runs. The sanitizers and libFuzzer write to
    // the error output's descriptor directly and are not affected.
    std::FILE* const errorOutput = stderr;
    if (quiet != nullptr) stderr = quiet;
    VantorSpecs::Snapshot s;
    try {
        TraceFileIO::OpenInFile(name);
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds)) {
            // Whatever was read stays inside the records and the trail ring.
            for (const VantorSpecs::Sled& sled : s.sleds) {
                if (sled.trailNumPoints > static_cast<uint32_t>(VantorSpecs::TrailSize) ||
                    (sled.trailNumPoints > 0 &&
                     (sled.trailHeadPos < 0 || sled.trailHeadPos >= VantorSpecs::TrailSize)))
                    std::abort();
                for (const VantorSpecs::Puck& puck : s.pucks)
                    if (static_cast<unsigned>(puck.color) > 2) std::abort();
            }
        }
    } catch (const Assertions::AssertException&) {
        // The expected end of a malformed file.
    }
    stderr = errorOutput;
    TraceFileIO::CloseInFile();
    return 0;
}
