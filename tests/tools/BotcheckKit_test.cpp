// The bot author's kit on the real players: the JSON verdict checked against its schema in
// docs/, a record of a run and its replay (the same player gives the same answers; a
// player under --wrap runs under the wrapper), a failing run's record, and the player's
// drawing records collected into one file (--debug-out).

#include "platform/Subprocess.h"
#include "tests/paths/BuildPaths.h"
#include "tests/tools/BotcheckRun.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace BotcheckRun;

// ---- A small JSON reader, enough for the verdict and its schema ----

struct Json {
    enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    bool integral = false; // a number written without fraction or exponent
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json* Get(const std::string& key) const {
        const auto it = members.find(key);
        return it == members.end() ? nullptr : &it->second;
    }
};

class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : text_(text) {}
    // FALSE with `error` set at the first fault.
    bool Read(Json& value, std::string& error) {
        const bool ok = Value(value) && (Blank(), pos_ == text_.size());
        if (!ok) error = "JSON fault near byte " + std::to_string(pos_);
        return ok;
    }

  private:
    void Blank() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool Literal(const char* word) {
        const std::string w(word);
        if (text_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }
    bool String(std::string& out) {
        if (text_[pos_] != '"') return false;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 32) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++pos_ >= text_.size()) return false;
            const char e = text_[pos_];
            if (e == 'u') {
                if (pos_ + 4 >= text_.size()) return false;
                const unsigned code = std::stoul(text_.substr(pos_ + 1, 4), nullptr, 16);
                out += code < 128 ? static_cast<char>(code) : '?';
                pos_ += 4;
            } else if (e == 'n') {
                out += '\n';
            } else if (e == 't') {
                out += '\t';
            } else if (e == '"' || e == '\\' || e == '/') {
                out += e;
            } else {
                return false;
            }
        }
        return false;
    }
    bool Value(Json& v) {
        Blank();
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_];
        if (c == '{') {
            v.type = Json::Type::Object;
            ++pos_;
            Blank();
            if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
            for (;;) {
                Blank();
                std::string key;
                if (pos_ >= text_.size() || !String(key)) return false;
                Blank();
                if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
                if (!Value(v.members[key])) return false;
                Blank();
                if (pos_ >= text_.size()) return false;
                if (text_[pos_] == '}') return ++pos_, true;
                if (text_[pos_++] != ',') return false;
            }
        }
        if (c == '[') {
            v.type = Json::Type::Array;
            ++pos_;
            Blank();
            if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
            for (;;) {
                v.items.emplace_back();
                if (!Value(v.items.back())) return false;
                Blank();
                if (pos_ >= text_.size()) return false;
                if (text_[pos_] == ']') return ++pos_, true;
                if (text_[pos_++] != ',') return false;
            }
        }
        if (c == '"') {
            v.type = Json::Type::String;
            return String(v.text);
        }
        if (Literal("true") || Literal("false")) {
            v.type = Json::Type::Boolean;
            v.boolean = text_[pos_ - 1] == 'e' && text_[pos_ - 2] == 'u';
            return true;
        }
        if (Literal("null")) return true;
        const size_t start = pos_;
        while (pos_ < text_.size() && std::strchr("+-0123456789.eE", text_[pos_]) != nullptr)
            ++pos_;
        if (pos_ == start) return false;
        const std::string number = text_.substr(start, pos_ - start);
        v.type = Json::Type::Number;
        v.integral = number.find_first_of(".eE") == std::string::npos;
        v.number = std::stod(number);
        return true;
    }

    const std::string& text_;
    size_t pos_ = 0;
};

// ---- The schema's rules that the verdict uses: type, enum, required, properties, items, $ref

bool OfType(const Json& v, const std::string& type) {
    using T = Json::Type;
    if (type == "null") return v.type == T::Null;
    if (type == "boolean") return v.type == T::Boolean;
    if (type == "integer") return v.type == T::Number && v.integral;
    if (type == "number") return v.type == T::Number;
    if (type == "string") return v.type == T::String;
    if (type == "array") return v.type == T::Array;
    if (type == "object") return v.type == T::Object;
    return false;
}

