// The real dicebot program run through botcheck, the test engine for player programs: a
// whole match with the table's properties seen in the moves, its argument checks, and an
// engine that goes silent, dies, or sends odd colour tokens.

#include "tests/dicebot/Engine.h"
#include "tests/dicebot/MoveChecks.h"
#include "tests/paths/BuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dicebot_test::Ending;
using dicebot_test::Process;

struct Outcome {
    Ending botcheck; // botcheck's own status and outputs
    std::string out; // the player's standard output
    std::string err; // the player's error output
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs botcheck with `options` against dicebot with `playerArgs`. Dicebot pads the numbers
// of its moves, which botcheck accepts when lenient. A shell between them sends the
// player's standard output to a file of its own, so that it does not mix with botcheck's
// report; botcheck watches the player's error output and passes it on to its own.
Outcome Botcheck(std::vector<std::string> options,
                 const std::vector<std::string>& playerArgs = {}) {
    static int serial = 0;
    const std::string base = dicebot_test::PipeDir() + "/player-" + std::to_string(serial++);
    options.insert(options.end(),
                   {"--lenient-moves", "--", "/bin/sh", "-c",
                    "exec \"$0\" \"$@\" >'" + base + ".out'", dicebot_test::DicebotPath()});
    options.insert(options.end(), playerArgs.begin(), playerArgs.end());
    Process botcheck;
    botcheck.Start(buildpaths::BinDir() + "/botcheck", options);
    Outcome run;
    run.botcheck = botcheck.Finish(std::chrono::seconds(60));
    run.out = Slurp(base + ".out");
    run.err = run.botcheck.err;
    return run;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The moves botcheck printed, by turn.
std::map<int, std::string> MovesOf(const std::string& out) {
    std::map<int, std::string> moves;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "move N: " and the line as received; its leading blanks belong to it.
        const size_t colon = line.find(": ");
        if (line.rfind("move ", 0) != 0 || colon == std::string::npos) continue;
        moves[std::stoi(line.substr(5, colon - 5))] = line.substr(colon + 2);
    }
    return moves;
}

// A whole match: turns 0 and 2 to 1005 (message 1 is made turn 0), then turn -7, then the
// -1 message. One run serves all the checks, since a thousand turns take a while.
TEST(Botcheck, AWholeMatchKeepsTheContractAndShowsTheTable) {
    const Outcome run = Botcheck(
        {"--turns", "1006", "--turn-line", "1:0", "--turn-line", "1006:-7", "--dump-moves"});
    EXPECT_EQ(run.botcheck.status, 0) << run.botcheck.out << run.botcheck.err;
    EXPECT_TRUE(Has(run.botcheck.out, "result: PASS")) << run.botcheck.out;
    EXPECT_TRUE(Has(run.botcheck.out, "player: exit status 0")) << run.botcheck.out;
    EXPECT_EQ(run.out, "Hello, World\n\nPIPE:STATE/8192\nPIPE:CMD\nGoodbye, World\n");
    EXPECT_EQ(run.err, "");

    std::map<int, std::string> moves = MovesOf(run.botcheck.out);
    EXPECT_EQ(moves.size(), 1006u);
    dicebot_test::CheckDrawnMoves(moves);
    for (int turn = 901; turn <= 1005; ++turn) {
        ASSERT_TRUE(moves.count(turn)) << turn;
        EXPECT_EQ(moves[turn], dicebot_test::ZeroMove) << turn;
    }
    ASSERT_TRUE(moves.count(-7));
    EXPECT_EQ(moves[-7], dicebot_test::ZeroMove);
}

TEST(Botcheck, NamesOf32CharactersAreAccepted) {
    const std::string cmd = std::string("c").append(31, 'x');
    const std::string state = std::string("s").append(31, 'y');
    const Outcome run = Botcheck({"--turns", "2", "--cmd-name", cmd, "--state-name", state});
    EXPECT_EQ(run.botcheck.status, 0) << run.botcheck.out << run.err;
    EXPECT_TRUE(Has(run.out, "PIPE:S" + std::string(31, 'Y') + "/8192\nPIPE:C")) << run.out;
}

TEST(Botcheck, NamesWithThePrefixAreAccepted) {
    const Outcome run =
        Botcheck({"--turns", "2", "--prefix", "--cmd-name", "Beta", "--state-name", "alpha"});
    EXPECT_EQ(run.botcheck.status, 0) << run.botcheck.out << run.err;
    EXPECT_EQ(run.out, "Hello, World\n\nPIPE:ALPHA/8192\nPIPE:BETA\nGoodbye, World\n");
}

struct NameCase {
    std::vector<std::string> options;
    std::vector<std::string> playerArgs;
    const char* message;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.message;
}

class BotcheckNames : public testing::TestWithParam<NameCase> {};

TEST_P(BotcheckNames, StopThePlayerWithItsMessage) {
    const Outcome run = Botcheck(GetParam().options, GetParam().playerArgs);
    EXPECT_EQ(run.botcheck.status, 1) << run.botcheck.out; // The contract was not kept.
    EXPECT_TRUE(Has(run.botcheck.out, "killed by signal 6")) << run.botcheck.out;
    EXPECT_EQ(run.out, "Hello, World\n\n");
    EXPECT_EQ(run.err.rfind(std::string(GetParam().message) + "\n", 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, BotcheckNames,
    testing::Values(
        // botcheck refuses names beyond the contract, so the player gets them directly.
        NameCase{{"--no-names", "--start-ms", "1000"},
                 {"-cp", std::string(33, 'c'), "-sp", "state"},
                 "CmdPipeName too long"},
        NameCase{{"--no-names", "--start-ms", "1000"},
                 {"-cp", "cmd", "-sp", std::string(33, 's')},
                 "StatePipeName too long"},
        NameCase{{"--no-names", "--start-ms", "1000"}, {"-cp", "cmd"}, "StatePipeName missing"}));

TEST(Botcheck, ASilentEngineEndsThePlayerWithReadTimeout) {
    const Outcome run = Botcheck({"--turns", "5", "--silent-after", "2"});
    EXPECT_TRUE(Has(run.botcheck.out, "moves: 2\n")) << run.botcheck.out;
    EXPECT_TRUE(Has(run.botcheck.out, "killed by signal 6")) << run.botcheck.out;
    EXPECT_EQ(run.err.rfind("PipeIO:read timeout\n", 0), 0u) << run.err;
    EXPECT_FALSE(Has(run.out, "Goodbye")) << run.out;
}

TEST(Botcheck, AnEngineThatDiesMidMessageEndsThePlayerWithReadTimeout) {
    const Outcome run = Botcheck({"--turns", "5", "--die-at", "3"});
    EXPECT_TRUE(Has(run.botcheck.out, "moves: 2\n")) << run.botcheck.out;
    EXPECT_TRUE(Has(run.botcheck.out, "killed by signal 6")) << run.botcheck.out;
    EXPECT_EQ(run.err.rfind("PipeIO:read timeout\n", 0), 0u) << run.err;
}

TEST(Botcheck, AColourToken12IsLeftAsItWas) {
    const Outcome run = Botcheck({"--turns", "4", "--color-token", "2:12", "--dump-moves"});
    EXPECT_EQ(run.botcheck.status, 0) << run.botcheck.out << run.err;
    EXPECT_EQ(MovesOf(run.botcheck.out).size(), 4u) << run.botcheck.out;
    EXPECT_EQ(run.err, "");
}

TEST(Botcheck, AColourToken7Fails) {
    const Outcome run = Botcheck({"--turns", "4", "--color-token", "2:7", "--dump-moves"});
    // The player stops as it must: botcheck does not blame it for the fault it injected.
    EXPECT_EQ(run.botcheck.status, 0) << run.botcheck.out;
    EXPECT_TRUE(Has(run.botcheck.out, "expected: stop with \"color?\"\n")) << run.botcheck.out;
    EXPECT_TRUE(Has(run.botcheck.out, "-> as expected\n")) << run.botcheck.out;
    EXPECT_EQ(MovesOf(run.botcheck.out).size(), 1u) << run.botcheck.out;
    EXPECT_TRUE(Has(run.botcheck.out, "killed by signal 6")) << run.botcheck.out;
    EXPECT_EQ(run.err.rfind("color?\n", 0), 0u) << run.err;
}

} // namespace
