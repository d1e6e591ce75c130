#include "model/CompactTrace.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace CompactTrace {

namespace {

using namespace VantorSpecs;

// The streams, in the order they follow the header. Each holds one kind of field for every
// snapshot in turn, so that deflate meets like bytes together.
enum Stream : std::uint8_t {
    Times,
    PuckPlaces,
    BumperPlaces,
    Colours,
    SledStates,
    TrailRings,
    TrailPoints,
    StreamCount
};

constexpr std::array<const char*, StreamCount> StreamNames = {
    "times",       "puck places", "bumper places", "colours",
    "sled states", "trail rings", "trail points"};

// The fewest bytes each stream spends on one snapshot: one byte per value code, colour
// count, rotation and exception count. They bound the count before any memory is taken.
constexpr std::uint64_t Pucks = NumPucks;
constexpr std::uint64_t Bumpers = NumBumpers;
constexpr std::uint64_t Sleds = NumSleds;
constexpr std::array<std::uint64_t, StreamCount> MinimumPerSnapshot = {
    1, 2 * Pucks, 2 * Bumpers, 1, 5 * Sleds, 2 * Sleds, 0};

constexpr std::size_t HeaderSize = sizeof(Magic) + 1 + 4 + std::size_t{4} * StreamCount;
constexpr std::size_t CrcSize = 4;
constexpr int ColourSlots = NumPucks + NumBumpers + NumSleds;
constexpr int Ring = TrailSize;

// Values are whole hundredths up to a billion field units either way; the bound keeps
// every prediction and sum far inside 64 bits and every unit count exact in a double.
constexpr std::int64_t MaxUnits = 100'000'000'000;
constexpr float MaxQuantised = 1e9f;
// A residual beyond this cannot lead back inside the bound from any prediction.
constexpr std::uint64_t MaxResidualZigZag = 8 * static_cast<std::uint64_t>(MaxUnits);
// The raw value code: a marker, then the float's 32 bits.
constexpr std::uint64_t RawCode = 1;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

std::uint32_t Bits(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float FromBits(std::uint32_t b) {
    float v = 0.0f;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

bool SameBits(const Point& a, const Point& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y);
}

// The float of k hundredths: the quotient in double, then rounded to float. Both steps are
// IEEE operations, so every machine and WebAssembly give the same bits.
float FromUnits(std::int64_t k) {
    return static_cast<float>(static_cast<double>(k) / 100.0);
}

// Whether v is exactly the float of some whole number of hundredths, and which. The product
// of a float and 100 is exact in a double, so the nearest whole number is the only
// candidate worth trying; -0, infinities, NaN and values off the grid say no.
bool ToUnits(float v, std::int64_t& k) {
    if (!(std::fabs(v) <= MaxQuantised)) return false;
    k = std::llround(static_cast<double>(v) * 100.0);
    return Bits(FromUnits(k)) == Bits(v);
}

std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t UnZigZag(std::uint64_t u) {
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

int RingIndex(int k, int rotation) {
    return (k - rotation + Ring) % Ring;
}

std::uint8_t ColourAt(const Snapshot& s, int slot) {
    if (slot < NumPucks) return static_cast<std::uint8_t>(s.pucks[slot].color);
    if (slot < NumPucks + NumBumpers)
        return static_cast<std::uint8_t>(s.bumpers[slot - NumPucks].color);
    return static_cast<std::uint8_t>(s.sleds[slot - NumPucks - NumBumpers].color);
}

void SetColour(Snapshot& s, int slot, std::uint8_t colour) {
    const auto c = static_cast<Color>(colour);
    if (slot < NumPucks)
        s.pucks[slot].color = c;
    else if (slot < NumPucks + NumBumpers)
        s.bumpers[slot - NumPucks].color = c;
    else
        s.sleds[slot - NumPucks - NumBumpers].color = c;
}

// The last two unit counts of one field (0 for a value stored raw) and the prediction
// made from them: nothing for the first snapshot, the value before for the second, the
// line through the two before for every later one.
struct History {
    std::int64_t older = 0;
    std::int64_t last = 0;
    std::int64_t Predict(std::uint32_t n) const {
        return n == 0 ? 0 : n == 1 ? last : 2 * last - older;
    }
    void Push(std::int64_t k) {
        older = last;
        last = k;
    }
};

// Every predicted field of a match: the time, puck and bumper places (x then y), and each
// sled's x, y and heading.
struct Histories {
    History time;
    std::array<std::array<History, NumPucks>, 2> pucks;
    std::array<std::array<History, NumBumpers>, 2> bumpers;
    std::array<std::array<History, 3>, NumSleds> sleds;
};

// ---- Encoding ----

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t u) {
    while (u >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(u | 0x80));
        u >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(u));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// Writes v against a prediction and gives the unit count its history keeps.
std::int64_t PutValue(std::vector<std::uint8_t>& out, float v, std::int64_t predicted) {
    std::int64_t k = 0;
    if (ToUnits(v, k)) {
        PutVarint(out, ZigZag(k - predicted) << 1);
        return k;
    }
    PutVarint(out, RawCode);
    PutU32(out, Bits(v));
    return 0;
}

void PutPredicted(std::vector<std::uint8_t>& out, float v, History& h, std::uint32_t n) {
    h.Push(PutValue(out, v, h.Predict(n)));
}

// The ring positions whose point differs from the ring before rotated by `rotation`,
// counted up to `limit`.
int Mismatches(const Sled& before, const Sled& now, int rotation, int limit) {
    int count = 0;
    for (int k = 0; k < Ring && count < limit; ++k)
        if (!SameBits(now.trail[k], before.trail[RingIndex(k, rotation)])) ++count;
    return count;
}

// The rotation that leaves the fewest points to store: the one used last time, none, or
// one that carries the oldest ring's first point to where it now lies (a trail that grew
// by some points, as the reader stores it, or a ring whose head moved on).
int ChooseRotation(const Sled& before, const Sled& now, int hint) {
    int best = hint;
    int fewest = Mismatches(before, now, hint, Ring + 1);
    const auto consider = [&](int rotation) {
        if (rotation == best || fewest == 0) return;
        const int count = Mismatches(before, now, rotation, fewest);
        if (count < fewest) {
            best = rotation;
            fewest = count;
        }
    };
    consider(0);
    int tried = 0;
    for (int r = 1; r < Ring && tried < 4 && fewest > 0; ++r)
        if (SameBits(now.trail[r], before.trail[0])) {
            consider(r);
            ++tried;
        }
    return best;
}

class Encoder {
  public:
    std::vector<std::uint8_t> Run(std::span<const Snapshot> snapshots) {
        const Snapshot empty{};
        for (std::uint32_t n = 0; n < snapshots.size(); ++n)
            Add(snapshots[n], n == 0 ? empty : snapshots[n - 1], n);
        std::vector<std::uint8_t> out(Magic, Magic + sizeof(Magic));
        out.push_back(Version);
        PutU32(out, static_cast<std::uint32_t>(snapshots.size()));
        std::size_t total = 0;
        for (const auto& s : streams_) {
            PutU32(out, static_cast<std::uint32_t>(s.size()));
            total += s.size();
        }
        out.reserve(out.size() + total + CrcSize);
        for (const auto& s : streams_) out.insert(out.end(), s.begin(), s.end());
        PutU32(out, Crc32(out));
        return out;
    }

  private:
    void Add(const Snapshot& s, const Snapshot& before, std::uint32_t n) {
        PutPredicted(streams_[Times], s.time, h_.time, n);
        auto& places = streams_[PuckPlaces];
        for (int p = 0; p < NumPucks; ++p)
            PutPredicted(places, s.pucks[p].pos.x, h_.pucks[0][p], n);
        for (int p = 0; p < NumPucks; ++p)
            PutPredicted(places, s.pucks[p].pos.y, h_.pucks[1][p], n);
        auto& bumpers = streams_[BumperPlaces];
        for (int b = 0; b < NumBumpers; ++b)
            PutPredicted(bumpers, s.bumpers[b].pos.x, h_.bumpers[0][b], n);
        for (int b = 0; b < NumBumpers; ++b)
            PutPredicted(bumpers, s.bumpers[b].pos.y, h_.bumpers[1][b], n);
        AddColours(s, before);
        for (int i = 0; i < NumSleds; ++i) AddSled(s.sleds[i], before.sleds[i], i, n);
        for (int i = 0; i < NumSleds; ++i) AddRing(s.sleds[i], before.sleds[i], i);
    }

    void AddColours(const Snapshot& s, const Snapshot& before) {
        std::array<int, ColourSlots> changed{};
        int count = 0;
        for (int slot = 0; slot < ColourSlots; ++slot)
            if (ColourAt(s, slot) != ColourAt(before, slot)) changed[count++] = slot;
        auto& out = streams_[Colours];
        PutVarint(out, static_cast<std::uint64_t>(count));
        int next = 0;
        for (int c = 0; c < count; ++c) {
            PutVarint(out, static_cast<std::uint64_t>(changed[c] - next));
            out.push_back(ColourAt(s, changed[c]));
            next = changed[c] + 1;
        }
    }

    void AddSled(const Sled& sled, const Sled& before, int i, std::uint32_t n) {
        auto& out = streams_[SledStates];
        PutPredicted(out, sled.pos.x, h_.sleds[i][0], n);
        PutPredicted(out, sled.pos.y, h_.sleds[i][1], n);
        PutPredicted(out, sled.dir, h_.sleds[i][2], n);
        const auto count = static_cast<std::int64_t>(sled.trailNumPoints);
        PutVarint(out, ZigZag(count - static_cast<std::int64_t>(before.trailNumPoints)));
        PutVarint(out, ZigZag(static_cast<std::int64_t>(sled.trailHeadPos) - (count - 1)));
    }

    void AddRing(const Sled& sled, const Sled& before, int i) {
        const int rotation = ChooseRotation(before, sled, rotation_[i]);
        rotation_[i] = rotation;
        std::array<int, Ring> changed{};
        int count = 0;
        for (int k = 0; k < Ring; ++k)
            if (!SameBits(sled.trail[k], before.trail[RingIndex(k, rotation)]))
                changed[count++] = k;
        auto& ring = streams_[TrailRings];
        PutVarint(ring, static_cast<std::uint64_t>(rotation));
        PutVarint(ring, static_cast<std::uint64_t>(count));
        // The first new point is predicted by the sled's place, each later one by the one
        // stored before it.
        std::int64_t x = h_.sleds[i][0].last;
        std::int64_t y = h_.sleds[i][1].last;
        int next = 0;
        for (int c = 0; c < count; ++c) {
            const int k = changed[c];
            PutVarint(ring, static_cast<std::uint64_t>(k - next));
            next = k + 1;
            x = PutValue(streams_[TrailPoints], sled.trail[k].x, x);
            y = PutValue(streams_[TrailPoints], sled.trail[k].y, y);
        }
    }

    std::array<std::vector<std::uint8_t>, StreamCount> streams_;
    Histories h_;
    std::array<int, NumSleds> rotation_{};
};

// ---- Decoding ----

// One stream's bytes being read.
class Input {
  public:
    Input() = default;
    explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size() - at_; }

    bool Byte(std::uint8_t& b) {
        if (at_ >= bytes_.size()) return false;
        b = bytes_[at_++];
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * k);
        return true;
    }
    enum class Got : std::uint8_t { Number, End, TooLong };
    // A varint: seven bits a byte, least significant first, a set top bit for more; at
    // most ten bytes, whose bits fit 64.
    Got Varint(std::uint64_t& u) {
        u = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = 0;
            if (!Byte(b)) return Got::End;
            if (shift == 63 && b > 1) return Got::TooLong;
            u |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return Got::Number;
        }
        return Got::TooLong;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

std::uint32_t ReadU32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return v;
}