void Check(const Json& value, const Json& schema, const Json& root, const std::string& where,
           std::vector<std::string>& faults) {
    if (const Json* ref = schema.Get("$ref")) {
        const std::string prefix = "#/$defs/";
        const Json* defs = root.Get("$defs");
        const Json* target = defs != nullptr && ref->text.rfind(prefix, 0) == 0
                                 ? defs->Get(ref->text.substr(prefix.size()))
                                 : nullptr;
        if (target == nullptr) {
            faults.push_back(where + ": the schema's $ref " + ref->text + " leads nowhere");
            return;
        }
        Check(value, *target, root, where, faults);
        return;
    }
    if (const Json* type = schema.Get("type")) {
        bool fits = false;
        if (type->type == Json::Type::String) fits = OfType(value, type->text);
        for (const Json& t : type->items) fits = fits || OfType(value, t.text);
        if (!fits) {
            faults.push_back(where + ": not of the schema's type");
            return;
        }
    }
    if (const Json* allowed = schema.Get("enum")) {
        bool listed = false;
        for (const Json& a : allowed->items) listed = listed || a.text == value.text;
        if (!listed) faults.push_back(where + ": \"" + value.text + "\" is not in the enum");
    }
    if (const Json* required = schema.Get("required")) {
        for (const Json& key : required->items) {
            if (value.Get(key.text) == nullptr)
                faults.push_back(where + ": the required key \"" + key.text + "\" is missing");
        }
    }
    if (const Json* properties = schema.Get("properties")) {
        for (const auto& [key, sub] : properties->members) {
            if (const Json* member = value.Get(key))
                Check(*member, sub, root, where + "." + key, faults);
        }
        // Every key the verdict writes is documented.
        for (const auto& [key, member] : value.members) {
            if (properties->Get(key) == nullptr)
                faults.push_back(where + ": the key \"" + key + "\" is not in the schema");
        }
    }
    if (const Json* items = schema.Get("items")) {
        for (size_t i = 0; i < value.items.size(); ++i)
            Check(value.items[i], *items, root, where + "[" + std::to_string(i) + "]", faults);
    }
}

// The faults of `text` against the schema in docs/ (none: it fits).
std::vector<std::string> SchemaFaults(const std::string& text) {
    const std::string schemaText =
        Slurp(buildpaths::SourceDir() + "/docs/botcheck-verdict.schema.json");
    Json schema, value;
    std::string error;
    if (!JsonReader(schemaText).Read(schema, error)) return {"the schema: " + error};
    if (!JsonReader(text).Read(value, error)) return {"the verdict: " + error};
    std::vector<std::string> faults;
    Check(value, schema, schema, "verdict", faults);
    return faults;
}

TEST(BotcheckJson, TheCheckerFindsWhatDoesNotFit) {
    // The checker itself: a verdict with a key missing, a wrong type and an unknown key.
    const std::vector<std::string> faults =
        SchemaFaults(R"({"result": "MAYBE", "passed": 1, "extra": []})");
    auto has = [&](const std::string& part) {
        for (const std::string& f : faults)
            if (Has(f, part)) return true;
        return false;
    };
    EXPECT_TRUE(has("\"MAYBE\" is not in the enum"));
    EXPECT_TRUE(has("verdict.passed: not of the schema's type"));
    EXPECT_TRUE(has("the required key \"budget\" is missing"));
    EXPECT_TRUE(has("the key \"extra\" is not in the schema"));
}

TEST(BotcheckJson, VerdictsFitTheirSchema) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    struct Case {
        const char* player;
        std::vector<std::string> options;
        const char* result;
        const char* firstStatus; // the status of the first message
        bool firstFailed;
        const char* lastStatus; // the status of the last message
    };
    const Case cases[] = {
        {"idlebot", {}, "PASS", "answered", false, "ended"},
        {"dicebot", {"--strict"}, "FAIL", "invalid move", true, "ended"},
        {"idlebot", {"--color-token", "2:7"}, "PASS", "answered", false, "engine fault injected"},
    };
    for (const Case& c : cases) {
        const std::string json = scratch.dir() + "/verdict.json";
        std::vector<std::string> options = {"--turns", "3", "--limit-ms", "5000", "--json", json};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const Verdict run = Botcheck(scratch, options, {Bin(c.player)});
        const std::string text = Slurp(json);
        std::filesystem::remove(json);
        ASSERT_FALSE(text.empty()) << c.player << ": no JSON written\n" << run.report;
        for (const std::string& fault : SchemaFaults(text))
            ADD_FAILURE() << c.player << ": " << fault;
        Json verdict;
        std::string error;
        ASSERT_TRUE(JsonReader(text).Read(verdict, error)) << error;
        EXPECT_EQ(verdict.Get("result")->text, c.result) << text;
        EXPECT_EQ(run.status, std::string(c.result) == "PASS" ? 0 : 1);
        const Json& turns = *verdict.Get("turns");
        ASSERT_FALSE(turns.items.empty()) << text;
        EXPECT_EQ(turns.items[0].Get("status")->text, c.firstStatus) << text;
        EXPECT_EQ(turns.items[0].Get("failed")->boolean, c.firstFailed) << text;
        EXPECT_EQ(turns.items.back().Get("status")->text, c.lastStatus) << text;
    }
}

