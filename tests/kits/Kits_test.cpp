// The starter kits: each keeps the engine contract under botcheck (built-in match and a
// recorded trace, pipe names with and without the PIPE: prefix) and writes drawing records
// that read; the kits' readers give the player library's records, field by field, for the
// same messages, and stop with the player library's message on the same faults.

#include "model/BotDrawing.h"
#include "platform/PipeService.h"
#include "player/PipeIO.h"
#include "player/PlayerLib.h"
#include "support/Assertions.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace Service = platform::PipeService;

struct Kit {
    std::string name;
    std::vector<std::string> command; // the player's command without pipe names
    bool dumps;                       // has the --dump mode that prints its records
};

// Shown in the names of failing tests instead of the object's bytes.
void PrintTo(const Kit& kit, std::ostream* out) {
    *out << kit.name;
}

std::vector<Kit> Kits() {
    const std::string kits = buildpaths::SourceDir() + "/kits";
    return {{"python", {VANTOR_PYTHON3, kits + "/python/bot.py"}, true},
            {"js", {VANTOR_NODE, kits + "/js/bot.js"}, true},
            {"c", {VANTOR_KIT_C}, true},
            {"cpp", {VANTOR_KIT_CPP}, false}};
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CheckInterpreters() {
    ASSERT_FALSE(std::string(VANTOR_PYTHON3).find("NOTFOUND") != std::string::npos)
        << "python3 is missing (scripts/setup.sh installs it)";
    ASSERT_FALSE(std::string(VANTOR_NODE).find("NOTFOUND") != std::string::npos)
        << "node is missing (scripts/setup.sh installs nodejs)";
}

// ---- botcheck on every kit ----

struct MatchCase {
    const char* source; // "" for the built-in match, else a trace under the source folder
    bool prefix;        // names given as PIPE:NAME
    bool drawings;      // VANTOR_DEBUG_FILE set
    const char* fault;  // botcheck's options for an engine fault the bot must survive
};

void PrintTo(const MatchCase& match, std::ostream* out) {
    *out << (*match.source != '\0' ? match.source : "built-in match")
         << (match.prefix ? ", PIPE: names" : "") << (match.drawings ? ", drawings" : "") << " "
         << match.fault;
}

class KitMatch : public testing::TestWithParam<std::tuple<Kit, MatchCase>> {};

TEST_P(KitMatch, PassesBotcheck) {
    ASSERT_NO_FATAL_FAILURE(CheckInterpreters());
    const auto& [kit, match] = GetParam();
    TempDir scratch("kitmatch");
    constexpr int Turns = 20;
    // The limit is raised: what is checked here is the contract, not the kit's speed on a
    // busy machine.
    std::vector<std::string> argv = {buildpaths::BinDir() + "/botcheck", "--turns",
                                     std::to_string(Turns), "--limit-ms", "1000"};
    if (*match.source != '\0')
        argv.insert(argv.end(), {"--trace", buildpaths::SourceDir() + "/" + match.source});
    if (match.prefix) argv.push_back("--prefix");
    for (const std::string& word : testrun::Words(match.fault)) argv.push_back(word);
    argv.push_back("--");
    argv.insert(argv.end(), kit.command.begin(), kit.command.end());
    platform::SpawnOptions options;
    const std::string drawings = scratch.File("drawings.txt");
    if (match.drawings)
        options.Set("VANTOR_DEBUG_FILE", drawings);
    else
        options.Unset("VANTOR_DEBUG_FILE");

    const platform::RunOutput run = testrun::RunProgram(argv, options);
    EXPECT_EQ(run.Status(), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("result: PASS"), std::string::npos) << run.out << run.err;

    if (!match.drawings) {
        EXPECT_FALSE(std::filesystem::exists(drawings));
        return;
    }
    // The example strategy draws its aim every turn; the records all read, one log a turn.
    BotDrawing::Reader reader;
    std::string error;
    ASSERT_TRUE(BotDrawing::ReadFile(drawings, reader, error)) << error;
    for (const BotDrawing::Problem& p : reader.Problems()) ADD_FAILURE() << Describe(p);
    EXPECT_TRUE(reader.Overflows().empty());
    std::set<int32_t> logged;
    for (const BotDrawing::Record& r : reader.Records()) {
        EXPECT_GE(r.turn, 1);
        EXPECT_LE(r.turn, Turns);
        if (r.kind == BotDrawing::Kind::Log) logged.insert(r.turn);
    }
    EXPECT_EQ(logged.size(), size_t{Turns});
    EXPECT_EQ(reader.Layers(), std::vector<std::string>{"aim"});
}

constexpr MatchCase Matches[] = {
    {"", false, true, ""},
    {"", true, false, ""},
    {"samples/demo.trace", false, false, ""},
    {"samples/demo.trace", true, true, ""},
    // A vanished or silent engine ends the bot with PipeIOTimeOut.
    {"", false, false, "--die-at 5"},
    {"", false, false, "--silent-after 5"},
};

std::string MatchName(const testing::TestParamInfo<std::tuple<Kit, MatchCase>>& info) {
    const Kit& kit = std::get<0>(info.param);
    const MatchCase& match = std::get<1>(info.param);
    std::string name = kit.name + (*match.source != '\0' ? "_trace" : "_builtin") +
                       (match.prefix ? "_prefix" : "_plain");
    for (const std::string& word : testrun::Words(match.fault)) {
        if (word.rfind("--", 0) == 0) name += "_" + word.substr(2);
    }
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kits, KitMatch,
                         testing::Combine(testing::ValuesIn(Kits()), testing::ValuesIn(Matches)),
                         MatchName);

// ---- The kits' drawing helpers ----

// Every helper call makes one record that reads, whatever it is given: a layer name with
// other characters or too long, a value that is not finite, a size below zero, control
// characters in a text, a text of blanks (no record).
TEST(KitDrawing, HelpersWriteRecordsThatRead) {
    ASSERT_NO_FATAL_FAILURE(CheckInterpreters());
    const std::string kits = buildpaths::SourceDir() + "/kits";
    const std::string calls = "d.turn = 3; d.circle('my aim!', 'green', 1, 2, -3); "
                              "d.line('" +
                              std::string(40, 'a') +
                              "', 'red', NAN, 2, 3, 4); "
                              "d.cross('x', 'blue', 1, 2, 3); "
                              "d.text('t', 'white', 1, 2, 'two\\nlines\\r'); "
                              "d.text('t', 'white', 1, 2, ' \\t '); d.log('bell\\x07'); "
                              "d.flush()";
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"python",
         {VANTOR_PYTHON3, "-c",
          "import sys; sys.path.insert(0, '" + kits +
              "/python'); import bot; "
              "d = bot.Drawing(); NAN = float('nan'); " +
              calls}},
        {"js",
         {VANTOR_NODE, "-e",
          "const bot = require('" + kits +
              "/js/bot.js'); const d = new bot.Drawing(); "
              "const NAN = NaN; " +
              calls}},
    };
    const std::vector<std::string> want = {
        "3 circle my_aim_ green 1.00 2.00 3.00",
        "3 line " + std::string(32, 'a') + " red 0.00 2.00 3.00 4.00",
        "3 cross x blue 1.00 2.00 3.00",
        "3 text t white 1.00 2.00 two lines",
        "3 log bell",
    };
    for (const auto& [name, argv] : runs) {
        TempDir scratch("kitdrawing");
        const std::string file = scratch.File("drawings.txt");
        platform::SpawnOptions options;
        options.Set("VANTOR_DEBUG_FILE", file);
        const platform::RunOutput run = testrun::RunProgram(argv, options);
        ASSERT_EQ(run.Status(), 0) << name << ": " << run.err;
        BotDrawing::Reader reader;
        std::string error;
        ASSERT_TRUE(BotDrawing::ReadFile(file, reader, error)) << name << ": " << error;
        for (const BotDrawing::Problem& p : reader.Problems())
            ADD_FAILURE() << name << ": " << Describe(p);
        std::vector<std::string> got;
        for (const BotDrawing::Record& r : reader.Records()) got.push_back(Format(r));
        EXPECT_EQ(got, want) << name;
    }
}

