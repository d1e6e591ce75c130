// botcheck's verdicts on the real players: a correct Idlebot (strict state reader, unpadded
// moves) and a correct Dicebot (lenient reader, moves padded as "%6.2f") pass a plain match,
// and every fault botcheck injects is judged by what the player had to do, never blamed on
// it.

#include "tests/paths/BuildPaths.h"
#include "tests/tools/BotcheckRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace BotcheckRun;

// Each row pairs one player and some options with the exit status and report texts that botcheck
// must give, and one parameterised test runs them all. The row's options go behind a common set,
// botcheck plays the match against the real player program, and the report is searched for texts
// that must and must not be there. The tests after the two tables cover runs that are refused
// before a match: there the player is a small shell command or /bin/true, and the exact error
// output counts.
struct Case {
    const char* player; // "idlebot" or "dicebot"
    std::vector<std::string> options;
    int status;                       // botcheck's exit status
    std::vector<std::string> present; // parts of the report
    std::vector<std::string> absent;  // parts that must not be there
};

// GoogleTest finds this through the namespace of Case, so the two must stay together. Without it a
// failing row would be shown as raw bytes; with it a row reads like a command line, such as
// "idlebot --color-token 2:12".
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.player;
    for (const std::string& o : c.options) *out << " " << o;
}

// Report texts shared by the rows. They stand above the tables because objects of one file are
// initialised from top to bottom.
const std::string Pass = "result: PASS\n";
const std::string Fail = "result: FAIL\n";
// The arrow matters: "-> NOT as expected" does not contain this text, while a bare "as expected"
// would be found in both outcomes.
const std::string AsExpected = "-> as expected\n";
// Matches anywhere in the report, in "violations" as well. The player's own standard output is
// mixed into that text, so a player that printed the word would fail the row too.
const std::string Blamed = "violation";

// The scratch folder belongs to the suite, not to a single row. GoogleTest treats each
// instantiation below as a suite of its own, so the folder is made and removed once for the
// Idlebot rows and once for the Dicebot rows.
class BotcheckVerdict : public testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() { scratch_ = new Scratch; }
    static void TearDownTestSuite() {
        delete scratch_;
        // Cleared so that no pointer to the deleted folder remains between the two suites.
        scratch_ = nullptr;
    }
    static Scratch* scratch_;
};

Scratch* BotcheckVerdict::scratch_ = nullptr;

TEST_P(BotcheckVerdict, JudgesWhatThePlayerHadToDo) {
    const Case& c = GetParam();
    // The suite's set-up does not check the folder, so each row does; an empty path means that it
    // could not be made.
    ASSERT_FALSE(scratch_->dir().empty()) << "cannot make a scratch folder";
    std::vector<std::string> options = {"--turns", "4", "--limit-ms", "5000"};
    // The row's options come after the common ones, so a row that names --limit-ms puts it on the
    // command line a second time, behind the 5000.
    options.insert(options.end(), c.options.begin(), c.options.end());
    const Verdict run = Botcheck(*scratch_, options, {buildpaths::BinDir() + "/" + c.player});
    // Botcheck() gives -1 when the program was killed by a signal or its end is not known, so a
    // crash of botcheck never matches the 0 or 1 of a row.
    EXPECT_EQ(run.status, c.status) << run.report << run.errors;
    // EXPECT, not ASSERT: one run lists every missing or unexpected part, each with the whole
    // report.
    for (const std::string& part : c.present)
        EXPECT_TRUE(Has(run.report, part)) << "missing \"" << part << "\" in\n" << run.report;
    for (const std::string& part : c.absent)
        EXPECT_FALSE(Has(run.report, part)) << "unexpected \"" << part << "\" in\n" << run.report;
}

