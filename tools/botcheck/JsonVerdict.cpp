/*
 * Writes the verdict as one JSON object, piece by piece while the match runs. Open starts the
 * turns array, AddTurn appends to it, and Finish closes it, adds the totals and closes the file,
 * so the calls must come in that order. Text goes out through Put, which drops everything after
 * the first failure; Finish then reports that failure. Commas are written before an element, not
 * after it, which is why each list tracks whether it is at its first one.
 */
#include "tools/botcheck/JsonVerdict.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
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
            // An escape takes six characters and the terminator, which fits the eight bytes.
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Splits the text into an array with one string per line. A final line feed adds no empty element:
// "a\nb\n" gives ["a", "b"], and empty text gives [].
std::string Lines(const std::string& text) {
    std::string out = "[";
    std::istringstream in(text);
    bool first = true;
    for (std::string line; std::getline(in, line); first = false)
        out += (first ? "" : ", ") + Text(line);
    return out + "]";
}

// The "drawings" member (--debug-out), with its line feed.
std::string Drawings(const DrawingNote& d) {
    std::ostringstream out;
    out << "  \"drawings\": {\n";
    out << "    \"file\": " << (d.file.empty() ? "null" : Text(d.file))
        << ", \"lines\": " << d.lines << ", \"records\": " << d.records
        << ", \"budget\": " << d.budget << ",\n";
    out << "    \"problemCount\": " << d.problemCount << ", \"problems\": [";
    bool first = true;
    for (const BotDrawing::Problem& p : d.problems) {
        out << (first ? "\n" : ",\n") << "      {\"line\": " << p.line
            << ", \"turn\": " << (p.turn < 0 ? "null" : std::to_string(p.turn))
            << ", \"what\": " << Text(p.what) << ", \"text\": " << Text(BotDrawing::Describe(p))
            << "}";
        first = false;
    }
    // With no problems `first` is still true and the array closes on the same line, as [].
    out << (first ? "" : "\n    ") << "],\n";
    out << "    \"overflowCount\": " << d.overflowCount << ", \"overflows\": [";
    first = true;
    for (const BotDrawing::Overflow& o : d.overflows) {
        out << (first ? "" : ", ") << "{\"turn\": " << o.turn << ", \"lines\": " << o.lines
            << ", \"bytes\": " << o.bytes << "}";
        first = false;
    }
    // No comma follows, so this has to stay the last member of the object; Finish puts the comma
    // in front of it.
    out << "]\n  }\n";
    return out.str();
}

} // namespace

bool VerdictWriter::Open(const std::string& path) {
    path_ = path;
    file_.reset(std::fopen(path.c_str(), "wb"));
    // Has to be set before the Put below, which would otherwise write through a null file pointer.
    failed_ = !file_;
    Put("{\n  \"turns\": [");
    return !failed_;
}

void VerdictWriter::Discard() {
    // Finish releases the file, so a Discard after it does nothing and a completed verdict stays
    // on disk.
    if (!file_) return;
    file_.reset();
    std::error_code ignored;
    // The overload with an error code does not throw when the removal fails.
    std::filesystem::remove(path_, ignored);
}

void VerdictWriter::Put(const std::string& text) {
    if (failed_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) failed_ = true;
}

void VerdictWriter::AddTurn(const TurnNote& t) {
    std::ostringstream out;
    out << (firstTurn_ ? "\n" : ",\n") << "    {\"message\": " << t.message
        << ", \"turn\": " << t.turn << ", \"status\": " << Text(StatusWord(t.status))
        << ", \"failed\": " << (t.failed ? "true" : "false")
        << ", \"ms\": " << (t.ms < 0 ? "null" : Number(t.ms))
        << ", \"received\": " << Text(t.received) << ", \"detail\": " << Text(t.detail) << "}";
    firstTurn_ = false;
    Put(out.str());
}

bool VerdictWriter::Finish(const Report& r, std::string& error) {
    std::ostringstream out;
    out << (firstTurn_ ? "" : "\n  ") << "],\n";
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
    out << "    \"answered\": " << r.times.Count()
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
    // What has been gathered must go out before the warnings, which are written straight to the
    // file and would otherwise land ahead of it.
    Put(out.str());
    // The warnings may be many: they go out one at a time.
    first = true;
    r.warnings.ForEach([&](int turn, double ms) {
        Put(std::string(first ? "" : ", ") + "{\"turn\": " + std::to_string(turn) +
            ", \"ms\": " + Number(ms) + "}");
        first = false;
    });
    // Empties the stream; without this the part already written would go out a second time with
    // the rest.
    out.str("");
    out << "]\n  },\n";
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
    // The comma depends on whether the drawings member follows, since JSON allows none before the
    // closing brace.
    out << (first ? "" : "\n  ") << "]" << (r.drawings ? ",\n" : "\n");
    if (r.drawings) out << Drawings(*r.drawings);
    out << "}\n";
    Put(out.str());
    // fwrite may only have filled a buffer, so a full disk can first show up here or in fclose.
    // The test of failed_ comes first because the file pointer is null when Open failed.
    if (!failed_ && std::fflush(file_.get()) != 0) failed_ = true;
    // The file is closed even after a failed write. Releasing it hands over ownership, so the
    // smart pointer does not close it again.
    if (file_ && std::fclose(file_.release()) != 0) failed_ = true;
    if (failed_) {
        error = "--json: cannot write " + path_;
        return false;
    }
    return true;
}

} // namespace Botcheck
