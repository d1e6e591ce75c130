// The compact form of a match: every snapshot the reader gives comes back bit for bit, from
// the encoding alone and packed with zlib, for the demo match and for small traces written
// here; the bytes are the documented form; damaged or crafted input gives a message and
// never a snapshot.

#include "model/CompactTrace.h"

#include "model/CompactPack.h"
#include "model/TraceReader.h"
#include "tests/model/TraceTestSupport.h"
#include "tests/paths/BuildPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VantorSpecs;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---- Comparing snapshots by their bits ----

std::uint32_t BitsOf(float v) {
    // The bits are copied out instead of comparing floats with ==, because == calls 0.0 and -0.0
    // equal and a NaN unequal to itself, and a round trip has to be judged by the bits.
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Names the first field whose bits differ, or gives "" when every field agrees.
class Differ {
  public:
    // Only the first difference is kept: once found_ holds text, later calls return at once. Nine
    // significant digits tell two different finite floats apart, and the hexadecimal bits also
    // show the sign of a zero and the payload of a NaN.
    void Float(const std::string& name, float a, float b) {
        if (!found_.empty() || BitsOf(a) == BitsOf(b)) return;
        char text[96];
        std::snprintf(text, sizeof text, " %.9g (bits %08x) != %.9g (bits %08x)", a, BitsOf(a), b,
                      BitsOf(b));
        found_ = name + text;
    }
    // The parameters are 64 bits wide so that a signed ring head and an unsigned trail count both
    // fit without changing value; the count 4294967295 would turn into -1 in 32 signed bits.
    void Int(const std::string& name, std::int64_t a, std::int64_t b) {
        if (found_.empty() && a != b)
            found_ = name + " " + std::to_string(a) + " != " + std::to_string(b);
    }
    void Point(const std::string& name, const VantorSpecs::Point& a, const VantorSpecs::Point& b) {
        Float(name + ".x", a.x, b.x);
        Float(name + ".y", a.y, b.y);
    }
    const std::string& Found() const { return found_; }

  private:
    std::string found_;
};

// Compares the sizes first, which makes indexing got[n] valid in the loop. Each snapshot gets its
// own Differ, and the function returns at the first snapshot that differs, so the message names
// one snapshot and one field of it. An empty string means equal, and the callers compare with ""
// to have the message printed on failure.
std::string FirstDifference(const std::vector<Snapshot>& want, const std::vector<Snapshot>& got) {
    if (want.size() != got.size())
        return std::to_string(got.size()) + " snapshots, not " + std::to_string(want.size());
    for (std::size_t n = 0; n < want.size(); ++n) {
        const Snapshot& a = want[n];
        const Snapshot& b = got[n];
        Differ d;
        d.Float("time", a.time, b.time);
        for (std::size_t i = 0; i < a.pucks.size(); ++i) {
            const std::string name = "puck " + std::to_string(i);
            d.Point(name, a.pucks[i].pos, b.pucks[i].pos);
            d.Int(name + " colour", int(a.pucks[i].color), int(b.pucks[i].color));
        }
        for (std::size_t i = 0; i < a.bumpers.size(); ++i) {
            const std::string name = "bumper " + std::to_string(i);
            d.Point(name, a.bumpers[i].pos, b.bumpers[i].pos);
            d.Int(name + " colour", int(a.bumpers[i].color), int(b.bumpers[i].color));
        }
        for (std::size_t i = 0; i < a.sleds.size(); ++i) {
            const Sled& s = a.sleds[i];
            const Sled& t = b.sleds[i];
            const std::string name = "sled " + std::to_string(i);
            d.Point(name, s.pos, t.pos);
            d.Float(name + " dir", s.dir, t.dir);
            d.Int(name + " colour", int(s.color), int(t.color));
            d.Int(name + " head", s.trailHeadPos, t.trailHeadPos);
            d.Int(name + " count", s.trailNumPoints, t.trailNumPoints);
            // Every slot of the ring is compared, also those outside the counted points, since a
            // shrinking trail leaves old entries there and the round trip has to keep them.
            for (std::size_t k = 0; k < s.trail.size(); ++k)
                d.Point(name + " trail " + std::to_string(k), s.trail[k], t.trail[k]);
        }
        if (!d.Found().empty()) return "snapshot " + std::to_string(n) + ": " + d.Found();
    }
    return "";
}

// Encoded alone and packed with zlib, the match comes back with every bit.
void ExpectRoundTrip(const std::vector<Snapshot>& match) {
    const CompactTrace::Decoded decoded = CompactTrace::Decode(CompactTrace::Encode(match));
    // The error is checked apart from the snapshots: for an empty match a refused decode would
    // also give no snapshots, and FirstDifference alone would see no difference.
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(FirstDifference(match, decoded.snapshots), "");
    const CompactTrace::Decoded unpacked = CompactPack::Unpack(CompactPack::Pack(match));
    EXPECT_EQ(unpacked.error, "");
    EXPECT_EQ(FirstDifference(match, unpacked.snapshots), "");
}

// ---- Matches read from trace texts ----

// Every snapshot of a trace file as the reader gives it, read in place as the programs
// read (pieces a snapshot leaves out keep their values); the viewer's time order.
std::vector<Snapshot> ReadMatch(const std::string& path) {
    // Any time order has to be accepted here because one of the text cases repeats a time and then
    // goes back from 60000 to 20.
    TraceReader::Reader reader(TraceReader::TimeOrder::Any);
    const TraceReader::Opened opened = reader.Open(path);
    EXPECT_TRUE(opened.ok()) << opened.Message(path);
    std::vector<Snapshot> match;
    // Declared outside the loop on purpose of the format: a new snapshot for each call would lose
    // the values that carry over when a trace leaves pieces out.
    Snapshot s{};
    TraceReader::Result result;
    while ((result = reader.Next(s)).IsSnapshot()) match.push_back(s);
    // A fault ends the loop just as the end of the file does. Without this check a match cut short
    // by a reading fault would go on to the round trip and pass.
    EXPECT_TRUE(result.IsEnd()) << TraceReader::Message(path, result.fault);
    return match;
}

// A trail line of m points, newest first: where a sled moving 2.5 units a step diagonally
// was at steps `step`, step - 1, ...; `gap` points in, the sled wrapped across the left edge.
std::string Trail(int m, int step, int gap = -10) {
    // The text starts with the point count and continues with x y pairs. Trail(2, 2) gives "2 5.0
    // 1.0 2.5 0.5": step 2 lies at 2.5 * 2 and 0.5 * 2, step 1 at 2.5 and 0.5. With m = 0 only "0"
    // is left, an empty trail.
    std::string line = std::to_string(m);
    for (int j = 0; j < m; ++j) {
        const int t = step - j;
        char point[64];
        // The points at gap and gap + 1 form the seam pair with x at 0 and 800. The default gap
        // has to stay below -1: with -1, gap + 1 would be 0 and the newest point of a plain trail
        // would be taken for half of a pair.
        if (j == gap || j == gap + 1)
            std::snprintf(point, sizeof point, " %.1f %.1f", j == gap ? 0.0 : 800.0, 0.5 * t);
        else
            std::snprintf(point, sizeof point, " %.1f %.1f",
                          2.5 * t + (gap >= 0 && j > gap ? 800 : 0), 0.5 * t);
        line += point;
    }
    return line;
}

// The name labels a failure through SCOPED_TRACE; the text is the whole content of one trace file.
struct TextCase {
    const char* name;
    std::string text;
};

std::vector<TextCase> TextCases() {
    using TraceTest::SnapshotText;
    // The first sled's trail gains a point in each step, is full from step 175 on and then only
    // slides until step 189. The second has half as many points, so at odd steps up to 175 its
    // count stays while its points move on: steps 4 and 5 both have two. That covers sliding in a
    // ring that is not full.
    std::string sliding;
    for (int step = 0; step < 190; ++step) {
        const int m = std::min(step, TrailSize);
        sliding += SnapshotText(std::to_string(40 * step), {}, {},
                                {"1 2 0.5 0", Trail(m, step), "3 4 0.25 1", Trail(m / 2, step)});
    }
    // A sled that crosses an edge adds three points at once; one whose trail shrinks
    // leaves the ring's later entries as they were.
    const std::string crossing =
        SnapshotText("0", {}, {}, {"1 2 0 0", Trail(175, 300), "5 5 0 1", Trail(175, 301)}) +
        SnapshotText("40", {}, {}, {"1 2 0 0", Trail(175, 303, 1), "5 5 0 1", Trail(3, 302)}) +
        SnapshotText("80", {}, {}, {"1 2 0 0", Trail(175, 304, 2), "5 5 0 1", Trail(0, 303)});
    // The texts mix values that are whole hundredths, such as 15.5, with values that are not, such
    // as 0.1234567, because the compact form writes hundredths as small codes and has raw bits for
    // the rest. Other cases cover very large and tiny values, negative zero, pieces left out and
    // irregular times.
    return {
        {"comment header, odd spacing and a closing line",
         "# a match recorded by hand\nengine 1.0, seed 7\n\n"
         "Snapshot   0\n2\n  10\t20   0   words after the values\n15.5  16.25\t1\n1\n"
         "\t100 100 2\n1\n50 60 1.5 0\n3 50 60 49 59 48 58\n\n"
         "SNAPSHOT 40.00 again\n1\n11 21 1\n0\n1\n51 61 1.75 0\n"
         "4  51 61 50 60 49 59 48 58 trailing\nend\n"},
        {"many decimals and exponents",
         SnapshotText("0.001", {"123.456789 0.1234567 2", "1e2 2.5E-3 0", ".5 12. 1", "+3e2 -0 2"},
                      {"0.3333333 0.6666667 1"}, {"799.99999 0.00001 6.283185307 0", "1 .1 1e-2"}) +
             SnapshotText("1e3", {"123.456788 0.1234568 2"}, {}, {"1 2 -1e-7 1", "0"})},
        {"values beyond the field",
         SnapshotText("4294967", {"-50.5 1234567.8 1", "3.0e38 -3.4e38 0", "1.5e-38 -0.0 2"},
                      {"-800 1600 0"}, {"-1e9 1e9 1e30 1", "2 1e10 -1e10 -0.0 0.0"})},
        {"pieces left out", SnapshotText("0", {"1 1 0", "2 2 1", "3 3 2"}, {"9 9 0", "8 8 1"},
                                         {"1 1 0 0", Trail(2, 2), "2 2 1 1", Trail(5, 9)}) +
                                SnapshotText("40", {"4 4 1"}, {}, {"3 3 0.5 0", Trail(3, 3)}) +
                                SnapshotText("80", {}, {"7 7 2"}, {}) + "snapshot 120\n0\n0\n0\n"},
        {"equal times, a pause and a time going back",
         SnapshotText("100", {"1 1 0"}, {}, {}) + SnapshotText("100", {"1 1 0"}, {}, {}) +
             SnapshotText("60000", {"2 1 0"}, {}, {}) + SnapshotText("20", {"3 1 0"}, {}, {})},
        {"trails empty, partial, full and sliding", sliding},
        {"a trail crossing an edge and one shrinking", crossing},
    };
}

TEST(CompactTrace, TracesComeBackBitForBit) {
    TraceTest::ScratchDir dir;
    for (const TextCase& c : TextCases()) {
        SCOPED_TRACE(c.name);
        // The same file name serves all cases; each one writes its text there before reading it
        // back.
        const std::string path = dir.File("case.trace");
        TraceTest::WriteText(path, c.text);
        const std::vector<Snapshot> match = ReadMatch(path);
        // A match without snapshots would pass the round trip without testing anything, so the
        // case stops here if the reader gave none.
        ASSERT_FALSE(match.empty());
        ExpectRoundTrip(match);
    }
}

TEST(CompactTrace, DemoMatchComesBackAndPacksSmall) {
    const std::string path = buildpaths::SourceDir() + "/samples/demo.trace";
    const std::vector<Snapshot> match = ReadMatch(path);
    // The count is pinned before the size is measured, since a match that was only partly read
    // would pack small and meet the limit for the wrong reason.
    ASSERT_EQ(match.size(), 750U);
    ExpectRoundTrip(match);
    // The page's data for the demo match stays well under the 600 KB it may take.
    EXPECT_LT(CompactPack::Pack(match).size(), 150U * 1000U);
}

// ---- Matches the reader never makes ----

float FloatOf(std::uint32_t bits) {
    // The inverse of BitsOf. It makes values that no decimal literal can give, such as a NaN with
    // a chosen payload.
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(CompactTrace, AnySnapshotComesBackBitForBit) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    // Two NaNs with different payloads and signs, both infinities, negative zero, the smallest
    // subnormal and the largest float come first. 1e9 is 10^11 hundredths, and the fault cases
    // below show that one hundredth more is refused as a coded value, so its neighbour
    // 1.0000001e9f tests the encoder just past that limit. 1e-3f is smaller than one hundredth.
    const std::array<float, 12> odd = {FloatOf(0x7FC01234),
                                       FloatOf(0xFF800001),
                                       Inf,
                                       -Inf,
                                       -0.0f,
                                       FloatOf(1),
                                       std::numeric_limits<float>::max(),
                                       1e9f,
                                       -1e9f,
                                       1.0000001e9f,
                                       0.1f + 0.2f,
                                       1e-3f};
    std::vector<Snapshot> match(40);
    for (std::size_t n = 0; n < match.size(); ++n) {
        Snapshot& s = match[n];
        const auto step = static_cast<float>(n);
        // Times fall by 20 a step, so their differences are negative, and each fifth snapshot
        // takes an odd value instead: snapshot 4 gets odd[4], which is -0.0, and snapshot 5
        // returns to 900.
        s.time = n % 5 == 4 ? odd[n % odd.size()] : 1000.0f - 20.0f * step;
        for (std::size_t i = 0; i < s.pucks.size(); ++i) {
            s.pucks[i].pos = {0.37f * step + static_cast<float>(i), odd[(n + i) % odd.size()]};
            // The colour goes up by 7 modulo 256, so every puck changes colour from one snapshot
            // to the next, and values without a named colour have to survive as well.
            s.pucks[i].color = static_cast<Color>((n * 7 + i) % 256);
        }
        // Each snapshot starts from defaults, so the value 255 moves on to another bumper while
        // the one that had it falls back.
        s.bumpers[n % NumBumpers].color = static_cast<Color>(255);
        for (std::size_t k = 0; k < s.sleds.size(); ++k) {
            Sled& sled = s.sleds[k];
            sled.pos = {2.5f * step, odd[(n + k) % odd.size()]};
            sled.dir = odd[(3 * n + k) % odd.size()];
            // An engine's ring: the head moves on and wraps from 174 to 0.
            sled.trailHeadPos = static_cast<std::int32_t>((170 + n) % TrailSize);
            // The count grows by 9 a snapshot, faster than the single point written into the ring,
            // and stops at 175 from snapshot 20 on (20 * 9 = 180). The count and the ring's
            // content therefore can't be derived from each other.
            sled.trailNumPoints = static_cast<std::uint32_t>(std::min<std::size_t>(n * 9, 175));
            // The ring is copied from the snapshot before, then one slot at the head is
            // overwritten. The copy must come first, or it would undo the new point.
            if (n > 0) sled.trail = match[n - 1].sleds[k].trail;
            sled.trail[static_cast<std::size_t>(sled.trailHeadPos)] = {0.5f * step,
                                                                       odd[n % odd.size()]};
        }
        // Heads and counts far outside the ring must come back too. This stands after the sled
        // loop, which would otherwise overwrite the values, and snapshot 31 goes back to ordinary
        // ones, so the jump is coded in both directions. Filling sled 1's ring also replaces all
        // its points at once, and the next snapshot inherits them.
        if (n == 30) {
            s.sleds[0].trailHeadPos = std::numeric_limits<std::int32_t>::min();
            s.sleds[0].trailNumPoints = std::numeric_limits<std::uint32_t>::max();
            s.sleds[1].trailHeadPos = std::numeric_limits<std::int32_t>::max();
            s.sleds[1].trail.fill({FloatOf(0x7FC00001), -0.0f});
        }
    }
    ExpectRoundTrip(match);
    // A match with no snapshots is valid and has to decode without an error, unlike input of no
    // bytes.
    ExpectRoundTrip({});
    ExpectRoundTrip({Snapshot{}});
}

// ---- The documented form ----

// One snapshot of a match as streams: times, puck places, bumper places, colours, sled
// states, trail rings, trail points.
using Streams = std::array<Bytes, 7>;

// Writes the lowest byte first whatever the machine's own byte order: 289, which is 0x121, becomes
// 0x21 0x01 0x00 0x00.
void PutU32(Bytes& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The whole form around the streams: magic, version, count, lengths, streams, CRC-32.
Bytes Assemble(std::uint32_t count, const Streams& streams) {
    // The fixed parts take 41 bytes: 5 for magic and version, 4 for the count, 28 for seven
    // lengths and 4 for the checksum. That is the least length the decoder's message names for
    // empty input.
    Bytes out = {'V', 'N', 'C', 'T', 1};
    PutU32(out, count);
    for (const Bytes& s : streams) PutU32(out, static_cast<std::uint32_t>(s.size()));
    for (const Bytes& s : streams) out.insert(out.end(), s.begin(), s.end());
    // The checksum is computed before PutU32 appends it, so it covers everything in front of
    // itself. It has to stay the last step.
    PutU32(out, CompactTrace::Crc32(out));
    return out;
}

// The streams of one default snapshot: every value 0 against a prediction of 0, no colour
// changed, each sled's trail count and head as before, each ring as before.
Streams DefaultSnapshot() {
    // A zero takes one byte. A sled has five state values (x, y, direction, count, head) and two
    // ring values (rotation, number of new points). With 116 pucks and bumpers and 2 sleds the
    // streams hold 1 + 232 + 1 + 10 + 4 + 0 = 248 bytes, which makes the whole form 289 bytes
    // long.
    constexpr std::size_t Pucks = NumPucks, Bumpers = NumBumpers, Sleds = NumSleds;
    return {Bytes(1, 0), Bytes(2 * Pucks, 0), Bytes(2 * Bumpers, 0),
            Bytes(1, 0), Bytes(5 * Sleds, 0), Bytes(2 * Sleds, 0),
            Bytes()};
}

TEST(CompactTrace, EncodeWritesTheDocumentedForm) {
    // The expected bytes are put together by the test itself, so a change made alike in encoder
    // and decoder, which a round trip can't notice, still fails here.
    EXPECT_EQ(CompactTrace::Encode(std::vector<Snapshot>(1)), Assemble(1, DefaultSnapshot()));

    Snapshot s;
    s.time = 0.4f;                        // 40 hundredths: zig-zag 80, code 160
    s.pucks[0].pos.x = 0.01f;             // 1 hundredth: code 4
    s.pucks[1].color = Color::Red;        // one change, slot 1
    s.sleds[1].dir = FloatOf(0x7FC00000); // raw
    s.sleds[0].trailNumPoints = 1;        // count up by 1: zig-zag 2; head 0 = count - 1: 0
    s.sleds[0].trailHeadPos = 0;
    s.sleds[0].trail[0] = {0.5f, -0.25f}; // 50 and -25 against the sled's 0: codes 200, 98
    Streams want = DefaultSnapshot();
    // Numbers are stored seven bits at a time, lowest first, with the top bit set while more
    // follow: 160 gives 0x20 with the top bit, 0xA0, and then 1.
    want[0] = {0xA0, 0x01};
    want[1][0] = 4;
    want[3] = {1, 1, 0};
    // The first five bytes are sled 0: place and direction unchanged, the count up by 1 as zig-zag
    // 2, the head as predicted. Sled 1 follows with x and y, then code 1 and the four raw bytes of
    // 0x7FC00000, lowest first, then its count and head.
    want[4] = {0, 0, 0, 2, 0, 0, 0, 1, 0x00, 0x00, 0xC0, 0x7F, 0, 0};
    // Sled 0 has rotation 0 and one new point in slot 0; sled 1 has rotation 0 and no new point.
    want[5] = {0, 1, 0, 0, 0};
    want[6] = {0xC8, 0x01, 98};
    EXPECT_EQ(CompactTrace::Encode(std::vector<Snapshot>{s}), Assemble(1, want));
}

TEST(CompactTrace, Crc32IsTheStandardOne) {
    // These nine digits are the customary check input for CRC algorithms, and 0xCBF43926 is the
    // published result for CRC-32.
    const std::string check = "123456789";
    EXPECT_EQ(
        CompactTrace::Crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}),
        0xCBF43926U);
    EXPECT_EQ(CompactTrace::Crc32({}), 0U);
}

