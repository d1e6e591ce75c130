#pragma once
// A whole match in a compact, lossless binary form (docs/COMPACT_TRACE.md), meant to be
// deflated and embedded in a page: Encode turns the snapshots the trace reader gave into
// bytes, Decode gives back snapshots whose every field is bit for bit the one encoded.
// Coordinates, headings and times that are exact hundredths are stored as whole numbers
// predicted from the snapshots before, colours only where they change, and trail rings as a
// rotation of the ring before plus the points that differ. The bytes carry a magic, a
// version, the count and a CRC-32, and every length and index is checked, so damaged
// input gives a message and never a wrong match. No exceptions, no OS calls, no zlib: the
// decoder is meant to run in WebAssembly behind the browser's own inflater.

#include "model/VantorSpecs.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace CompactTrace {

// The form's first bytes and the version this code writes and reads.
inline constexpr std::uint8_t Magic[4] = {'V', 'N', 'C', 'T'};
inline constexpr std::uint8_t Version = 1;

// What Decode gave: every snapshot, or none and a message saying what is wrong.
struct Decoded {
    std::vector<VantorSpecs::Snapshot> snapshots;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The encoded form of the snapshots, before any deflate. Empty only for more snapshots
// than the form counts (2^32 - 1), which no memory holds.
std::vector<std::uint8_t> Encode(std::span<const VantorSpecs::Snapshot> snapshots);

// The snapshots of an encoded form, or the reason it cannot be read.
Decoded Decode(std::span<const std::uint8_t> bytes);

// Whether two snapshots hold the same bits in every field: floats are compared by their
// bits, so a NaN equals itself and -0 differs from 0.
bool SameBits(const VantorSpecs::Snapshot& a, const VantorSpecs::Snapshot& b);

// CRC-32 as zlib and gzip compute it (reflected polynomial 0xEDB88320), over the bytes.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

} // namespace CompactTrace
