// The zlib halves of the packed form: Deflate makes the zlib stream a browser's
// DecompressionStream("deflate") reads (zlib's own inflater checks it here), and Inflate
// gives back exactly the bytes or a message for a damaged, cut, overlong or oversized
// stream; Unpack passes either side's message on.

#include "model/CompactPack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Bytes that deflate finds some repetition in, and some it does not.
Bytes Sample(std::size_t size) {
    Bytes b(size);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245U + 12345U;
        b[i] = i % 3 == 0 ? static_cast<std::uint8_t>(x >> 24) : static_cast<std::uint8_t>(i % 7);
    }
    return b;
}

TEST(CompactPack, DeflateMakesAZlibStreamThatInflatesBack) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300000}}) {
        SCOPED_TRACE(size);
        const Bytes data = Sample(size);
        const Bytes packed = CompactPack::Deflate(data);
        ASSERT_GE(packed.size(), 2U);
        // A zlib header: deflate with a 32 KiB window, the check bits right.
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ((packed[0] * 256 + packed[1]) % 31, 0);
        Bytes plain(size + 1);
        uLongf plainSize = plain.size();
        ASSERT_EQ(uncompress(plain.data(), &plainSize, packed.data(), packed.size()), Z_OK);
        plain.resize(plainSize);
        EXPECT_EQ(plain, data);
        const CompactPack::Inflated back = CompactPack::Inflate(packed, size);
        EXPECT_EQ(back.error, "");
        EXPECT_EQ(back.bytes, data);
    }
}

TEST(CompactPack, InflateRefusesBadStreams) {
    const Bytes packed = CompactPack::Deflate(Sample(5000));
    std::vector<std::size_t> accepted;
    for (std::size_t size = 0; size < packed.size(); ++size) {
        const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
        const CompactPack::Inflated got = CompactPack::Inflate(cut, 1 << 20);
        if (got.ok() || !got.bytes.empty()) accepted.push_back(size);
    }
    EXPECT_EQ(accepted, std::vector<std::size_t>{}) << "cut streams inflated";

    Bytes longer = packed;
    longer.push_back(0);
    Bytes flipped = packed;
    flipped[flipped.size() - 2] ^= 0x10; // in the Adler-32 at the end
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t limit;
        std::string error;
    };
    const Case cases[] = {
        {"nothing", {}, 1 << 20, "the zlib stream is cut short"},
        {"not zlib",
         {'h', 'e', 'l', 'l', 'o'},
         1 << 20,
         "the zlib stream is damaged: incorrect header check"},
        {"a byte after the end", longer, 1 << 20, "1 bytes follow the end of the zlib stream"},
        {"a changed checksum", flipped, 1 << 20,
         "the zlib stream is damaged: incorrect data check"},
        {"one byte more than the limit", packed, 4999,
         "the zlib stream inflates to more than 4999 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompactPack::Inflated got = CompactPack::Inflate(c.bytes, c.limit);
        EXPECT_EQ(got.error, c.error);
        EXPECT_TRUE(got.bytes.empty());
    }
    EXPECT_EQ(CompactPack::Inflate(packed, 5000).bytes.size(), 5000U);
}

TEST(CompactPack, UnpackPassesOnTheMessages) {
    EXPECT_EQ(CompactPack::Unpack(Bytes{1, 2, 3}).error,
              "the zlib stream is damaged: incorrect header check");
    const Bytes notCompact = CompactPack::Deflate(Sample(100));
    EXPECT_EQ(CompactPack::Unpack(notCompact).error,
              "not a compact trace: the data does not start with \"VNCT\"");
    const std::vector<VantorSpecs::Snapshot> match(2);
    const CompactTrace::Decoded back = CompactPack::Unpack(CompactPack::Pack(match));
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.snapshots.size(), 2U);
}

} // namespace
