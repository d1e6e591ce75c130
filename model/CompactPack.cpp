/*
 * Puts the compact trace encoding into a zlib stream and takes it out again. Pack encodes and then
 * deflates; Unpack inflates under a fixed ceiling and then decodes, stopping at the inflate
 * message if there is one. Inflate explains a failure in its result's error text, while Deflate
 * can only return an empty vector.
 */
#include "model/CompactPack.h"

// zlib's input pointers are const-qualified with this defined.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>

namespace CompactPack {

namespace {

// zlib counts in 32-bit units; larger inputs and outputs go through in pieces of this size.
constexpr std::size_t Piece = std::size_t{1} << 30;
constexpr std::size_t UnpackLimit = std::size_t{1} << 30;

Inflated Refuse(std::string message) {
    Inflated result;
    result.error = std::move(message);
    return result;
}

} // namespace

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> bytes) {
    // compressBound gives the worst case, so the output has room enough. compress2 then overwrites
    // size with the length really used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

Inflated Inflate(std::span<const std::uint8_t> zlib, std::size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return Refuse("zlib cannot start inflating");
    std::vector<std::uint8_t> out;
    std::size_t fed = 0;
    bool tooLarge = false;
    int status = Z_OK;
    for (;;) {
        if (z.avail_in == 0 && fed < zlib.size()) {
            const std::size_t n = std::min(Piece, zlib.size() - fed);
            z.next_in = zlib.data() + fed;
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        if (z.avail_out == 0) {
            // The output grows to one byte past the limit at most: that byte tells.
            if (out.size() > limit) {
                tooLarge = true;
                break;
            }
            // Doubles the output from 64 KiB, held to what the limit leaves. With a limit of
            // 100000 the steps are 65536, 34464 and then 1, the byte that tells.
            const std::size_t grow = std::max<std::size_t>(
                1,
                std::min({Piece, std::max<std::size_t>(out.size(), 1 << 16), limit - out.size()}));
            out.resize(out.size() + grow);
            // Set anew each time because resize may move the buffer.
            z.next_out = out.data() + z.total_out;
            z.avail_out = static_cast<uInt>(grow);
        }
        status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // No progress with all input consumed means the stream stops before its end; without this
        // exit the loop would not finish.
        if (status == Z_BUF_ERROR && z.avail_in == 0 && fed == zlib.size()) break;
        if (status != Z_OK && status != Z_BUF_ERROR) break;
    }
    const std::size_t produced = z.total_out;
    const std::size_t left = z.avail_in + (zlib.size() - fed);
    // Copied before inflateEnd releases the stream's state.
    const std::string why = z.msg != nullptr ? z.msg : "invalid data";
    inflateEnd(&z);
    // The second test catches a stream that ends exactly on the extra byte, before tooLarge could
    // be set.
    if (tooLarge || produced > limit)
        return Refuse("the zlib stream inflates to more than " + std::to_string(limit) + " bytes");
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT)
        return Refuse("the zlib stream is damaged: " + why);
    if (status == Z_MEM_ERROR) return Refuse("no memory for inflating");
    if (status != Z_STREAM_END) return Refuse("the zlib stream is cut short");
    if (left != 0) return Refuse(std::to_string(left) + " bytes follow the end of the zlib stream");
    // Drops the unused tail of the last growth step.
    out.resize(produced);
    Inflated result;
    result.bytes = std::move(out);
    return result;
}

std::vector<std::uint8_t> Pack(std::span<const VantorSpecs::Snapshot> snapshots) {
    return Deflate(CompactTrace::Encode(snapshots));
}

CompactTrace::Decoded Unpack(std::span<const std::uint8_t> packed) {
    Inflated inflated = Inflate(packed, UnpackLimit);
    if (!inflated.ok()) {
        CompactTrace::Decoded result;
        result.error = inflated.error;
        return result;
    }
    return CompactTrace::Decode(inflated.bytes);
}

} // namespace CompactPack