// ---- Damage ----

// Three snapshots with moving pucks, changing colours and a growing trail, small enough
// to damage at every byte.
Bytes SmallEncoding() {
    std::vector<Snapshot> match(3);
    for (std::size_t n = 0; n < match.size(); ++n) {
        Snapshot& s = match[n];
        s.time = 40.0f * static_cast<float>(n);
        for (std::size_t i = 0; i < s.pucks.size(); ++i)
            s.pucks[i] = {{static_cast<float>(i) + 0.1f * static_cast<float>(n), 5.0f},
                          static_cast<Color>((i + n) % 3)};
        Sled& sled = s.sleds[0];
        sled.trailNumPoints = static_cast<std::uint32_t>(n + 1);
        sled.trailHeadPos = static_cast<std::int32_t>(n);
        sled.trail[n] = {static_cast<float>(n), 1.5f};
    }
    return CompactTrace::Encode(match);
}

// The decode of damaged bytes: an error and no snapshot.
bool Refused(const Bytes& bytes) {
    // Both halves matter: an error that came with the snapshots decoded so far would let a caller
    // use part of a damaged match.
    const CompactTrace::Decoded d = CompactTrace::Decode(bytes);
    return !d.ok() && d.snapshots.empty();
}

TEST(CompactTrace, CutOrFlippedBytesAreRefused) {
    const Bytes good = SmallEncoding();
    // If the undamaged bytes were refused as well, each damaged copy would count as refused and
    // the test would prove nothing.
    ASSERT_TRUE(CompactTrace::Decode(good).ok());
    std::vector<std::size_t> accepted;
    // Runs over each length from 0 up to one byte short of the whole. Lengths that decode are
    // collected, so one failure lists them all.
    for (std::size_t size = 0; size < good.size(); ++size)
        if (!Refused(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))))
            accepted.push_back(size);
    EXPECT_EQ(accepted, std::vector<std::size_t>{}) << "cuts decoded";
    // Flips the lowest bit, the highest bit and then all bits of a byte. A CRC-32 detects any
    // change confined to 32 neighbouring bits, so no single damaged byte can keep a matching
    // checksum.
    for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
        accepted.clear();
        for (std::size_t at = 0; at < good.size(); ++at) {
            // A fresh copy for each position keeps the damage to one byte at a time.
            Bytes bad = good;
            bad[at] ^= flip;
            if (!Refused(bad)) accepted.push_back(at);
        }
        EXPECT_EQ(accepted, std::vector<std::size_t>{}) << "flips by " << int(flip) << " decoded";
    }
}

