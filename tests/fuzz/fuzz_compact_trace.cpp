// libFuzzer target for the compact form's decoder. Every input is decoded twice: as it
// is, and repaired so that it passes the checks a mutation almost never passes (the last
// stream's length made to fit the input, the CRC-32 made right), so that the search
// reaches the streams behind them. A refusal holds a message and no snapshot; a match
// decoded, encoded again and decoded gives the same snapshots, bit for bit.

#include "model/CompactTrace.h"
#include "model/VantorSpecs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The form's layout: magic and version, the count, seven stream lengths, the streams, the
// CRC-32.
constexpr std::size_t Lengths = 9;
constexpr std::size_t Streams = 7;
constexpr std::size_t Header = Lengths + 4 * Streams;

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

void DecodeAndCheck(std::span<const std::uint8_t> bytes) {
    const CompactTrace::Decoded decoded = CompactTrace::Decode(bytes);
    if (!decoded.ok()) {
        Check(decoded.snapshots.empty());
        return;
    }
    const CompactTrace::Decoded again =
        CompactTrace::Decode(CompactTrace::Encode(decoded.snapshots));
    Check(again.ok() && again.snapshots.size() == decoded.snapshots.size());
    for (std::size_t n = 0; n < again.snapshots.size(); ++n)
        Check(CompactTrace::SameBits(again.snapshots[n], decoded.snapshots[n]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodeAndCheck({data, size});
    if (size < Header + 4) return 0;
    std::vector<std::uint8_t> repaired(data, data + size);
    std::uint64_t others = 0;
    for (std::size_t k = 0; k + 1 < Streams; ++k) others += U32(&repaired[Lengths + 4 * k]);
    const std::uint64_t room = size - Header - 4;
    if (others <= room)
        PutU32(&repaired[Lengths + 4 * (Streams - 1)], static_cast<std::uint32_t>(room - others));
    PutU32(&repaired[size - 4], CompactTrace::Crc32({repaired.data(), size - 4}));
    DecodeAndCheck(repaired);
    return 0;
}