// A fault's value starts with the number of the message it changes. Four turns make five messages,
// the fifth being the end of the match, which is why "5:7" hits the last one and "9:7" is never
// sent. The count of moves shows where the player stopped: a bad colour in message 2 leaves 1
// move, and a turn line of -1 in message 3 leaves 2. Stopping is still a PASS when the fault
// called for it; status 1 comes only from the row that names the wrong reader.
INSTANTIATE_TEST_SUITE_P(
    Idlebot, BotcheckVerdict,
    testing::Values(
        // A plain match at the default limits: no turn near the budget.
        Case{"idlebot",
             {"--limit-ms", "200"},
             0,
             {"moves: 4\n", "budget: 4 turns answered;", "until its pipes were open; end: ", Pass},
             {Blamed, "fault:", "warning:"}},
        // A colour token the strict reader refuses: it stops, as it must.
        Case{"idlebot",
             {"--color-token", "2:12"},
             0,
             {"fault: message 2: colour token \"12\" for puck 0\n",
              // One text in two pieces, not two texts missing a comma.
              // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
              "expected: stop with \"color?\" (strict reader) or carry on and answer turn 2 "
              "(lenient reader)\n",
              "seen: ended with exit status 1, error output", AsExpected, "moves: 1\n", Pass},
             {Blamed}},
        Case{"idlebot",
             {"--color-token", "2:7"},
             0,
             {"expected: stop with \"color?\"\n", AsExpected, Pass},
             {Blamed}},
        Case{"idlebot",
             {"--color-token", "2:1"},
             0,
             {"expected: carry on and answer turn 2\n", AsExpected, "moves: 4\n", Pass},
             {Blamed}},
        // The colour token of the last message: stop instead of the normal end.
        Case{"idlebot",
             {"--color-token", "5:7"},
             0,
             {"fault: message 5:", "expected: stop with \"color?\"", AsExpected, Pass},
             {Blamed}},
        Case{"idlebot",
             {"--turn-line", "2:x"},
             0,
             {"expected: stop with \"ReadInt?\" (strict reader) or carry on and answer turn 0 "
              "(lenient reader)\n",
              AsExpected, Pass},
             {Blamed}},
        Case{"idlebot",
             {"--turn-line", "2:17 5 6"},
             0,
             {"expected: carry on and answer turn 17\n", AsExpected, "moves: 4\n", Pass},
             {Blamed}},
        Case{"idlebot",
             {"--turn-line", "3:-1"},
             0,
             {"expected: take it for the last message: no answer, exit status 0\n", AsExpected,
              "moves: 2\n", Pass},
             {Blamed}},
        Case{"idlebot",
             {"--silent-after", "2"},
             0,
             {"fault: message 3: the engine sends nothing more\n",
              "expected: stop with \"PipeIOTimeOut\" (strict reader) or stop with \"PipeIO:read "
              "timeout\" (lenient reader)\n",
              AsExpected, Pass},
             {Blamed}},
        Case{"idlebot",
             {"--die-at", "2"},
             0,
             {"fault: message 2: the engine closes its pipes", AsExpected, Pass},
             {Blamed}},
        // A fault the match never reaches is reported, not judged.
        Case{"idlebot",
             {"--color-token", "9:7"},
             0,
             {"seen: not sent: the match ended first -> not judged\n", Pass},
             {Blamed}},
        // Judged against the reader it does not have, the player fails.
        Case{"idlebot",
             {"--reader", "lenient", "--color-token", "2:12"},
             1,
             {"expected: carry on and answer turn 2\n", "-> NOT as expected\n",
              "violation: message 2 (colour token \"12\" for puck 0): expected the player to "
              "carry on and answer turn 2; it ended with exit status 1",
              Fail},
             {}}));

