// Idlebot as the engine meets it: the real program, started by botcheck.

#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string Bin = buildpaths::BinDir();

struct Outcome {
    int status = -1; // the exit status
    std::string out; // the report
    std::string err; // the error output (botcheck's passes the player's on)
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program to its end with requesters answered at once: nobody sits at a display
// during the tests.
Outcome RunUnattended(const std::vector<std::string>& argv) {
    platform::SpawnOptions options;
    options.Unset("DISPLAY").Unset("WAYLAND_DISPLAY").Set("VANTOR_ANSWERS", "");
    const platform::RunOutput run = testrun::RunProgram(argv, options);
    return {run.Status(), run.out, run.err};
}

// Runs botcheck with `options` against Idlebot (with `playerArgs` after it).
Outcome Match(const std::vector<std::string>& options,
              const std::vector<std::string>& playerArgs = {}) {
    // The answer limit is botcheck's business in real use; here a loaded machine must not
    // turn a slow answer into a failed test.
    std::vector<std::string> argv = {Bin + "/botcheck", "--limit-ms", "5000"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"--", Bin + "/idlebot"});
    argv.insert(argv.end(), playerArgs.begin(), playerArgs.end());
    return RunUnattended(argv);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(IdlebotMatch, ThreeTurnsThenTheEnd) {
    const Outcome o = Match({"--turns", "3", "--dump-moves"});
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
    const Outcome o = Match({"--turns", "2", "--state-name", "pipe:alpha", "--cmd-name", "Beta"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 2\n")) << o.out;
}

TEST(IdlebotMatch, FirstMessageEndingTheMatchGetsNoAnswer) {
    const Outcome o = Match({"--turns", "0"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 0\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "messages: 1\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "player: exit status 0\n")) << o.out;
}

TEST(IdlebotMatch, RecordedMatchFromATraceFile) {
    const Outcome o =
        Match({"--turns", "30", "--trace", buildpaths::SourceDir() + "/samples/demo.trace"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "result: PASS")) << o.out;
}

TEST(IdlebotMatch, WithoutArgumentsTheEmptyStateNameCannotBeOpened) {
    const Outcome o = Match({"--no-names"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Has(o.err, "OpenPipe for read FAIL")) << o.err;
    EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << o.out;
}

TEST(IdlebotMatch, ValueWithoutKeywordDoesNotFitTheTemplate) {
    const Outcome o = Match({"--no-names"}, {"stray"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Has(o.err, "Bad CLI Params")) << o.err;
    EXPECT_FALSE(Has(o.err, "OpenPipe")) << o.err;
    EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << o.out;
}

// An engine that goes silent after two messages, or dies in the middle of the second: the
// player gives up through its time-out, which botcheck does not blame it for.
TEST(IdlebotMatch, AnEngineThatGoesQuietEndsThePlayerThroughItsTimeOut) {
    struct Case {
        std::vector<std::string> fault;
        const char* moves;
    };
    const Case cases[] = {{{"--silent-after", "2"}, "moves: 2\n"},
                          {{"--die-at", "2"}, "moves: 1\n"}};
    for (const Case& c : cases) {
        std::vector<std::string> options = {"--turns", "5"};
        options.insert(options.end(), c.fault.begin(), c.fault.end());
        const Outcome o = Match(options);
        EXPECT_EQ(o.status, 0) << c.fault[0] << o.out << o.err;
        EXPECT_TRUE(Has(o.out, c.moves)) << c.fault[0] << o.out;
        EXPECT_TRUE(Has(o.err, "PipeIOTimeOut")) << c.fault[0] << o.err;
        EXPECT_TRUE(Has(o.out, "player: exit status 1\n")) << c.fault[0] << o.out;
    }
}

TEST(IdlebotMatch, MalformedStateEndsInItsAssertion) {
    const Outcome o = Match({"--turns", "5", "--color-token", "2:7"});
    // The player stops as it must: botcheck does not blame it for the fault it injected.
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.err, "color?")) << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 1\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "expected: stop with \"color?\"\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "seen: ended with exit status 1")) << o.out;
    EXPECT_FALSE(Has(o.out, "violation")) << o.out;
}

TEST(IdlebotMatch, ExtraTokensOnTheTurnLineAreIgnored) {
    const Outcome o = Match({"--turns", "2", "--dump-moves", "--turn-line", "1:17 5 6"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "move 17: 0.00 0.00 0.00 0.00 0.00\n")) << o.out;
}

TEST(IdlebotMatch, ChosenMinusOneEndsTheMatchEarly) {
    const Outcome o = Match({"--turns", "5", "--turn-line", "3:-1"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Has(o.out, "moves: 2\n")) << o.out;
    EXPECT_TRUE(Has(o.out, "player: exit status 0\n")) << o.out;
}

TEST(IdlebotProgram, CarriesItsVersionText) {
    const std::string binary = Slurp(buildpaths::BinDir() + "/idlebot");
    EXPECT_TRUE(Has(binary, std::string("$VER: Idlebot 0.0 (17.1.2011)") + '\0'));
}

// A bad command line: exit status 1, the message, a line naming the argument or value that
// did not fit, and the requester's one line with both; nothing else.
TEST(IdlebotProgram, BadCommandLinesNameWhatDidNotFit) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
        std::string detail;
    };
    const std::string tooLong = "pipe:" + std::string(35, 'q'); // 35 characters without the prefix
    const Case cases[] = {
        {{"stray"}, "Bad CLI Params", "unexpected argument \"stray\""},
        {{"-cp", "a", "-speed", "3"}, "Bad CLI Params", "unknown option \"-speed\""},
        {{"-cp", "a", "-sp"}, "Bad CLI Params", "-sp wants a value after it"},
        {{"-cp"}, "Bad CLI Params", "-cp wants a value after it"},
        {{"-cp", "a", "-CmdPipeName=b"}, "Bad CLI Params", "-CmdPipeName is given twice"},
        {{"-sp", "a", "-sp", "b"}, "Bad CLI Params", "-sp is given twice"},
        {{"-cp", tooLong},
         "CmdPipeName too long",
         "-cp wants a pipe name of at most 34 characters after any PIPE: prefix"},
        {{"-cp", "a", "-sp", tooLong},
         "StatePipeName too long",
         "-sp wants a pipe name of at most 34 characters after any PIPE: prefix"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), Bin + "/idlebot");
        // No display and an answer list used up: the requester takes its rightmost button
        // at once and writes its one line.
        const Outcome o = RunUnattended(argv);
        const std::string where = c.args.back();
        EXPECT_EQ(o.status, 1) << where;
        EXPECT_EQ(o.err, "Assertion idlebot: " + c.message + "\n" + c.detail +
                             "\n[Assertion idlebot] " + c.message + " " + c.detail +
                             " [Ok] -> Ok\n")
            << where;
        EXPECT_EQ(o.out, "") << where;
    }
}

} // namespace
