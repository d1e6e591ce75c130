/*
 * Folds repeats of a violation into the line of its first occurrence, which Add rewrites through
 * LineOf each time the key returns.
 */
#include "tools/botcheck/RepeatedViolations.h"

namespace Botcheck {

namespace {

// At most this many ranges of turns are spelt out; the count tells the rest.
constexpr size_t RangesShown = 8;

} // namespace

void RepeatedViolations::Add(std::vector<std::string>& lines, const std::string& key, int turn,
                             const std::string& text) {
    auto [it, added] = entries_.try_emplace(key);
    Entry& entry = it->second;
    ++entry.count;
    if (added) {
        // A position, not a pointer, since the vector may move its strings as it grows. Callers
        // must pass the same vector each time and not remove or reorder lines.
        entry.line = lines.size();
        entry.text = text;
        entry.first = turn;
        lines.push_back(text);
        return;
    }
    // Turns 3, 4, 5, 6 and 9 leave 3 as the first and give the ranges 4..6 and 9..9.
    if (!entry.turns.empty() && entry.turns.back().second + 1 == turn) {
        entry.turns.back().second = turn;
    } else {
        entry.turns.emplace_back(turn, turn);
    }
    lines[entry.line] = LineOf(entry);
}

// Those ranges read "again on turns 4-6, 9; 5 turns in all"; a range of just two turns reads "4,
// 5". The count includes the first occurrence, so the plural starts at 3.
std::string RepeatedViolations::LineOf(const Entry& entry) {
    std::string turns;
    for (size_t i = 0; i < entry.turns.size() && i < RangesShown; ++i) {
        const auto& [from, to] = entry.turns[i];
        turns += (i == 0 ? "" : ", ") + std::to_string(from);
        if (to != from) turns += (to == from + 1 ? ", " : "-") + std::to_string(to);
    }
    if (entry.turns.size() > RangesShown) turns += ", ...";
    return entry.text + " (again on turn" + (entry.count > 2 ? "s " : " ") + turns + "; " +
           std::to_string(entry.count) + " turns in all)";
}

} // namespace Botcheck
