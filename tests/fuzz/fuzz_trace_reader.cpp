// libFuzzer target for the trace reader object: every input is written to a scratch file
// and read with Next until the end or a fault. What it gives must hold together: a fault
// names a snapshot and a line that exist and a cause, stays until a seek, and every
// snapshot read again from its offset is the one read in order.

#include "model/TraceReader.h"
#include "model/VantorSpecs.h"
#include "tests/fuzz/ScratchFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzing::ScratchFile("vantor-fuzz-reader");
    fuzzing::WriteScratch(path, data, size);
    const auto lineFeeds = static_cast<uint64_t>(std::count(data, data + size, '\n'));

    TraceReader::Reader reader;
    if (!reader.Open(path).ok()) std::abort();
    std::vector<VantorSpecs::Snapshot> read;
    std::vector<uint64_t> offsets;
    VantorSpecs::Snapshot s{};
    TraceReader::Result result;
    while ((result = reader.Next(s)).IsSnapshot()) {
        // Whatever was read stays inside the records and the trail ring.
        for (const VantorSpecs::Sled& sled : s.sleds)
            Check(sled.trailNumPoints <= static_cast<uint32_t>(VantorSpecs::TrailSize) &&
                  (sled.trailNumPoints == 0 ||
                   (sled.trailHeadPos >= 0 && sled.trailHeadPos < VantorSpecs::TrailSize)));
        for (const VantorSpecs::Puck& puck : s.pucks) Check(static_cast<unsigned>(puck.color) <= 2);
        Check(offsets.empty() || reader.LastOffset() > offsets.back());
        read.push_back(s);
        offsets.push_back(reader.LastOffset());
    }
    if (result.IsMalformed()) {
        const TraceReader::Fault& fault = result.fault;
        Check(fault.snapshot == read.size() + 1);
        Check(fault.line >= 1 && fault.line <= lineFeeds + 1);
        Check(!fault.cause.empty());
        const TraceReader::Result again = reader.Next(s);
        Check(again.IsMalformed() && again.fault.line == fault.line &&
              again.fault.cause == fault.cause);
    } else {
        Check(reader.Next(s).IsEnd());
    }
    // Back to each snapshot from the one before it: the same snapshot again.
    for (std::size_t k = 0; k < read.size(); k += 1 + read.size() / 8) {
        VantorSpecs::Snapshot again = k == 0 ? VantorSpecs::Snapshot{} : read[k - 1];
        Check(reader.Seek(offsets[k]));
        Check(reader.Next(again).IsSnapshot() && reader.LastOffset() == offsets[k]);
        Check(again == read[k]);
    }
    return 0;
}