// ---- Record and replay ----

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(BotcheckRecord, OneFilePerTurnAndAnIndexThatReplaysTheSame) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string record = scratch.dir() + "/record";
    const Verdict run = Botcheck(
        scratch, {"--turns", "12", "--limit-ms", "5000", "--record", record}, {Bin("idlebot")});
    ASSERT_EQ(run.status, 0) << run.report << run.errors;
    // Twelve turns and the -1 message, names that sort by turn, the result last.
    const std::vector<std::string> index = Lines(Slurp(record + "/index"));
    ASSERT_EQ(index.size(), 14u) << Slurp(record + "/index");
    EXPECT_EQ(index[0].rfind("000001.turn message 1 turn 1 ms ", 0), 0u) << index[0];
    EXPECT_TRUE(Has(index[11], "000012.turn message 12 turn 12 ms ")) << index[11];
    EXPECT_TRUE(Has(index[12], "000013.turn message 13 turn -1 ms -1.000 ended")) << index[12];
    EXPECT_EQ(index[13], "result PASS");
    const std::string turn3 = Slurp(record + "/000003.turn");
    EXPECT_TRUE(Has(turn3, "\nstate ")) << turn3.substr(0, 200);
    EXPECT_TRUE(Has(turn3, "\nreceived 25\n0.00 0.00 0.00 0.00 0.00\n\n"))
        << turn3.substr(turn3.size() - 80);

    // The same player answers every message as before.
    const Verdict replay = Botcheck(scratch, {"--replay", record}, {Bin("idlebot")});
    EXPECT_EQ(replay.status, 0) << replay.report << replay.errors;
    EXPECT_TRUE(Has(replay.report, "turn 12: same (")) << replay.report;
    EXPECT_TRUE(Has(replay.report, "replay: 12 turns judged, 0 differ; player: exit status 0"))
        << replay.report;
    EXPECT_FALSE(Has(replay.report, "DIFFERS")) << replay.report;

    // --from: the earlier messages are sent and answered, not judged.
    const Verdict from = Botcheck(scratch, {"--replay", record, "--from", "10"}, {Bin("idlebot")});
    EXPECT_EQ(from.status, 0) << from.report;
    EXPECT_TRUE(Has(from.report, "turn 9: not judged (before --from 10)")) << from.report;
    EXPECT_TRUE(Has(from.report, "turn 10: same (")) << from.report;
    EXPECT_TRUE(Has(from.report, "replay: 3 turns judged, 0 differ")) << from.report;

    // Another player's answers differ, turn by turn.
    const Verdict other = Botcheck(scratch, {"--replay", record}, {Bin("dicebot")});
    EXPECT_EQ(other.status, 1) << other.report;
    EXPECT_TRUE(
        Has(other.report, "turn 1: DIFFERS: recorded \"0.00 0.00 0.00 0.00 0.00\\n\", now \""))
        << other.report;
}

// The bytes a turn file holds after its "received N" line.
std::string RecordedAnswer(const std::string& turnFile) {
    const std::string text = Slurp(turnFile);
    const size_t at = text.rfind("\nreceived ");
    if (at == std::string::npos) return "<no received line>";
    const size_t start = text.find('\n', at + 1);
    const size_t count = std::stoul(text.substr(at + 10, start - at - 10));
    return text.substr(start + 1, count);
}