class Decoder {
  public:
    Decoded Run(std::span<const std::uint8_t> bytes) {
        Decoded result;
        std::uint32_t count = 0;
        if (!Header(bytes, count)) {
            result.error = error_;
            return result;
        }
        result.snapshots.reserve(count);
        Snapshot s{};
        for (std::uint32_t n = 0; n < count; ++n) {
            const Snapshot before = s;
            if (!Next(s, before, n)) {
                result.error = error_;
                result.snapshots.clear();
                return result;
            }
            result.snapshots.push_back(s);
        }
        for (int k = 0; k < StreamCount; ++k)
            if (in_[k].Left() != 0) {
                result.error = "the " + std::string(StreamNames[k]) + " hold " +
                               std::to_string(in_[k].Left()) + " bytes after the last snapshot";
                result.snapshots.clear();
                return result;
            }
        return result;
    }

  private:
    bool Header(std::span<const std::uint8_t> bytes, std::uint32_t& count) {
        if (bytes.size() < HeaderSize + CrcSize)
            return Fail(std::to_string(bytes.size()) + " bytes are too few for a compact trace (" +
                        std::to_string(HeaderSize + CrcSize) + " at least)");
        if (std::memcmp(bytes.data(), Magic, sizeof(Magic)) != 0)
            return Fail("not a compact trace: the data does not start with \"VNCT\"");
        const std::uint8_t* p = bytes.data() + sizeof(Magic);
        if (*p != Version)
            return Fail("compact trace version " + std::to_string(*p) +
                        ": this decoder reads version " + std::to_string(Version));
        count = ReadU32(p + 1);
        std::array<std::uint64_t, StreamCount> lengths{};
        std::uint64_t total = HeaderSize + CrcSize;
        for (std::size_t k = 0; k < StreamCount; ++k) {
            lengths[k] = ReadU32(p + 5 + 4 * k);
            total += lengths[k];
        }
        if (total != bytes.size())
            return Fail("the data is " + std::to_string(bytes.size()) +
                        " bytes long where its header announces " + std::to_string(total));
        const std::size_t body = bytes.size() - CrcSize;
        if (Crc32(bytes.first(body)) != ReadU32(bytes.data() + body))
            return Fail("the checksum does not match: the data is damaged");
        std::size_t at = HeaderSize;
        for (int k = 0; k < StreamCount; ++k) {
            if (lengths[k] < MinimumPerSnapshot[k] * count)
                return Fail("the " + std::string(StreamNames[k]) + " hold " +
                            std::to_string(lengths[k]) + " bytes, too few for " +
                            std::to_string(count) + " snapshots");
            in_[k] = Input(bytes.subspan(at, lengths[k]));
            at += lengths[k];
        }
        return true;
    }

    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // A fault inside a snapshot's data, with its number from 1 and the stream.
    bool Fault(Stream stream, const std::string& what) {
        return Fail("snapshot " + std::to_string(n_ + 1) + ", " + StreamNames[stream] + ": " +
                    what);
    }
    bool Ends(Stream stream) { return Fault(stream, "the data ends early"); }