// ---- The kits' readers against the player library's ----

// The records of every message in `text` in the kits' common form, read by the player
// library; a message that does not read ends the text with "stop: " and its assertion.
std::string LibraryRecords(const std::string& text) {
    std::string out;
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    // A pipe holds 64 KiB; the inputs here are far smaller, so the write never blocks.
    const bool written = write(fds[1], text.data(), text.size()) == ssize_t(text.size());
    close(fds[1]);
    if (!written) return "input too large";
    PipeIO::PipeRec rec;
    rec.FH = Service::Adopt(fds[0], Service::ModeOldFile);
    rec.Timeout = 0;
    PipeIO::Pipe p = &rec;
    int32_t turn = 0;
    static PlayerLib::PlayerPucks pucks;
    static PlayerLib::PlayerBumpers bumpers;
    static PlayerLib::PlayerSleds sleds;
    const auto r = [](float v) {
        char s[64];
        std::snprintf(s, sizeof s, "%.3f", double(v) + 0.0);
        return std::string(s);
    };
    testing::internal::CaptureStderr();
    try {
        do {
            PlayerLib::InGameState(p, turn, pucks, bumpers, sleds);
            out += "turn " + std::to_string(turn) + "\n";
            for (size_t i = 0; i < pucks.size(); ++i) {
                const auto& k = pucks[i];
                out += "puck " + std::to_string(i) + " " + r(k.pos.x) + " " + r(k.pos.y) + " " +
                       r(k.vel.x) + " " + r(k.vel.y) + " " +
                       std::to_string(static_cast<int>(k.color)) + "\n";
            }
            for (size_t i = 0; i < bumpers.size(); ++i) {
                const auto& b = bumpers[i];
                out += "bumper " + std::to_string(i) + " " + r(b.pos.x) + " " + r(b.pos.y) + " " +
                       r(b.vel.x) + " " + r(b.vel.y) + "\n";
            }
            for (size_t i = 0; i < sleds.size(); ++i) {
                const auto& s = sleds[i];
                const int n = std::max(0, s.trailNumPoints);
                out += "sled " + std::to_string(i) + " " + r(s.pos.x) + " " + r(s.pos.y) + " " +
                       r(s.dir) + " " + std::to_string(n) + "\ntrail " + std::to_string(i);
                for (int k = 0; k < n; ++k) out += " " + r(s.trail[k].x) + " " + r(s.trail[k].y);
                out += "\n";
            }
        } while (turn != -1);
    } catch (const Assertions::AssertException&) {
        // The assertion's line on the error output names the message.
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t colon = err.find(": ");
        Service::Close(rec.FH);
        return out + "stop: " + err.substr(colon + 2, err.find('\n', colon) - colon - 2);
    }
    testing::internal::GetCapturedStderr();
    Service::Close(rec.FH);
    return out;
}