// An answer as the replay shows it: line feeds as \n.
std::string AsShown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Dicebot seeds its table from the clock, so a second run answers differently: the replay
// names the turns whose answers differ, each with the answer on record. Two clock seeds
// give the same 300 answers with a chance far below one in a million (the periods and signs
// of every redraw would have to agree), so at least one turn must differ.
TEST(BotcheckRecord, AClockSeededDicebotReplaysWithTheTurnsThatDiffer) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string record = scratch.dir() + "/record";
    constexpr int Turns = 300;
    const Verdict run = Botcheck(
        scratch, {"--turns", std::to_string(Turns), "--limit-ms", "5000", "--record", record},
        {Bin("dicebot")});
    ASSERT_EQ(run.status, 0) << run.report << run.errors;

    const Verdict replay = Botcheck(scratch, {"--replay", record}, {Bin("dicebot")});
    int differ = 0, same = 0;
    for (const std::string& line : Lines(replay.report)) {
        // "turn N: same" or "turn N: DIFFERS: ...".
        if (line.rfind("turn ", 0) != 0) continue;
        int turn = 0;
        const char* const end = line.data() + line.size();
        const auto [after, failed] = std::from_chars(line.data() + 5, end, turn);
        if (failed != std::errc{} || std::string_view(after, end).rfind(": ", 0) != 0) continue;
        const size_t from = static_cast<size_t>(after - line.data()) + 2;
        const std::string rest = line.substr(from, line.find(' ', from) - from);
        const std::string recorded = AsShown(RecordedAnswer(record + "/" + [&] {
            char name[32];
            std::snprintf(name, sizeof name, "%06d.turn", turn);
            return std::string(name);
        }()));
        if (rest == "same") {
            ++same;
            continue;
        }
        ASSERT_EQ(rest, "DIFFERS:") << line;
        ++differ;
        // The line shows the answer on record, then a new one that is not the same.
        const std::string head =
            "turn " + std::to_string(turn) + ": DIFFERS: recorded \"" + recorded + "\", now \"";
        ASSERT_EQ(line.rfind(head, 0), 0u) << line << "\nrecorded: " << recorded;
        const std::string now = line.substr(head.size(), line.size() - head.size() - 1);
        EXPECT_NE(now, recorded) << line;
        EXPECT_EQ(line.back(), '"') << line;
    }
    EXPECT_EQ(same + differ, Turns) << replay.report;
    EXPECT_GT(differ, 0) << replay.report;
    EXPECT_TRUE(Has(replay.report, "replay: " + std::to_string(Turns) + " turns judged, " +
                                       std::to_string(differ) + " differ; player: exit status 0"))
        << replay.report;
    EXPECT_TRUE(Has(replay.report, "result: DIFFERENT\n")) << replay.report;
    EXPECT_EQ(replay.status, 1) << replay.report;
}

TEST(BotcheckRecord, AFailingRunIsRecordedUpToItsFailingTurn) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string record = scratch.dir() + "/record";
    const Verdict run =
        Botcheck(scratch, {"--turns", "5", "--limit-ms", "5000", "--strict", "--record", record},
                 {Bin("dicebot")});
    ASSERT_EQ(run.status, 1) << run.report;
    const std::string index = Slurp(record + "/index");
    EXPECT_TRUE(Has(index, "000001.turn message 1 turn 1 ms ")) << index;
    EXPECT_TRUE(Has(index, " invalid move FAILED: \" ")) << index;
    EXPECT_TRUE(Has(index, "the strict form pads no number with blanks")) << index;
    EXPECT_TRUE(Has(index, "result FAIL\n")) << index;
    EXPECT_TRUE(std::filesystem::exists(record + "/000001.turn"));

    // A folder that holds a record is not written over, and no player starts.
    const Verdict again = Botcheck(scratch, {"--record", record}, {Bin("idlebot")});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(Has(again.errors, "already holds a record")) << again.errors;
    EXPECT_EQ(again.report, "");
    EXPECT_EQ(Slurp(record + "/index"), index);
}

