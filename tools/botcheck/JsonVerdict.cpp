#include "tools/botcheck/JsonVerdict.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Botcheck {

namespace {

// A JSON string: quotes, backslashes and control characters escaped; other bytes kept.
std::string Text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 32 || byte >= 127) {
            // Bytes outside printable ASCII are written as escapes so that the file is
            // valid UTF-8 whatever the player sent.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string Lines(const std::string& text) {
    std::string out = "[";
    std::istringstream in(text);
    bool first = true;
    for (std::string line; std::getline(in, line); first = false)
        out += (first ? "" : ", ") + Text(line);
    return out + "]";
}

} // namespace

std::string VerdictJson(const Report& r) {
    std::ostringstream out;
    out << "{\n";
    out << "  \"result\": " << Text(r.Passed() ? "PASS" : "FAIL") << ",\n";
    out << "  \"passed\": " << (r.Passed() ? "true" : "false") << ",\n";
    out << "  \"messagesSent\": " << r.messagesSent << ",\n";
    out << "  \"turnsPlayed\": " << r.turnsPlayed << ",\n";
    out << "  \"movesReceived\": " << r.movesReceived << ",\n";
    out << "  \"player\": {\"status\": " << Text(r.playerStatus)
        << ", \"exitStatus\": " << r.playerExitStatus
        << ", \"lastErrorLines\": " << Lines(r.lastErrors) << "},\n";
    out << "  \"budget\": {\n";
    out << "    \"limitMs\": " << r.limitMs << ", \"budgetPercent\": " << r.budgetPercent
        << ", \"budgetMs\": " << Number(r.BudgetMs()) << ",\n";
    out << "    \"answered\": " << r.latenciesMs.size()
        << ", \"medianMs\": " << Number(r.Percentile(0.5))
        << ", \"p99Ms\": " << Number(r.Percentile(0.99))
        << ", \"maxMs\": " << Number(r.MaxLatency()) << ",\n";
    out << "    \"startMs\": " << (r.startMs < 0 ? "null" : Number(r.startMs))
        << ", \"endMs\": " << (r.endMs < 0 ? "null" : Number(r.endMs)) << ",\n";
    out << "    \"slowest\": [";
    bool first = true;
    for (const auto& [turn, ms] : r.Slowest(5)) {
        out << (first ? "" : ", ") << "{\"turn\": " << turn << ", \"ms\": " << Number(ms) << "}";
        first = false;
    }
    out << "],\n    \"warnings\": [";
    first = true;
    for (size_t i = 0; i < r.latenciesMs.size(); ++i) {
        if (r.latenciesMs[i] <= r.BudgetMs()) continue;
        out << (first ? "" : ", ")
            << "{\"turn\": " << (i < r.latencyTurns.size() ? r.latencyTurns[i] : 0)
            << ", \"ms\": " << Number(r.latenciesMs[i]) << "}";
        first = false;
    }
    out << "]\n  },\n";
    out << "  \"turns\": [";
    first = true;
    for (const TurnNote& t : r.turns) {
        out << (first ? "\n" : ",\n") << "    {\"message\": " << t.message
            << ", \"turn\": " << t.turn << ", \"status\": " << Text(StatusWord(t.status))
            << ", \"failed\": " << (t.failed ? "true" : "false")
            << ", \"ms\": " << (t.ms < 0 ? "null" : Number(t.ms))
            << ", \"received\": " << Text(t.received) << ", \"detail\": " << Text(t.detail) << "}";
        first = false;
    }
    out << (first ? "" : "\n  ") << "],\n";
    out << "  \"faults\": [";
    first = true;
    for (const FaultNote& f : r.faults) {
        out << (first ? "\n" : ",\n") << "    {\"message\": " << f.message
            << ", \"fault\": " << Text(f.fault) << ", \"expected\": " << Text(f.expected)
            << ", \"seen\": " << Text(f.seen) << ", \"judged\": " << (f.judged ? "true" : "false")
            << ", \"met\": " << (f.met ? "true" : "false") << "}";
        first = false;
    }
    out << (first ? "" : "\n  ") << "],\n";
    out << "  \"violations\": [";
    first = true;
    for (const std::string& v : r.violations) {
        out << (first ? "\n    " : ",\n    ") << Text(v);
        first = false;
    }
    out << (first ? "" : "\n  ") << "]\n}\n";
    return out.str();
}

bool WriteVerdictJson(const Report& report, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = VerdictJson(report);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) ||
        !out.flush()) {
        error = "--json: cannot write " + path;
        return false;
    }
    return true;
}

} // namespace Botcheck
