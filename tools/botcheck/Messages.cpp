#include "tools/botcheck/Messages.h"

#include "tools/botcheck/TwoDecimals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Botcheck {

using VantorSpecs::Point;
using VantorSpecs::Snapshot;

namespace {

constexpr float Tau = 6.2831853f;

float Wrap(float v) {
    // fmod leaves a value inside the field as it is; most values are.
    if (v >= 0.0f && v < VantorSpecs::FieldSize) return v;
    const float f = std::fmod(v, VantorSpecs::FieldSize);
    return f < 0 ? f + VantorSpecs::FieldSize : f;
}

Point SledAt(int sled, int t) {
    const float s = static_cast<float>(t) * 3.0f;
    if (sled == 0) return {Wrap(100.0f + s), Wrap(200.0f + 40.0f * std::sin(s / 50.0f))};
    return {Wrap(700.0f - s), Wrap(600.0f + 40.0f * std::cos(s / 50.0f))};
}

Point Velocity(const Point& now, const Point& before, float dtMs) {
    if (dtMs <= 0.0f) return {};
    return {(now.x - before.x) * 1000.0f / dtMs, (now.y - before.y) * 1000.0f / dtMs};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The synthetic match's state, moved on one snapshot per call. The pucks go round once in
// 360 snapshots, so their places are computed once per step of the round and kept (a table
// that fills up during the first round); a sled's ring gains one point per snapshot, so
// only that point is computed, and the rest stays where it is.
class Synthetic {
  public:
    static constexpr int Round = 360;

    void Next(Snapshot& s) {
        const int turn = turn_++;
        state_.time = static_cast<float>(turn) * 40.0f;
        const float* places = Places(turn % Round);
        for (int i = 0; i < VantorSpecs::NumPucks; ++i) {
            const size_t at = 2 * static_cast<size_t>(i);
            state_.pucks[static_cast<size_t>(i)].pos = {places[at], places[at + 1]};
            state_.pucks[static_cast<size_t>(i)].color =
                static_cast<VantorSpecs::Color>((i + turn / 25) % 3);
        }
        for (int b = 0; b < VantorSpecs::NumBumpers; ++b) {
            state_.bumpers[static_cast<size_t>(b)].pos = {
                Wrap(200.0f * static_cast<float>(b) + static_cast<float>(turn)), 400.0f};
            state_.bumpers[static_cast<size_t>(b)].color = static_cast<VantorSpecs::Color>(b / 2);
        }
        for (int k = 0; k < VantorSpecs::NumSleds; ++k) {
            VantorSpecs::Sled& sled = state_.sleds[static_cast<size_t>(k)];
            sled.pos = SledAt(k, turn);
            sled.color = static_cast<VantorSpecs::Color>(k);
            sled.dir = static_cast<float>(turn) * 0.01f * (k == 0 ? 1.0f : -1.0f);
            // A full ring from the start: walk point j of snapshot t is the sled's place at
            // t - 1 - j, at index (t - j) mod TrailSize, so the head's entry is the new one.
            sled.trailNumPoints = VantorSpecs::TrailSize;
            sled.trailHeadPos = turn % VantorSpecs::TrailSize;
            const int fresh = turn == 0 ? VantorSpecs::TrailSize : 1;
            for (int j = 0; j < fresh; ++j) {
                const int index =
                    (sled.trailHeadPos - j + VantorSpecs::TrailSize) % VantorSpecs::TrailSize;
                sled.trail[static_cast<size_t>(index)] = SledAt(k, turn - 1 - j);
            }
        }
        s = state_;
    }

  private:
    // The pucks' places at step `step` of the round, x and y of each in turn.
    const float* Places(int step) {
        float* places = places_.get() + static_cast<ptrdiff_t>(step) * 2 * VantorSpecs::NumPucks;
        if (placed_[static_cast<size_t>(step)]) return places;
        placed_[static_cast<size_t>(step)] = true;
        for (int i = 0; i < VantorSpecs::NumPucks; ++i) {
            const float angle = Tau * static_cast<float>(step) / 360.0f + static_cast<float>(i);
            // The pucks circle the places of a grid of 8 columns.
            const int column = i % 8;
            const int row = i / 8;
            const float cx = 50.0f + 100.0f * static_cast<float>(column);
            const float cy = 30.0f + 55.0f * static_cast<float>(row);
            const size_t at = 2 * static_cast<size_t>(i);
            places[at] = Wrap(cx + 20.0f * std::cos(angle));
            places[at + 1] = Wrap(cy + 20.0f * std::sin(angle));
        }
        return places;
    }

    int turn_ = 0;
    Snapshot state_;
    // Left unwritten until a step is first reached, so a short match does not hold it all.
    std::unique_ptr<float[]> places_ =
        std::make_unique_for_overwrite<float[]>(size_t{Round} * 2 * VantorSpecs::NumPucks);
    std::array<bool, Round> placed_{};
};

char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* PutInt(char* at, int value) {
    // Most are colours: one digit.
    if (value >= 0 && value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    return std::to_chars(at, at + 12, value).ptr;
}

char* PutPoint(char* at, const Point& p) {
    at = WriteTwoDecimals(at, p.x);
    *at++ = ' ';
    return WriteTwoDecimals(at, p.y);
}

// The reals of a message: four per puck and bumper, three per sled, two per trail point.
constexpr size_t MessageReals = 4 * VantorSpecs::NumPucks + 4 * VantorSpecs::NumBumpers +
                                VantorSpecs::NumSleds * (3 + 2 * VantorSpecs::TrailSize);
// Room for every real with its separator and, per line, a count or a colour and its end.
constexpr size_t MessageRoom =
    MessageReals * (TwoDecimalsMax + 1) + static_cast<size_t>(StateMessageLines) * 16;

} // namespace

SnapshotSource SyntheticMatch() {
    auto match = std::make_shared<Synthetic>();
    return [match](Snapshot& s) {
        match->Next(s);
        return true;
    };
}

// The texts of a sled's ring of trail points, " x y" each, kept in one piece with the
// highest index first: a walk, which runs towards lower indices, reads them in order, in at
// most two stretches. An entry made anew (the point at its index changed) is put in place of
// the old one and the entries after it move.
class TrailText {
  public:
    char* Put(char* at, const VantorSpecs::Sled& sled) {
        const int n = VantorSpecs::TrailWalkLength(sled);
        if (n == 0) return at;
        const int head = VantorSpecs::TrailIndex(sled, 0);
        // The walk: indices head down to low, then (when it wraps) Size - 1 down to wrapLow.
        const int low = std::max(0, head - n + 1);
        const int wrapLow = Size - (n - (head - low + 1));
        for (int i = low; i <= head; ++i) Check(i, sled.trail[static_cast<size_t>(i)]);
        for (int i = wrapLow; i < Size; ++i) Check(i, sled.trail[static_cast<size_t>(i)]);
        at = Copy(at, head, low);
        if (wrapLow < Size) at = Copy(at, Size - 1, wrapLow);
        return at;
    }

  private:
    static constexpr int Size = VantorSpecs::TrailSize;

    // Makes the entry of `index` anew unless it was made from the same point.
    void Check(int index, const Point& p) {
        const auto i = static_cast<size_t>(index);
        const auto bits = std::bit_cast<uint64_t>(p);
        if (length_[i] != 0 && bits_[i] == bits) return;
        char entry[2 * TwoDecimalsMax + 2];
        entry[0] = ' ';
        const auto length = static_cast<size_t>(PutPoint(entry + 1, p) - entry);
        text_.replace(start_[i], length_[i], entry, length);
        const auto moved = static_cast<uint32_t>(length - length_[i]);
        for (size_t after = 0; after < i; ++after) start_[after] += moved;
        length_[i] = static_cast<uint8_t>(length);
        bits_[i] = bits;
    }

    // The entries from index `from` down to index `to`, which lie one after the other.
    char* Copy(char* at, int from, int to) const {
        const size_t begin = start_[static_cast<size_t>(from)];
        const size_t end = start_[static_cast<size_t>(to)] + length_[static_cast<size_t>(to)];
        std::memcpy(at, text_.data() + begin, end - begin);
        return at + (end - begin);
    }

    std::string text_;
    std::array<uint32_t, Size> start_{}; // where each index's entry begins in text_
    std::array<uint8_t, Size> length_{}; // 0: no entry yet
    std::array<uint64_t, Size> bits_{};  // the point each entry was made from
};

struct MessageWriter::Texts {
    std::array<TrailText, VantorSpecs::NumSleds> trails;
    std::vector<char> buffer;
};

MessageWriter::MessageWriter() : texts_(std::make_unique<Texts>()) {}

MessageWriter::~MessageWriter() = default;

std::string_view MessageWriter::Write(int32_t turn, const Snapshot& current,
                                      const Snapshot* previous, const MessageTweaks& tweaks) {
    std::vector<char>& buffer = texts_->buffer;
    const size_t room = MessageRoom + (tweaks.turnLine ? tweaks.turnLine->size() : 0) +
                        (tweaks.colorToken ? tweaks.colorToken->size() : 0);
    if (buffer.size() < room) buffer.resize(room);
    char* at = buffer.data();
    const float dt = previous != nullptr ? current.time - previous->time : 0.0f;
    at = tweaks.turnLine ? Put(at, *tweaks.turnLine) : PutInt(at, turn);
    *at++ = '\n';
    at = PutInt(at, VantorSpecs::NumPucks);
    *at++ = '\n';
    for (size_t i = 0; i < current.pucks.size(); ++i) {
        const auto& p = current.pucks[i];
        at = PutPoint(at, p.pos);
        *at++ = ' ';
        at = PutPoint(at,
                      previous != nullptr ? Velocity(p.pos, previous->pucks[i].pos, dt) : Point{});
        *at++ = ' ';
        if (i == 0 && tweaks.colorToken) {
            at = Put(at, *tweaks.colorToken);
        } else {
            at = PutInt(at, static_cast<int>(p.color));
        }
        *at++ = '\n';
    }
    at = PutInt(at, VantorSpecs::NumBumpers);
    *at++ = '\n';
    for (size_t i = 0; i < current.bumpers.size(); ++i) {
        const auto& b = current.bumpers[i];
        at = PutPoint(at, b.pos);
        *at++ = ' ';
        at = PutPoint(at, previous != nullptr ? Velocity(b.pos, previous->bumpers[i].pos, dt)
                                              : Point{});
        *at++ = '\n';
    }
    at = PutInt(at, VantorSpecs::NumSleds);
    *at++ = '\n';
    for (size_t k = 0; k < current.sleds.size(); ++k) {
        const VantorSpecs::Sled& sled = current.sleds[k];
        at = PutPoint(at, sled.pos);
        *at++ = ' ';
        at = WriteTwoDecimals(at, sled.dir);
        *at++ = '\n';
        at = PutInt(at, VantorSpecs::TrailWalkLength(sled));
        at = texts_->trails[k].Put(at, sled);
        *at++ = '\n';
    }
    return {buffer.data(), static_cast<size_t>(at - buffer.data())};
}

std::string StateMessage(int32_t turn, const Snapshot& current, const Snapshot* previous,
                         const MessageTweaks& tweaks) {
    MessageWriter writer;
    return std::string(writer.Write(turn, current, previous, tweaks));
}

std::optional<int32_t> TurnOfLine(std::string_view line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    size_t end = line.find_first_of(" \t", start);
    std::string_view token = line.substr(start, end == std::string_view::npos ? end : end - start);
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc{} || ptr != token.data() + token.size() || token.empty())
        return std::nullopt;
    return value;
}

namespace {

// How a character of a move line is shown in a message.
std::string CharacterName(char c) {
    if (c == ' ') return "blank";
    if (c == '\t') return "tab";
    if (c == '\r') return "carriage return";
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code >= 127) {
        char text[16];
        std::snprintf(text, sizeof text, "byte 0x%02X", code);
        return text;
    }
    return std::string("'") + c + "'";
}

bool Refuse(std::string_view line, size_t at, const std::string& rule, std::string& why) {
    const std::string what = at < line.size() ? CharacterName(line[at]) : "end of line";
    why = "character " + std::to_string(at + 1) + " (" + what + "): " + rule;
    return false;
}

} // namespace