// A replay's verdict follows from the lines it lists: a player that ends where the record
// went on differs there and the cause is named; one that ends where its record ended is the
// same; a -1 message taken otherwise than on record is a named cause.
TEST(BotcheckReplay, TheVerdictFollowsFromWhatIsListed) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string pid = scratch.dir() + "/pid";
    const auto hostile = [&](const char* mode) {
        return std::vector<std::string>{buildpaths::HostilePlayer(), mode, pid};
    };
    const std::string five = scratch.dir() + "/five", three = scratch.dir() + "/three";
    ASSERT_EQ(Botcheck(scratch, {"--turns", "5", "--limit-ms", "5000", "--record", five},
                       hostile("split"))
                  .status,
              0);
    ASSERT_EQ(Botcheck(scratch, {"--turns", "5", "--limit-ms", "5000", "--record", three},
                       hostile("end-at-3"))
                  .status,
              1);
    struct Case {
        std::string record;
        const char* mode;
        int status;
        std::vector<std::string> lines; // each must be in the report
    };
    const Case cases[] = {
        {five,
         "end-at-3",
         1,
         {"turn 2: same (", "turn 3: DIFFERS: recorded \"0.00 0.00 0.00 0.00 0.00\\n\", now \"\"",
          "replay: 3 turns judged, 1 differ; player: exit status 0\n",
          "cause: the player ended at turn 3 where the record went on to turn 4\n",
          "result: DIFFERENT\n"}},
        {three,
         "end-at-3",
         0,
         {"turn 3: same (no answer, as on record)\n",
          "replay: 3 turns judged, 0 differ; player: exit status 0\n", "result: SAME\n"}},
        {three,
         "split",
         1,
         {"turn 3: DIFFERS: recorded \"\", now \"0.00 0.00 0.00 0.00 0.00\\n\"",
          "replay: 3 turns judged, 1 differ", "result: DIFFERENT\n"}},
        {five,
         "bad-end",
         1,
         {"replay: 5 turns judged, 0 differ; player: exit status 5\n",
          "cause: the -1 message: on record \"ended\", now \"bad exit status\"\n",
          "result: DIFFERENT\n"}},
    };
    for (const Case& c : cases) {
        const Verdict run = Botcheck(scratch, {"--replay", c.record}, hostile(c.mode));
        EXPECT_EQ(run.status, c.status) << c.mode << "\n" << run.report << run.errors;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Has(run.report, line)) << c.mode << ": no \"" << line << "\" in\n"
                                               << run.report;
    }
    // A turn beyond the record is refused before the player starts.
    const Verdict beyond = Botcheck(scratch, {"--replay", five, "--from", "37"}, hostile("split"));
    EXPECT_EQ(beyond.status, 2) << beyond.report;
    EXPECT_EQ(beyond.errors, "botcheck: --from 37: turn 37 is beyond the record in " + five +
                                 ", whose last turn is 5\n");
    EXPECT_EQ(beyond.report, "");
}

TEST(BotcheckReplay, WrapStartsThePlayerUnderTheGivenCommand) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string record = scratch.dir() + "/record";
    ASSERT_EQ(Botcheck(scratch, {"--turns", "3", "--limit-ms", "5000", "--record", record},
                       {Bin("idlebot")})
                  .status,
              0);
    // The wrapper logs its arguments, one a line, then runs them.
    const std::string wrapper = scratch.dir() + "/wrapper.sh", log = scratch.dir() + "/args";
    {
        std::ofstream script(wrapper);
        script << "#!/bin/sh\nlog=\"$1\"\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\" "
                  ">>\"$log\"; "
                  "done\nexec \"$@\"\n";
    }
    ASSERT_EQ(chmod(wrapper.c_str(), 0700), 0);
    const Verdict replay =
        Botcheck(scratch, {"--replay", record, "--wrap", "'" + wrapper + "' \"" + log + "\""},
                 {Bin("idlebot"), "-x y"});
    std::filesystem::remove(wrapper);
    // The player refuses the extra item, but only after the wrapper has run it.
    const std::vector<std::string> args = Lines(Slurp(log));
    std::filesystem::remove(log);
    const std::vector<std::string> expected = {Bin("idlebot"), "-x y", "-cp",
                                               "cmd",          "-sp",  "state"};
    EXPECT_EQ(args, expected) << replay.report << replay.errors;

    // A plain wrapped replay gives the recorded answers.
    const Verdict plain =
        Botcheck(scratch, {"--replay", record, "--wrap", "env"}, {Bin("idlebot")});
    EXPECT_EQ(plain.status, 0) << plain.report << plain.errors;
    EXPECT_TRUE(Has(plain.report, "replay: 3 turns judged, 0 differ")) << plain.report;
}

} // namespace