    bool Varint(Stream stream, std::uint64_t& u) {
        switch (in_[stream].Varint(u)) {
        case Input::Got::Number: return true;
        case Input::Got::End: return Ends(stream);
        case Input::Got::TooLong: break;
        }
        return Fault(stream, "a number longer than 64 bits");
    }

    // Reads a value code against a prediction; `k` becomes the unit count to remember.
    bool Value(Stream stream, std::int64_t predicted, float& v, std::int64_t& k) {
        std::uint64_t u = 0;
        if (!Varint(stream, u)) return false;
        if (u == RawCode) {
            std::uint32_t bits = 0;
            if (!in_[stream].U32(bits)) return Ends(stream);
            v = FromBits(bits);
            k = 0;
            return true;
        }
        if ((u & 1) != 0) return Fault(stream, "an unknown value code " + std::to_string(u));
        const std::uint64_t z = u >> 1;
        if (z > MaxResidualZigZag) return Fault(stream, "a value beyond the range");
        k = predicted + UnZigZag(z);
        if (k > MaxUnits || k < -MaxUnits) return Fault(stream, "a value beyond the range");
        v = FromUnits(k);
        return true;
    }

    bool Predicted(Stream stream, float& v, History& h) {
        std::int64_t k = 0;
        if (!Value(stream, h.Predict(n_), v, k)) return false;
        h.Push(k);
        return true;
    }