// The same faults as above with other right answers: token 12 is carried on from, so all 4 moves
// are made, while token 7 still stops the player, here by signal 6 instead of an exit status. The
// last two rows turn the judgement round: the same player fails once it is held to the strict
// reader or to the strict form of a move. A zero written with "%6.2f" is "  0.00", so its very
// first character is already a blank.
INSTANTIATE_TEST_SUITE_P(
    Dicebot, BotcheckVerdict,
    testing::Values(Case{"dicebot",
                         {"--limit-ms", "200"},
                         0,
                         {"moves: 4\n", "budget: 4 turns answered;", Pass},
                         {Blamed, "fault:", "warning:"}},
                    Case{"dicebot",
                         {"--color-token", "2:12"},
                         0,
                         {"seen: answered", AsExpected, "moves: 4\n", Pass},
                         {Blamed}},
                    Case{"dicebot",
                         {"--color-token", "2:7"},
                         0,
                         {"expected: stop with \"color?\"\n", "seen: ended with killed by signal 6",
                          AsExpected, Pass},
                         {Blamed}},
                    Case{"dicebot",
                         {"--turn-line", "2:x"},
                         0,
                         {"seen: answered", AsExpected, "moves: 4\n", Pass},
                         {Blamed}},
                    Case{"dicebot",
                         {"--silent-after", "2"},
                         0,
                         {"error output \"PipeIO:read timeout", AsExpected, Pass},
                         {Blamed}},
                    Case{"dicebot",
                         {"--die-at", "3"},
                         0,
                         {"error output \"PipeIO:read timeout", AsExpected, Pass},
                         {Blamed}},
                    Case{"dicebot",
                         {"--reader", "strict", "--color-token", "2:12"},
                         1,
                         {"-> NOT as expected\n", Fail},
                         {}},
                    // The strict form is still there for those who want it.
                    Case{"dicebot",
                         {"--strict"},
                         1,
                         {"violation: turn 1: invalid move: ",
                          "character 1 (blank): the strict form pads no number with blanks", Fail},
                         {}}));

// A pipe name beyond the contract is refused before the player starts.
TEST(BotcheckNames, LongerThanTheContractAreRefusedBeforeThePlayerStarts) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    const std::string mark = scratch.dir() + "/started";
    for (const char* option : {"--cmd-name", "--state-name"}) {
        // Both options are tried with 33 characters, and the message must name the option, the
        // pipe name and its length.
        const Verdict run = Botcheck(scratch, {option, std::string(33, 'n')},
                                     {"/bin/sh", "-c", "touch '" + mark + "'"});
        // Status 2 means that no match was judged; the tables above use 0 for a pass and 1 for a
        // fail.
        EXPECT_EQ(run.status, 2) << run.report << run.errors;
        EXPECT_TRUE(Has(run.errors, std::string("botcheck: ") + option + ": the pipe name \"" +
                                        std::string(33, 'n') + "\" has 33 characters"))
            << run.errors;
        EXPECT_FALSE(std::filesystem::exists(mark)) << option << ": the player was started";
        // Otherwise a player started for the first option would make the second one fail as well.
        // Removing a file that is not there is no error.
        std::filesystem::remove(mark);
    }
}