class KitReader : public testing::TestWithParam<Kit> {
  protected:
    void SetUp() override {
        setenv("VANTOR_ANSWERS", "", 1);
        PlayerLib::Init();
    }
    void TearDown() override { PlayerLib::Term(); }

    // The kit's records of the messages in `text`, as LibraryRecords gives them.
    std::string KitRecords(const std::string& text) {
        const std::string file = scratch_.File("messages.txt");
        std::ofstream(file, std::ios::binary) << text;
        std::vector<std::string> argv = GetParam().command;
        argv.insert(argv.end(), {"--dump", file});
        const platform::RunOutput run = testrun::RunProgram(argv);
        if (run.Status() == 0) return run.out;
        return run.out + "stop: " + run.err.substr(0, run.err.find('\n'));
    }

    TempDir scratch_{"kitreader"};
};

// The first line where two texts differ, for a short failure message.
std::string FirstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ": player library \"" + (ha ? la : "(end)") +
                   "\", kit \"" + (hb ? lb : "(end)") + "\"";
    }
}

TEST_P(KitReader, RecordsMatchThePlayerLibrary) {
    ASSERT_NO_FATAL_FAILURE(CheckInterpreters());
    const std::string text = Slurp(buildpaths::SourceDir() + "/tests/kits/data/messages.txt");
    ASSERT_FALSE(text.empty()) << "tests/kits/data/messages.txt is missing";
    const std::string want = LibraryRecords(text);
    ASSERT_EQ(want.find("stop:"), std::string::npos) << want.substr(want.rfind("stop:"));
    EXPECT_EQ(FirstDifference(want, KitRecords(text)), "");
}

TEST_P(KitReader, FaultsStopWithThePlayerLibrarysMessage) {
    ASSERT_NO_FATAL_FAILURE(CheckInterpreters());
    const std::string text = Slurp(buildpaths::SourceDir() + "/tests/kits/data/messages.txt");
    // The second message of the file starts after the first one's 124 lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), size_t{248});
    const std::vector<std::string> second(lines.begin() + 124, lines.begin() + 248);
    struct Case {
        size_t line; // index in the message
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {0, "12abc", "ReadInt?"},     {1, "111", "NumPucksSent?"},    {2, "1 2 3 4 7", "color?"},
        {3, "1 2 3 4", "color?"},     {4, "1.5x 2 3 4 0", "Vec[X]?"}, {5, "inf 2 3 4 0", "Vec[X]?"},
        {6, "1 .5 3 4 0", "Vec[Y]?"}, {114, "5", "NumBumpersSent?"},  {115, "1 2 3", "Vec[Y]?"},
        {119, "3", "NumSledsSent?"},  {120, "1 2 1e39", "ReadReal?"}, {121, "x", "ReadInt?"},
        {121, "2 1 2 3", "Vec[Y]?"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> message = second;
        message[c.line] = c.text;
        std::string bad;
        for (const std::string& line : message) bad += line + "\n";
        const std::string want = LibraryRecords(bad);
        EXPECT_EQ(want, std::string("stop: ") + c.message) << "line " << c.line;
        EXPECT_EQ(KitRecords(bad), want) << "line " << c.line << " \"" << c.text << "\"";
    }
}

std::vector<Kit> DumpingKits() {
    std::vector<Kit> kits = Kits();
    kits.erase(std::remove_if(kits.begin(), kits.end(), [](const Kit& k) { return !k.dumps; }),
               kits.end());
    return kits;
}

INSTANTIATE_TEST_SUITE_P(Kits, KitReader, testing::ValuesIn(DumpingKits()),
                         [](const auto& info) { return info.param.name; });

} // namespace