namespace {

// ---- Hostile players: botcheck names the exact status and turn, ends within its limits
// and leaves no player running ----

struct Hostile {
    const char* mode;
    int status;          // botcheck's exit status
    const char* failure; // the status of the first failed message; empty: none failed
    int message;         // that message (0: the start)
    const char* detail;  // part of its cause
};

void PrintTo(const Hostile& h, std::ostream* out) {
    *out << h.mode;
}

class BotcheckHostile : public testing::TestWithParam<Hostile> {};

TEST_P(BotcheckHostile, StatusTurnAndBoundedEnd) {
    const Hostile& h = GetParam();
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string json = scratch.dir() + "/verdict.json", pidFile = scratch.dir() + "/pid";
    // Limits: start 1 s, answer 1 s, grace 3 s, exit 1 s. The answer limit leaves room for
    // a loaded machine (the flood writes 2 MB first); the late player misses it by 400 ms.
    const Verdict run = Botcheck(scratch,
                                 {"--turns", "3", "--limit-ms", "1000", "--grace-ms", "3000",
                                  "--start-ms", "1000", "--exit-ms", "1000", "--json", json},
                                 {buildpaths::HostilePlayer(), h.mode, pidFile});
    EXPECT_EQ(run.status, h.status) << run.report << run.errors.substr(0, 2000);
    // The start, one grace and one exit wait at most, and a margin for a loaded machine.
    EXPECT_LT(run.seconds, 6.0) << run.report;
    // The player is gone: ended, or killed and collected by botcheck.
    const auto pid = static_cast<int>(std::strtol(Slurp(pidFile).c_str(), nullptr, 10));
    ASSERT_GT(pid, 0) << "the player wrote no process id";
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)))
        << "the player still runs";

    Json verdict;
    std::string error;
    ASSERT_TRUE(JsonReader(Slurp(json)).Read(verdict, error)) << error << "\n" << run.report;
    const Json* failed = nullptr;
    for (const Json& turn : verdict.Get("turns")->items) {
        if (turn.Get("failed")->boolean) {
            failed = &turn;
            break;
        }
    }
    if (*h.failure == '\0') {
        EXPECT_EQ(failed, nullptr) << run.report;
        return;
    }
    ASSERT_NE(failed, nullptr) << run.report;
    EXPECT_EQ(failed->Get("status")->text, h.failure) << run.report;
    EXPECT_EQ(failed->Get("message")->number, h.message) << run.report;
    EXPECT_TRUE(Has(failed->Get("detail")->text, h.detail)) << failed->Get("detail")->text;
}

INSTANTIATE_TEST_SUITE_P(
    Players, BotcheckHostile,
    testing::Values(
        Hostile{"never-open", 1, "did not connect", 0,
                "player did not open its state pipe within 1000 ms"},
        Hostile{"late", 1, "timed out", 2, "(answer after 1"},
        Hostile{"garbage", 1, "invalid move", 1,
                "\"hello?world\": character 1 ('h'): number 1 starts with a minus sign or a digit"},
        Hostile{"split", 0, "", 0, ""},
        Hostile{"twice", 1, "answered twice", 2, "more than one line answered"},
        Hostile{"wrong-turn", 1, "invalid move", 2,
                "\"1 0.00 0.00 0.00 0.00 0.00\": character 2 (blank)"},
        Hostile{"close-live", 1, "closed its pipes", 2, "still runs"},
        Hostile{"crash", 1, "player ended early", 2, "killed by signal 6, before answering"},
        Hostile{"flood", 1, "player ended early", 2, "exit status 3, before answering"},
        Hostile{"requester", 0, "", 0, ""},
        Hostile{"hang-end", 1, "hung", 4, "after the -1 message; killed"}));

// The player's standard output is collected and shown apart, marked, after its moves and
// before the report, also when botcheck's own output goes to a file.
TEST(BotcheckHostileOutput, ThePlayersStandardOutputIsShownApart) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string out = scratch.dir() + "/report.txt";
    platform::SpawnOptions options;
    options.out = platform::Stream::File(out);
    const platform::RunOutput run =
        testrun::RunProgram({Bin("botcheck"), "--turns", "3", "--limit-ms", "5000", "--dump-moves",
                             "--", buildpaths::HostilePlayer(), "chatty", scratch.dir() + "/pid"},
                            options);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.ended->code, 0) << Slurp(out) << run.err;
    const std::vector<std::string> expected = {
        "move 1: 0.00 0.00 0.00 0.00 0.00",
        "move 2: 0.00 0.00 0.00 0.00 0.00",
        "move 3: 0.00 0.00 0.00 0.00 0.00",
        "player's standard output:",
        "  | chatty thinks about turn 1",
        "  | chatty thinks about turn 2",
        "  | chatty thinks about turn 3",
        "  | chatty thinks about turn -1",
        "turns: 3",
    };
    const std::vector<std::string> lines = Lines(Slurp(out));
    ASSERT_GE(lines.size(), expected.size()) << Slurp(out);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), expected) << Slurp(out);
    EXPECT_EQ(lines.back(), "result: PASS");
}

// The last error lines come from the end of a flood, with every failure.
TEST(BotcheckHostileErrors, LastErrorLinesAreTheEndOfAFlood) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const Verdict run = Botcheck(scratch, {"--turns", "3", "--limit-ms", "5000"},
                                 {buildpaths::HostilePlayer(), "flood", scratch.dir() + "/pid"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.report, "player's last error lines:\n  | flood 9996 ")) << run.report;
    EXPECT_TRUE(Has(run.report, "  | flood: the last line\nresult: FAIL\n")) << run.report;
    // The forwarded error output keeps its end only.
    EXPECT_LT(run.errors.size(), 70000u);
    EXPECT_TRUE(Has(run.errors, "flood: the last line\n"));
}

