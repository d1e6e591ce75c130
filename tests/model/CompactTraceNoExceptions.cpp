// The compact form's encoder and decoder built with -fno-exceptions and linked with nothing
// but the model sources they and the trace reader need (tests/model/noexceptions.cmake), as
// a page compiled to WebAssembly builds them. Reads the trace named by the first argument,
// encodes and decodes it, decodes it again with one byte changed, and prints what came of
// both; the test compares that with the expected text in the second argument.

#include "model/CompactTrace.h"
#include "model/TraceReader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    TraceReader::Reader reader;
    if (!reader.Open(argv[1]).ok()) return 2;
    std::vector<VantorSpecs::Snapshot> match;
    VantorSpecs::Snapshot s;
    while (reader.Next(s).IsSnapshot()) match.push_back(s);

    std::vector<std::uint8_t> bytes = CompactTrace::Encode(match);
    const CompactTrace::Decoded decoded = CompactTrace::Decode(bytes);
    bool same = decoded.ok() && decoded.snapshots.size() == match.size();
    for (std::size_t n = 0; same && n < match.size(); ++n)
        same = CompactTrace::SameBits(match[n], decoded.snapshots[n]);
    bytes[bytes.size() / 2] ^= 1;
    const CompactTrace::Decoded damaged = CompactTrace::Decode(bytes);

    const std::string got = std::to_string(decoded.snapshots.size()) + " decoded, " +
                            (same ? "the same" : "different") + "; damaged: " + damaged.error;
    std::printf("%s\n", got.c_str());
    return got == argv[2] ? 0 : 1;
}