    // A signed difference, held to a range that keeps the sums below exact.
    bool Difference(Stream stream, std::int64_t& d) {
        std::uint64_t u = 0;
        if (!Varint(stream, u)) return false;
        d = UnZigZag(u);
        constexpr std::int64_t Bound = std::int64_t{1} << 40;
        return (d >= -Bound && d <= Bound) || Fault(stream, "a count beyond the range");
    }

    // A count or index from 0 up to `limit`.
    bool Small(Stream stream, int limit, const char* what, int& v) {
        std::uint64_t u = 0;
        if (!Varint(stream, u)) return false;
        if (u > static_cast<std::uint64_t>(limit))
            return Fault(stream, std::string(what) + " " + std::to_string(u) + " is above " +
                                     std::to_string(limit));
        v = static_cast<int>(u);
        return true;
    }

    bool Next(Snapshot& s, const Snapshot& before, std::uint32_t n) {
        n_ = n;
        if (!Predicted(Times, s.time, h_.time)) return false;
        for (int p = 0; p < NumPucks; ++p)
            if (!Predicted(PuckPlaces, s.pucks[p].pos.x, h_.pucks[0][p])) return false;
        for (int p = 0; p < NumPucks; ++p)
            if (!Predicted(PuckPlaces, s.pucks[p].pos.y, h_.pucks[1][p])) return false;
        for (int b = 0; b < NumBumpers; ++b)
            if (!Predicted(BumperPlaces, s.bumpers[b].pos.x, h_.bumpers[0][b])) return false;
        for (int b = 0; b < NumBumpers; ++b)
            if (!Predicted(BumperPlaces, s.bumpers[b].pos.y, h_.bumpers[1][b])) return false;
        if (!ReadColours(s)) return false;
        for (int i = 0; i < NumSleds; ++i)
            if (!ReadSled(s.sleds[i], i)) return false;
        for (int i = 0; i < NumSleds; ++i)
            if (!ReadRing(s.sleds[i], before.sleds[i], i)) return false;
        return true;
    }