// ---- The player's drawings (--debug-out) ----

// Every record lands in the file under the snapshot whose message the player answered,
// whatever turn that message carried; a record may come in two pieces over two turns, and
// one written later for an earlier turn joins that turn's snapshot after the others.
TEST(BotcheckDrawings, TheFileHoldsEachRecordUnderItsSnapshot) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string trace = buildpaths::SourceDir() + "/tests/tools/data/tiny.trace";
    const std::string out = scratch.dir() + "/drawings.txt", pid = scratch.dir() + "/pid";
    const Verdict run = Botcheck(scratch,
                                 {"--trace", trace, "--turns", "4", "--limit-ms", "5000",
                                  "--turn-line", "2:17", "--debug-out", out},
                                 {buildpaths::HostilePlayer(), "drawings", pid});
    EXPECT_EQ(run.status, 0) << run.report << run.errors;
    EXPECT_EQ(Slurp(out),
              "# Drawing records of the player " + buildpaths::HostilePlayer() + " drawings " +
                  pid +
                  ", collected by botcheck --debug-out.\n"
                  "# Match: the snapshots of the trace " +
                  trace +
                  ".\n"
                  "# The first field is the number of the trace's snapshot (from 1, as "
                  "vantorscope -Frame N counts)\n"
                  "# whose state message the player answered when it wrote the record; records "
                  "are in that order.\n"
                  "# 6 records; 0 problems and 0 turns over the 4096-byte budget are in "
                  "botcheck's report.\n"
                  "1 log answering 1\n"
                  "1 cross aim blue 5.00 5.00 1.00\n"
                  "1 text notes white 0.00 0.00 late for turn 1\n"
                  "2 log answering 17\n"
                  "3 log answering 3\n"
                  "4 log answering 4\n");
    EXPECT_TRUE(Has(run.report, "drawings: 6 records from 6 lines, in " + out + "\n"))
        << run.report;
    EXPECT_FALSE(Has(run.report, "drawing problems")) << run.report;
}

// Records that do not read, a turn that was not sent, a turn over the budget and a last
// line without its line feed are warnings named with their line and turn, in the report
// and in the JSON verdict; the verdict stays the moves'.
TEST(BotcheckDrawings, ProblemsAreWarningsNamedWithTurnAndLine) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string out = scratch.dir() + "/drawings.txt", json = scratch.dir() + "/v.json";
    const Verdict run =
        Botcheck(scratch,
                 {"--turns", "3", "--limit-ms", "5000", "--debug-out", out, "--debug-budget", "64",
                  "--json", json},
                 {buildpaths::HostilePlayer(), "bad-drawings", scratch.dir() + "/pid"});
    EXPECT_EQ(run.status, 0) << run.report << run.errors;
    const std::string section =
        "drawings: 3 records from 9 lines, in " + out +
        "\n"
        "drawing problems (warnings): 5\n"
        "  line 1 (turn 1): unknown colour \"pink\"\n"
        "  line 3 (turn 99): turn 99 was not sent\n"
        "  line 7 (turn 3): unknown record \"squiggle\" (circle, line, cross, text or log)\n"
        "  line 8: the line does not start with a turn number (0 or more): \"x\"\n"
        "  line 9 (turn 3): the input ends inside this line (no line feed after it)\n"
        "drawings over the 64-byte budget of a turn (warnings): 1 turn\n"
        "  turn 2: 1 line (30 bytes) cut\n";
    EXPECT_TRUE(Has(run.report, section)) << run.report;
    EXPECT_TRUE(Has(run.report, "result: PASS\n")) << run.report;
    const std::vector<std::string> records(Lines(Slurp(out)));
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(records.end() - 3, records.end()),
              (std::vector<std::string>{"1 log ok", "2 log xxxxxxxxxxxxxxxxxxxxxxx",
                                        "2 log xxxxxxxxxxxxxxxxxxxxxxx"}));

    const std::string text = Slurp(json);
    for (const std::string& fault : SchemaFaults(text)) ADD_FAILURE() << fault;
    Json verdict;
    std::string error;
    ASSERT_TRUE(JsonReader(text).Read(verdict, error)) << error;
    const Json* drawings = verdict.Get("drawings");
    ASSERT_NE(drawings, nullptr) << text;
    EXPECT_EQ(drawings->Get("file")->text, out);
    EXPECT_EQ(drawings->Get("records")->number, 3);
    EXPECT_EQ(drawings->Get("problemCount")->number, 5);
    std::vector<std::string> problems;
    for (const Json& p : drawings->Get("problems")->items) {
        const Json& turn = *p.Get("turn");
        problems.push_back(std::to_string(static_cast<int>(p.Get("line")->number)) + " " +
                           (turn.type == Json::Type::Null
                                ? std::string("-")
                                : std::to_string(static_cast<int>(turn.number))));
    }
    EXPECT_EQ(problems, (std::vector<std::string>{"1 1", "3 99", "7 3", "8 -", "9 3"}));
    const Json& overflows = *drawings->Get("overflows");
    ASSERT_EQ(overflows.items.size(), 1u);
    EXPECT_EQ(overflows.items[0].Get("turn")->number, 2);
    EXPECT_EQ(overflows.items[0].Get("lines")->number, 1);
    EXPECT_EQ(overflows.items[0].Get("bytes")->number, 30);
}