// Every file or folder an option names is checked before the player starts: one line that
// names the problem, exit status 2, no player and no report.
TEST(BotcheckSetUp, FaultsOfTheOptionsPathsAreToldBeforeThePlayerStarts) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    // A reference into scratch, which therefore has to outlive every use of d.
    const std::string& d = scratch.dir();
    const std::string mark = d + "/started";
    // This folder gets an index file next, which makes it count as a record already made.
    std::filesystem::create_directories(d + "/old");
    // The stream is a temporary, so the file is closed and complete at the end of the statement,
    // before any run of botcheck reads it.
    std::ofstream(d + "/old/index") << "000001.turn message 1 turn 1 ms 0.100 answered\n";
    std::ofstream(d + "/empty.trace") << "";
    // A plain file, used below both where a folder is wanted and as the parent of a path, as in
    // afile/rec.
    std::ofstream(d + "/afile") << "x";
    // A copy, because one row names the trace as an output file too; if botcheck did open it for
    // writing, only the copy would be lost.
    std::filesystem::copy_file(buildpaths::SourceDir() + "/tests/tools/data/tiny.trace",
                               d + "/tiny.trace");
    // Hides the Case of the tables inside this test. The error is kept without the "botcheck: " in
    // front and the line end, which the loop adds.
    struct Case {
        std::vector<std::string> options;
        std::string error;
    };
    // The rows share one folder and rely on what was set up above, so a new row must not change
    // those files. The row with "/./tiny.trace" spells the trace's path differently, so comparing
    // the two texts would not be enough to see that they are one file. The last row gives the
    // scratch folder itself, which has an index only in its subfolder old.
    const Case cases[] = {
        {{"--trace", d + "/no.trace"}, "--trace: " + d + "/no.trace: no such file"},
        {{"--trace", d}, "--trace: " + d + " is a folder, not a file"},
        {{"--trace", d + "/empty.trace"},
         "--trace: " + d + "/empty.trace holds no snapshot that can be read"},
        {{"--record", d + "/old"},
         "--record: " + d + "/old already holds a record; choose an empty folder"},
        {{"--record", d + "/afile/rec"},
         "--record: cannot make the folder " + d + "/afile/rec: " + d + "/afile is not a folder"},
        {{"--record", d + "/afile"}, "--record: " + d + "/afile is a file, not a folder"},
        {{"--json", d}, "--json: " + d + " is a folder, not a file"},
        {{"--json", d + "/none/v.json"},
         "--json: cannot write " + d + "/none/v.json: the folder " + d + "/none does not exist"},
        {{"--debug-out", d}, "--debug-out: " + d + " is a folder, not a file"},
        {{"--debug-out", d + "/none/d.txt"},
         "--debug-out: cannot write " + d + "/none/d.txt: the folder " + d +
             "/none does not exist"},
        {{"--trace", d + "/tiny.trace", "--debug-out", d + "/./tiny.trace"},
         "--debug-out: " + d + "/./tiny.trace is the trace file"},
        {{"--json", d + "/v.json", "--debug-out", d + "/v.json"},
         "--debug-out and --json name the same file " + d + "/v.json"},
        {{"--debug-out", d + "/afile/d.txt"},
         "--debug-out: cannot write " + d + "/afile/d.txt: the folder " + d +
             "/afile is not a folder"},
        {{"--replay", d + "/none"}, "--replay: " + d + "/none: no such folder"},
        {{"--replay", d + "/afile"}, "--replay: " + d + "/afile is not a folder"},
        {{"--replay", d}, "--replay: cannot read " + d + "/index (not a botcheck record?)"},
    };
    for (const Case& c : cases) {
        const Verdict run = Botcheck(scratch, c.options, {"/bin/sh", "-c", "touch '" + mark + "'"});
        EXPECT_EQ(run.status, 2) << c.error << "\n" << run.report << run.errors;
        // Equality, not a search: a second line, a pointer to the help or any output of the player
        // on this stream fails the row.
        EXPECT_EQ(run.errors, "botcheck: " + c.error + "\n");
        EXPECT_EQ(run.report, "") << c.error;
        EXPECT_FALSE(std::filesystem::exists(mark)) << c.error << ": the player was started";
        // Keeps one wrongly started player from failing all the rows after it.
        std::filesystem::remove(mark);
    }
    // A verdict file begun before a later check failed is not left behind.
    const Verdict run = Botcheck(scratch, {"--json", d + "/v.json", "--record", d + "/old"},
                                 {"/bin/sh", "-c", "touch '" + mark + "'"});
    EXPECT_EQ(run.status, 2) << run.errors;
    // Nothing in this test deletes v.json, so the check also notices one left by the earlier row
    // that gave it to both --json and --debug-out.
    EXPECT_FALSE(std::filesystem::exists(d + "/v.json"));
}

// A wrong command line gets its one fault and a pointer to the help, not the whole help.
TEST(BotcheckSetUp, ABadCommandLineNamesItsFaultAndPointsToTheHelp) {
    Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty()) << "cannot make a scratch folder";
    // Each row has the options and the fault without its prefix. The folder run1 is not made here,
    // yet the last row expects the complaint about the pair of options and not one about a missing
    // folder.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--turns", "x"}, "--turns needs a number of at least 0"},
        {{"--from", "3"}, "--from and --wrap belong to --replay"},
        {{"--debug-budget", "100"}, "--debug-budget belongs to --debug-out"},
        {{"--debug-out", "d.txt", "--replay", "run1"},
         "--debug-out and --replay do not go together"},
    };
    for (const auto& [options, error] : cases) {
        // /bin/true ends at once with status 0, so the 2 expected next can only come from
        // botcheck.
        const Verdict run = Botcheck(scratch, options, {"/bin/true"});
        EXPECT_EQ(run.status, 2) << error;
        // The whole error output is compared: the fault and the pointer, two lines. The path
        // faults of the test above have only the first of these.
        EXPECT_EQ(run.errors, "botcheck: " + error + "\nbotcheck --help lists the options\n");
    }
}

} // namespace