bool CheckMoveLine(std::string_view line, MoveForm form, std::string& why) {
    constexpr int Fields = 5;
    constexpr size_t PaddedWidth = 6;
    size_t i = 0;
    for (int field = 1; field <= Fields; ++field) {
        const std::string name = "number " + std::to_string(field);
        if (field > 1) {
            if (i >= line.size() || line[i] != ' ')
                return Refuse(line, i,
                              "a single blank separates number " + std::to_string(field - 1) +
                                  " from number " + std::to_string(field) + " (a move has 5)",
                              why);
            ++i;
        }
        const size_t fieldStart = i;
        while (form != MoveForm::Strict && i < line.size() && line[i] == ' ') ++i;
        const size_t blanks = i - fieldStart;
        const size_t start = i;
        if (i < line.size() && line[i] == '-') ++i;
        const size_t digits = i;
        while (i < line.size() && IsDigit(line[i])) ++i;
        if (i == digits) {
            std::string rule = name + " starts with a minus sign or a digit";
            if (i > start) {
                rule = name + " has a digit after its minus sign";
            } else if (i < line.size() && line[i] == ' ') {
                rule = "the strict form pads no number with blanks";
            }
            return Refuse(line, i, rule, why);
        }
        if (i >= line.size() || line[i] != '.')
            return Refuse(line, i, name + " has a point after its whole part", why);
        ++i;
        for (int decimal = 0; decimal < 2; ++decimal, ++i) {
            if (i >= line.size() || !IsDigit(line[i]))
                return Refuse(line, i, name + " has two digits after its point", why);
        }
        if (i < line.size() && IsDigit(line[i]))
            return Refuse(line, i, name + " has exactly two digits after its point", why);
        // Padding fills a field to six characters and never more: "%6.2f".
        const size_t length = i - start;
        if (form == MoveForm::Either && blanks > 0 && blanks + length != PaddedWidth)
            return Refuse(line, fieldStart,
                          name + " is padded to six characters or not at all (" +
                              std::to_string(blanks) + " blanks before " + std::to_string(length) +
                              " characters)",
                          why);
    }
    if (i < line.size()) {
        const std::string rule = line[i] == '\r' && i + 1 == line.size()
                                     ? "the line ends with a line feed alone"
                                     : "nothing follows number 5 (a move has 5)";
        return Refuse(line, i, rule, why);
    }
    return true;
}

} // namespace Botcheck