// Without --debug-out botcheck leaves the player's environment, its report and its verdict
// as they were: the player finds no VANTOR_DEBUG_FILE and nothing is written.
TEST(BotcheckDrawings, WithoutDebugOutNothingIsSetOrWritten) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    unsetenv("VANTOR_DEBUG_FILE");
    const std::string json = scratch.dir() + "/v.json", pid = scratch.dir() + "/pid";
    const Verdict run = Botcheck(scratch, {"--turns", "3", "--limit-ms", "5000", "--json", json},
                                 {buildpaths::HostilePlayer(), "drawings", pid});
    EXPECT_EQ(run.status, 0) << run.report << run.errors;
    EXPECT_TRUE(Has(run.errors, "hostile_player: VANTOR_DEBUG_FILE is not set\n")) << run.errors;
    EXPECT_FALSE(Has(run.report, "drawing")) << run.report;
    EXPECT_FALSE(Has(Slurp(json), "drawings"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.dir()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"pid", "v.json"}));
}

} // namespace

namespace {

// The bytes of the regular files under `dir`.
uintmax_t BytesUnder(const std::string& dir) {
    uintmax_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) total += it->file_size(sizeError);
    }
    return total;
}

// While a player floods its error output, botcheck keeps only its end: nothing of it on
// disk while the player runs (the flood is over 2 MB), and the end is what it shows.
TEST(BotcheckHostileErrors, AFloodIsNotKeptOnDisk) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string tmp = scratch.dir() + "/tmp", pidFile = scratch.dir() + "/pid";
    ASSERT_TRUE(std::filesystem::create_directory(tmp));
    // botcheck runs beside the test, its folders in `tmp`.
    platform::SpawnOptions options;
    options.argv = {
        Bin("botcheck"), "--turns", "3", "--limit-ms", "20000", "--", buildpaths::HostilePlayer(),
        "flood-hold",    pidFile};
    options.Set("TMPDIR", tmp);
    options.in = platform::Stream::Null();
    options.out = platform::Stream::File(scratch.dir() + "/out");
    options.err = platform::Stream::File(scratch.dir() + "/err");
    platform::Subprocess botcheck;
    const platform::OsResult started = botcheck.Start(options);
    ASSERT_TRUE(started.ok()) << started.Text();

    // The player says when its flood is written, and waits until the disk is measured.
    bool flooded = false;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !flooded && !botcheck.Poll() && std::chrono::steady_clock::now() < deadline;) {
        flooded = std::filesystem::exists(pidFile + ".flooded");
        if (!flooded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const uintmax_t onDisk = BytesUnder(tmp);
    { std::ofstream(pidFile + ".measured") << "\n"; }
    const std::optional<platform::ExitStatus> ended = botcheck.WaitFor(std::chrono::seconds(30));
    ASSERT_TRUE(ended) << "botcheck did not end";
    ASSERT_TRUE(flooded) << Slurp(scratch.dir() + "/out")
                         << Slurp(scratch.dir() + "/err").substr(0, 2000);
    EXPECT_LE(onDisk, uintmax_t{64} * 1024) << "bytes kept on disk during the flood";

    EXPECT_EQ(ended->Number(), 0) << Slurp(scratch.dir() + "/out");
    const std::string errors = Slurp(scratch.dir() + "/err");
    EXPECT_LT(errors.size(), 70000u);
    EXPECT_EQ(errors.rfind("botcheck: the first ", 0), 0u) << errors.substr(0, 200);
    EXPECT_TRUE(Has(errors, " bytes of the player's error output are not shown\n"));
    EXPECT_TRUE(Has(errors, "\nflood 9999 ")) << errors.substr(errors.size() - 400);
    EXPECT_EQ(errors.substr(errors.size() - 21), "flood: the last line\n");
}

} // namespace