// The bytes come from a function, called only when the case runs, and the error is the complete
// message expected, not a part of it.
struct Fault {
    const char* name;
    std::function<Bytes()> bytes;
    std::string error;
};

// Changes the streams before Assemble computes lengths and checksum, so the form is intact on the
// outside and the decoder gets as far as the faulty stream. A count of 2 over the streams of one
// snapshot tests the announced number against what is there.
Bytes Changed(const std::function<void(Streams&)>& change, std::uint32_t count = 1) {
    Streams s = DefaultSnapshot();
    change(s);
    return Assemble(count, s);
}

TEST(CompactTrace, DamagedFormsSayWhatIsWrong) {
    const Fault faults[] = {
        {"nothing", [] { return Bytes(); },
         "0 bytes are too few for a compact trace (41 at least)"},
        {"another format",
         [] {
             // The checksum is not computed again after this change, so the expected message also
             // fixes the order of checks: the magic is looked at before the checksum. The version
             // and length cases below rely on the same order.
             Bytes b = Assemble(1, DefaultSnapshot());
             b[0] = 'P';
             return b;
         },
         "not a compact trace: the data does not start with \"VNCT\""},
        {"a later version",
         [] {
             Bytes b = Assemble(1, DefaultSnapshot());
             b[4] = 2;
             return b;
         },
         "compact trace version 2: this decoder reads version 1"},
        {"a byte more",
         [] {
             Bytes b = Assemble(1, DefaultSnapshot());
             b.push_back(0);
             return b;
         },
         "the data is 290 bytes long where its header announces 289"},
        {"a changed byte",
         [] {
             // Byte 100 lies among the puck places, and 2 is a well-formed code there (minus one
             // hundredth), so only the checksum can notice the change.
             Bytes b = Assemble(1, DefaultSnapshot());
             b[100] = 2;
             return b;
         },
         "the checksum does not match: the data is damaged"},
        {"more snapshots than the streams hold", [] { return Changed([](Streams&) {}, 2); },
         "the times hold 1 bytes, too few for 2 snapshots"},
        {"an unknown value code", [] { return Changed([](Streams& s) { s[0] = {3}; }); },
         "snapshot 1, times: an unknown value code 3"},
        {"a number cut short", [] { return Changed([](Streams& s) { s[0] = {0x80}; }); },
         "snapshot 1, times: the data ends early"},
        {"a number of eleven bytes",
         [] { return Changed([](Streams& s) { s[0] = Bytes(10, 0xFF), s[0].push_back(1); }); },
         "snapshot 1, times: a number longer than 64 bits"},
        {"a raw value cut short", [] { return Changed([](Streams& s) {
                                           // Code 1 announces four raw bytes, but only two follow.
                                           s[0] = {1, 0, 0};
                                       }); },
         "snapshot 1, times: the data ends early"},
        {"a value beyond the range",
         [] {
             // 10^11 + 1 hundredths: zig-zag 200000000002, code 400000000004.
             return Changed([](Streams& s) { s[0] = {0x84, 0xC0, 0xEE, 0x8E, 0xD2, 0x0B}; });
         },
         "snapshot 1, times: a value beyond the range"},
        {"too many colour changes", [] { return Changed([](Streams& s) { s[3] = {119}; }); },
         "snapshot 1, colours: the colour change count 119 is above 118"},
        {"a colour slot past the pieces",
         [] { return Changed([](Streams& s) {
                  // Slots after the first are stored as the distance beyond the next possible one:
                  // the first change is at slot 117, the last piece, and a distance of 0 then
                  // means 118.
                  s[3] = {2, 117, 0, 0, 0};
              }); },
         "snapshot 1, colours: colour slot 118 is beyond the 118 pieces"},
        {"a colour change without its colour",
         [] { return Changed([](Streams& s) {
                  s[3] = {1, 0};
              }); },
         "snapshot 1, colours: the data ends early"},
        {"a negative trail count", [] { return Changed([](Streams& s) { s[4][3] = 1; }); },
         "snapshot 1, sled states: a trail count beyond the range"},
        {"a ring turned too far",
         [] { return Changed([](Streams& s) {
                  // 0xAF 0x01 is 47 + 128 = 175, one more than the largest rotation of a ring with
                  // 175 slots, where a full turn would equal none.
                  s[5] = {0xAF, 0x01, 0, 0, 0};
              }); },
         "snapshot 1, trail rings: the ring rotation 175 is above 174"},
        {"too many new trail points",
         [] { return Changed([](Streams& s) {
                  s[5] = {0, 0xB0, 0x01, 0, 0};
              }); },
         "snapshot 1, trail rings: the count of new trail points 176 is above 175"},
        {"a trail point past the ring",
         [] {
             return Changed([](Streams& s) {
                 // Two new points: the first in slot 174 (0xAE 0x01 is 46 + 128), the second at
                 // distance 0 behind it, which is slot 175. The point stream gets four values,
                 // enough for both, so that it can't be the cause of the error.
                 s[5] = {0, 2, 0xAE, 0x01, 0, 0, 0};
                 s[6] = {0, 0, 0, 0};
             });
         },
         "snapshot 1, trail rings: trail point 175 is beyond the ring of 175"},
        {"a new trail point without its place",
         [] { return Changed([](Streams& s) {
                  // The ring stream announces a new point in slot 0 while the point stream stays
                  // empty.
                  s[5] = {0, 1, 0, 0, 0};
              }); },
         "snapshot 1, trail points: the data ends early"},
        {"bytes after the last snapshot", [] { return Changed([](Streams& s) { s[6] = {0}; }); },
         "the trail points hold 1 bytes after the last snapshot"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        const CompactTrace::Decoded d = CompactTrace::Decode(f.bytes());
        EXPECT_EQ(d.error, f.error);
        EXPECT_TRUE(d.snapshots.empty());
    }
}

} // namespace