    bool ReadColours(Snapshot& s) {
        int count = 0;
        if (!Small(Colours, ColourSlots, "the colour change count", count)) return false;
        int next = 0;
        for (int c = 0; c < count; ++c) {
            int gap = 0;
            if (!Small(Colours, ColourSlots - 1, "the colour slot step", gap)) return false;
            const int slot = next + gap;
            if (slot >= ColourSlots)
                return Fault(Colours, "colour slot " + std::to_string(slot) + " is beyond the " +
                                          std::to_string(ColourSlots) + " pieces");
            std::uint8_t colour = 0;
            if (!in_[Colours].Byte(colour)) return Ends(Colours);
            SetColour(s, slot, colour);
            next = slot + 1;
        }
        return true;
    }

    bool ReadSled(Sled& sled, int i) {
        if (!Predicted(SledStates, sled.pos.x, h_.sleds[i][0]) ||
            !Predicted(SledStates, sled.pos.y, h_.sleds[i][1]) ||
            !Predicted(SledStates, sled.dir, h_.sleds[i][2]))
            return false;
        std::int64_t d = 0;
        if (!Difference(SledStates, d)) return false;
        const std::int64_t count = static_cast<std::int64_t>(sled.trailNumPoints) + d;
        if (count < 0 || count > std::numeric_limits<std::uint32_t>::max())
            return Fault(SledStates, "a trail count beyond the range");
        sled.trailNumPoints = static_cast<std::uint32_t>(count);
        if (!Difference(SledStates, d)) return false;
        const std::int64_t head = count - 1 + d;
        if (head < std::numeric_limits<std::int32_t>::min() ||
            head > std::numeric_limits<std::int32_t>::max())
            return Fault(SledStates, "a trail head beyond the range");
        sled.trailHeadPos = static_cast<std::int32_t>(head);
        return true;
    }

    bool ReadRing(Sled& sled, const Sled& before, int i) {
        int rotation = 0;
        int count = 0;
        if (!Small(TrailRings, Ring - 1, "the ring rotation", rotation) ||
            !Small(TrailRings, Ring, "the count of new trail points", count))
            return false;
        for (int k = 0; k < Ring; ++k) sled.trail[k] = before.trail[RingIndex(k, rotation)];
        std::int64_t x = h_.sleds[i][0].last;
        std::int64_t y = h_.sleds[i][1].last;
        int next = 0;
        for (int c = 0; c < count; ++c) {
            int gap = 0;
            if (!Small(TrailRings, Ring - 1, "the trail point step", gap)) return false;
            const int k = next + gap;
            if (k >= Ring)
                return Fault(TrailRings, "trail point " + std::to_string(k) +
                                             " is beyond the ring of " + std::to_string(Ring));
            Point& point = sled.trail[k];
            if (!Value(TrailPoints, x, point.x, x) || !Value(TrailPoints, y, point.y, y))
                return false;
            next = k + 1;
        }
        return true;
    }

    std::array<Input, StreamCount> in_;
    Histories h_;
    std::uint32_t n_ = 0;
    std::string error_;
};

} // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFU;
    for (const std::uint8_t b : bytes) c = CrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

bool SameBits(const Snapshot& a, const Snapshot& b) {
    const auto same = [](const auto& p, const auto& q) {
        return SameBits(p.pos, q.pos) && p.color == q.color;
    };
    if (Bits(a.time) != Bits(b.time)) return false;
    for (int p = 0; p < NumPucks; ++p)
        if (!same(a.pucks[p], b.pucks[p])) return false;
    for (int p = 0; p < NumBumpers; ++p)
        if (!same(a.bumpers[p], b.bumpers[p])) return false;
    for (int i = 0; i < NumSleds; ++i) {
        const Sled& s = a.sleds[i];
        const Sled& t = b.sleds[i];
        if (!same(s, t) || Bits(s.dir) != Bits(t.dir) || s.trailHeadPos != t.trailHeadPos ||
            s.trailNumPoints != t.trailNumPoints)
            return false;
        for (int k = 0; k < Ring; ++k)
            if (!SameBits(s.trail[k], t.trail[k])) return false;
    }
    return true;
}

std::vector<std::uint8_t> Encode(std::span<const Snapshot> snapshots) {
    if (snapshots.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    return Encoder().Run(snapshots);
}

Decoded Decode(std::span<const std::uint8_t> bytes) {
    return Decoder().Run(bytes);
}

} // namespace CompactTrace
