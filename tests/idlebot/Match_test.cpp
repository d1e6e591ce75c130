// Idlebot as the engine meets it: the real program, started by botcheck.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1; // botcheck's exit status
    std::string out; // its report
    std::string err; // its error output and the player's
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs botcheck with `options` against Idlebot (with `playerArgs` after it).
Outcome Match(const std::string& options, const std::string& playerArgs = "") {
    // Requesters answer at once; nobody sits at a display during the tests.
    setenv("VANTOR_ANSWERS", "", 1);
    const std::string bin = VANTOR_BIN_DIR;
    const std::string base =
        std::filesystem::temp_directory_path() / ("idlebot-match-" + std::to_string(getpid()));
    // The answer limit is botcheck's business in real use; here a loaded machine must not
    // turn a slow answer into a failed test.
    const std::string command = bin + "/botcheck --limit-ms 5000 " + options + " -- " + bin +
                                "/idlebot " + playerArgs + " >" + base + ".out 2>" + base + ".err";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = Slurp(base + ".out");
    o.err = Slurp(base + ".err");
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
    return o;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(IdlebotMatch, ThreeTurnsThenTheEnd) {
    const Outcome o = Match("--turns 3 --dump-moves");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    for (int turn = 1; turn <= 3; ++turn)
        EXPECT_TRUE(Has(o.out, "move " + std::to_string(turn) + ": 0.00 0.00 0.00 0.00 0.00\n"))
            << o.out;
    EXPECT_FALSE(Has(o.out, "move 4")) << o.out;
    EXPECT_TRUE(Has(o.out, "turns: 3\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "moves: 3\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "player: exit status 0\n")) << o.out;
    EXPECT_FALSE(Has(o.out, "violation")) << o.out;
    EXPECT_EQ(o.err, ""); // Idlebot writes nothing of its own.
}

TEST(IdlebotMatch, NamesWithThePrefixInAnyCase) {
    // Idlebot opens PIPE:ALPHA/8192 and PIPE:BETA, the FIFOs botcheck waits on.
    const Outcome o = Match("--turns 2 --state-name pipe:alpha --cmd-name Beta");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 2\n")) << o.out;
}

TEST(IdlebotMatch, FirstMessageEndingTheMatchGetsNoAnswer) {
    const Outcome o = Match("--turns 0");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 0\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "messages: 1\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "player: exit status 0\n")) << o.out;
}

TEST(IdlebotMatch, RecordedMatchFromATraceFile) {
    const Outcome o =
        Match("--turns 30 --trace " + std::string(VANTOR_SOURCE_DIR) + "/samples/demo.trace");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "result: PASS")) << o.out;
}

TEST(IdlebotMatch, WithoutArgumentsTheEmptyStateNameCannotBeOpened) {
    const Outcome o = Match("--no-names");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Has(o.err, "OpenPipe for read FAIL")) << o.err;
    EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << o.out;
}

TEST(IdlebotMatch, ValueWithoutKeywordDoesNotFitTheTemplate) {
    const Outcome o = Match("--no-names", "stray");
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Has(o.err, "Bad CLI Params")) << o.err;
    EXPECT_FALSE(Has(o.err, "OpenPipe")) << o.err;
    EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << o.out;
}

TEST(IdlebotMatch, SilentEngineEndsThePlayerThroughItsTimeOut) {
    const Outcome o = Match("--turns 5 --silent-after 2");
    EXPECT_EQ(o.status, 0) << o.out << o.err; // The player did what it should.
    EXPECT_TRUE(Has(o.out, "moves: 2\n")) << o.out;
    EXPECT_TRUE(Has(o.err, "PipeIOTimeOut")) << o.err;
    EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << o.out;
}

TEST(IdlebotMatch, EngineDyingMidMessageEndsThePlayerThroughItsTimeOut) {
    const Outcome o = Match("--turns 5 --die-at 2");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 1\n")) << o.out;
    EXPECT_TRUE(Has(o.err, "PipeIOTimeOut")) << o.err;
    EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << o.out;
}

TEST(IdlebotMatch, MalformedStateEndsInItsAssertion) {
    const Outcome o = Match("--turns 5 --color-token 2:7");
    // The player stops as it must: botcheck does not blame it for the fault it injected.
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.err, "color?")) << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 1\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "expected: stop with \"color?\"\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "seen: ended with exit status 1")) << o.out;
    EXPECT_FALSE(Has(o.out, "violation")) << o.out;
}

TEST(IdlebotMatch, ExtraTokensOnTheTurnLineAreIgnored) {
    const Outcome o = Match("--turns 2 --dump-moves --turn-line 1:17\\ 5\\ 6");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "move 17: 0.00 0.00 0.00 0.00 0.00\n")) << o.out;
}

TEST(IdlebotMatch, ChosenMinusOneEndsTheMatchEarly) {
    const Outcome o = Match("--turns 5 --turn-line 3:-1");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 2\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "player: exit status 0\n")) << o.out;
}

TEST(IdlebotProgram, CarriesItsVersionText) {
    const std::string binary = Slurp(std::string(VANTOR_BIN_DIR) + "/idlebot");
    EXPECT_TRUE(Has(binary, std::string("$VER: Idlebot 0.0 (17.1.2011)") + '\0'));
}

} // namespace
