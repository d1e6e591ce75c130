#pragma once
// A match as a page carries it: the compact encoding (model/CompactTrace.h) inside a zlib
// stream at level 9, the form the browser's DecompressionStream("deflate") inflates. Pack
// makes it, Unpack reads it back; Deflate and Inflate are the zlib halves alone, also for
// comparing with a deflated trace text. Only this module needs zlib: the page inflates
// with the browser and decodes with CompactTrace alone.

#include "model/CompactTrace.h"
#include "model/VantorSpecs.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace CompactPack {

// What Inflate gave: the bytes, or none and a message saying what is wrong.
struct Inflated {
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The bytes as one zlib stream (RFC 1950) at compression level 9; empty only when zlib
// finds no memory.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> bytes);

// The bytes of one zlib stream that fills the input exactly. A damaged or cut stream,
// bytes after its end, or more than `limit` bytes inflated give a message instead.
Inflated Inflate(std::span<const std::uint8_t> zlib, std::size_t limit);

// The snapshots encoded and deflated.
std::vector<std::uint8_t> Pack(std::span<const VantorSpecs::Snapshot> snapshots);

// The snapshots of packed bytes, or the message of the inflate or the decoder. The
// inflated form may be at most 1 GiB.
CompactTrace::Decoded Unpack(std::span<const std::uint8_t> packed);

} // namespace CompactPack
