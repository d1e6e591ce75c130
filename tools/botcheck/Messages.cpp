#include "tools/botcheck/Messages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Botcheck {

using VantorSpecs::Point;
using VantorSpecs::Snapshot;

namespace {

constexpr float Tau = 6.2831853f;

float Wrap(float v) {
    const float f = std::fmod(v, VantorSpecs::FieldSize);
    return f < 0 ? f + VantorSpecs::FieldSize : f;
}

Point SledAt(int sled, int t) {
    const float s = static_cast<float>(t) * 3.0f;
    if (sled == 0) return {Wrap(100.0f + s), Wrap(200.0f + 40.0f * std::sin(s / 50.0f))};
    return {Wrap(700.0f - s), Wrap(600.0f + 40.0f * std::cos(s / 50.0f))};
}

void Append(std::string& out, float v) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    out.append(text, static_cast<size_t>(n));
}

void AppendPoint(std::string& out, const Point& p) {
    Append(out, p.x);
    out += ' ';
    Append(out, p.y);
}

Point Velocity(const Point& now, const Point& before, float dtMs) {
    if (dtMs <= 0.0f) return {};
    return {(now.x - before.x) * 1000.0f / dtMs, (now.y - before.y) * 1000.0f / dtMs};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

SnapshotSource SyntheticMatch() {
    auto t = std::make_shared<int>(0);
    return [t](Snapshot& s) {
        const int turn = (*t)++;
        s.time = static_cast<float>(turn) * 40.0f;
        for (int i = 0; i < VantorSpecs::NumPucks; ++i) {
            const float angle =
                Tau * static_cast<float>(turn % 360) / 360.0f + static_cast<float>(i);
            const float cx = 50.0f + 100.0f * static_cast<float>(i % 8);
            const float cy = 30.0f + 55.0f * static_cast<float>(i / 8);
            s.pucks[static_cast<size_t>(i)].pos = {Wrap(cx + 20.0f * std::cos(angle)),
                                                   Wrap(cy + 20.0f * std::sin(angle))};
            s.pucks[static_cast<size_t>(i)].color =
                static_cast<VantorSpecs::Color>((i + turn / 25) % 3);
        }
        for (int b = 0; b < VantorSpecs::NumBumpers; ++b) {
            s.bumpers[static_cast<size_t>(b)].pos = {
                Wrap(200.0f * static_cast<float>(b) + static_cast<float>(turn)), 400.0f};
            s.bumpers[static_cast<size_t>(b)].color = static_cast<VantorSpecs::Color>(b / 2);
        }
        for (int k = 0; k < VantorSpecs::NumSleds; ++k) {
            VantorSpecs::Sled& sled = s.sleds[static_cast<size_t>(k)];
            sled.pos = SledAt(k, turn);
            sled.color = static_cast<VantorSpecs::Color>(k);
            sled.dir = static_cast<float>(turn) * 0.01f * (k == 0 ? 1.0f : -1.0f);
            // A full ring from the start; the walk runs from the newest point backwards.
            sled.trailNumPoints = VantorSpecs::TrailSize;
            sled.trailHeadPos = turn % VantorSpecs::TrailSize;
            for (int j = 0; j < VantorSpecs::TrailSize; ++j) {
                const int index =
                    (sled.trailHeadPos - j + VantorSpecs::TrailSize) % VantorSpecs::TrailSize;
                sled.trail[static_cast<size_t>(index)] = SledAt(k, turn - 1 - j);
            }
        }
        return true;
    };
}

std::string StateMessage(int32_t turn, const Snapshot& current, const Snapshot* previous,
                         const MessageTweaks& tweaks) {
    std::string out;
    out.reserve(12000);
    const float dt = previous != nullptr ? current.time - previous->time : 0.0f;
    out += tweaks.turnLine ? *tweaks.turnLine : std::to_string(turn);
    out += '\n';
    out += std::to_string(VantorSpecs::NumPucks) + "\n";
    for (size_t i = 0; i < current.pucks.size(); ++i) {
        const auto& p = current.pucks[i];
        AppendPoint(out, p.pos);
        out += ' ';
        AppendPoint(out,
                    previous != nullptr ? Velocity(p.pos, previous->pucks[i].pos, dt) : Point{});
        out += ' ';
        if (i == 0 && tweaks.colorToken) {
            out += *tweaks.colorToken;
        } else {
            out += std::to_string(static_cast<int>(p.color));
        }
        out += '\n';
    }
    out += std::to_string(VantorSpecs::NumBumpers) + "\n";
    for (size_t i = 0; i < current.bumpers.size(); ++i) {
        const auto& b = current.bumpers[i];
        AppendPoint(out, b.pos);
        out += ' ';
        AppendPoint(out,
                    previous != nullptr ? Velocity(b.pos, previous->bumpers[i].pos, dt) : Point{});
        out += '\n';
    }
    out += std::to_string(VantorSpecs::NumSleds) + "\n";
    for (const auto& sled : current.sleds) {
        AppendPoint(out, sled.pos);
        out += ' ';
        Append(out, sled.dir);
        out += '\n';
        const int n = VantorSpecs::TrailWalkLength(sled);
        out += std::to_string(n);
        VantorSpecs::ForEachTrailPoint(sled, [&out](const Point& p) {
            out += ' ';
            AppendPoint(out, p);
        });
        out += '\n';
    }
    return out;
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
