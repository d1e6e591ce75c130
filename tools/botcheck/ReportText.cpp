// The report as botcheck prints it; its JSON form is JsonVerdict.cpp.

#include "tools/botcheck/Report.h"

#include <cstdio>
#include <sstream>

namespace Botcheck {

namespace {

// Always three decimals, so 1.5 becomes "1.500 ms" and the times in the report compare easily.
std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

} // namespace

std::string Report::BudgetText() const {
    std::ostringstream out;
    char line[200];
    std::snprintf(line, sizeof line,
                  "budget: %zu turns answered; median %.3f ms, p99 %.3f ms, max %.3f ms "
                  "(limit %d ms, warning above %d%% = %.1f ms)\n",
                  times.Count(), Percentile(0.5), Percentile(0.99), MaxLatency(), limitMs,
                  budgetPercent, BudgetMs());
    out << line;
    // May hold fewer than five turns; with none the whole "slowest" line is left out.
    const auto slowest = Slowest(5);
    if (!slowest.empty()) {
        out << "slowest:";
        for (const auto& [turn, ms] : slowest) out << " turn " << turn << " " << Ms(ms) << ";";
        // Steps back over the last semicolon, so that the line feed takes its place.
        out.seekp(-1, std::ios::cur);
        out << "\n";
    }
    // One line for each warning, in the order the turns were added. The buffer can be reused
    // because each line is copied into the stream before the next is made.
    warnings.ForEach([&](int turn, double ms) {
        std::snprintf(line, sizeof line,
                      "warning: turn %d took %.3f ms, %.0f%% of the %d ms limit\n", turn, ms,
                      ms * 100.0 / limitMs, limitMs);
        out << line;
    });
    // Both times start at -1, so a negative one means that the event never came, not that it took
    // no time.
    out << "player start: "
        << (startMs < 0 ? std::string("pipes never open")
                        : Ms(startMs) + " until its pipes were open")
        << "; end: "
        << (endMs < 0 ? std::string("not reached") : Ms(endMs) + " after the -1 message") << "\n";
    return out.str();
}

std::string Report::DrawingsText() const {
    if (!drawings) return "";
    // A few of each kind: the JSON verdict holds the longer lists.
    constexpr size_t Shown = 5;
    // Past the check above, so the optional holds a value.
    const DrawingNote& d = *drawings;
    std::ostringstream out;
    out << "drawings: " << d.records << " records from " << d.lines << " lines"
        << (d.file.empty() ? ", not written" : ", in " + d.file) << "\n";
    if (d.problemCount > 0) {
        out << "drawing problems (warnings): " << d.problemCount << "\n";
        for (size_t i = 0; i < d.problems.size() && i < Shown; ++i)
            out << "  " << BotDrawing::Describe(d.problems[i]) << "\n";
        // The remainder comes from the full count, not from the list, which keeps the first
        // problems only: with 12 problems five are shown and the line says "and 7 more".
        if (d.problemCount > static_cast<int64_t>(Shown))
            out << "  and " << d.problemCount - static_cast<int64_t>(Shown) << " more\n";
    }
    if (d.overflowCount > 0) {
        out << "drawings over the " << d.budget
            << "-byte budget of a turn (warnings): " << d.overflowCount
            << (d.overflowCount == 1 ? " turn" : " turns") << "\n";
        for (size_t i = 0; i < d.overflows.size() && i < Shown; ++i) {
            const BotDrawing::Overflow& o = d.overflows[i];
            out << "  turn " << o.turn << ": " << o.lines << (o.lines == 1 ? " line (" : " lines (")
                << o.bytes << " bytes) cut\n";
        }
        // Counted as for the problems: an overflow count of 6 shows five turns and "and 1 more".
        if (d.overflowCount > static_cast<int64_t>(Shown))
            out << "  and " << d.overflowCount - static_cast<int64_t>(Shown) << " more\n";
    }
    return out.str();
}

// Puts the report together from top to bottom: counts, latency, faults, budget, drawings,
// violations, the player's end and the result. BudgetText ends its own lines and DrawingsText is
// empty without a note, so both go in as they are.
std::string Report::Text() const {
    std::ostringstream out;
    char line[160];
    out << "turns: " << turnsPlayed << "\n";
    out << "messages: " << messagesSent << "\n";
    out << "moves: " << movesReceived << "\n";
    std::snprintf(line, sizeof line, "latency: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                  Percentile(0.5), Percentile(0.99), MaxLatency());
    out << line;
    for (const FaultNote& f : faults) {
        out << "fault: message " << f.message << ": " << f.fault << "\n";
        if (!f.expected.empty()) out << "  expected: " << f.expected << "\n";
        // Whether the fault was judged is asked first: one the match never reached still has `met`
        // at its initial false, and would otherwise read as "NOT as expected".
        out << "  seen: " << f.seen << " -> "
            << (!f.judged ? "not judged"
                : f.met   ? "as expected"
                          : "NOT as expected")
            << "\n";
    }
    out << BudgetText();
    out << DrawingsText();
    for (const std::string& v : violations) out << "violation: " << v << "\n";
    out << "player: " << playerStatus << "\n";
    // The player's error output is shown for a failed match only, and only when there is some.
    if (!Passed() && !lastErrors.empty()) {
        out << "player's last error lines:\n";
        // Split into lines so that each gets the bar in front, which sets the player's words apart
        // from the report's own.
        std::istringstream lines(lastErrors);
        for (std::string l; std::getline(lines, l);) out << "  | " << l << "\n";
    }
    out << "result: " << (Passed() ? "PASS" : "FAIL") << "\n";
    return out.str();
}

} // namespace Botcheck
