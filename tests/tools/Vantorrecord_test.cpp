// vantorrecord's command line: help, refused arguments, and a trace that the readers take.

#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs the built vantorrecord program as a child process and judges it by its exit status, its two
// output streams and the files it leaves. Record puts the program's path before the test's
// arguments and reduces the run to an Outcome, which Has then searches for expected text. The
// tests cover help, refused arguments and a recorded trace, which is handed to vantorexport as a
// second program to prove that it can be read.
struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome Record(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {buildpaths::BinDir() + "/vantorrecord"};
    argv.insert(argv.end(), args.begin(), args.end());
    const platform::RunOutput run = testrun::RunProgram(argv);
    Outcome outcome;
    // The end record is tested before it is read. A run without one, or one stopped by a signal,
    // becomes -1, which matches neither the 0 nor the 2 that the tests expect.
    outcome.status = run.ended && run.ended->signal == 0 ? run.ended->code : -1;
    outcome.out = run.out;
    outcome.err = run.err;
    return outcome;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Vantorrecord, HelpPrintsTheUsageAndWritesNoFile) {
    for (const char* help : {"--help", "-h"}) {
        const Outcome run = Record({help});
        EXPECT_EQ(run.status, 0) << help << "\n" << run.err;
        EXPECT_TRUE(Has(run.out, "usage: vantorrecord OUTFILE [SEED] [SNAPSHOTS]")) << run.out;
        // Had the option been taken for OUTFILE, the file would bear its name in the working
        // directory. The answer is kept before the removal, since a later look would find nothing.
        const bool made = std::filesystem::exists(help);
        std::filesystem::remove(help); // Nothing may be left behind, even after a failure.
        EXPECT_FALSE(made) << help << " was written as a trace file";
    }
}

TEST(Vantorrecord, RefusesArgumentsThatMakeNoReadableTrace) {
    TempDir scratch("vantorrecord");
    ASSERT_FALSE(scratch.Path().empty());
    const std::string trace = scratch.File("e.trace");
    struct Case {
        std::vector<std::string> args;
        const char* why;
    };
    // The counts 0 and 3601 sit just outside the accepted range of 1 to 3600, so a bound that is
    // off by one shows up here.
    const Case cases[] = {
        {{"-x.trace"}, "the output file \"-x.trace\" is not a file name"},
        {{"--out"}, "the output file \"--out\" is not a file name"},
        {{trace, "7", "0"}, "SNAPSHOTS must be from 1 to 3600"},
        {{trace, "7", "3601"}, "SNAPSHOTS must be from 1 to 3600"},
        {{trace, "seven"}, "SEED \"seven\" is not a whole number"},
        {{trace, "7", "-5"}, "SNAPSHOTS \"-5\" is not a whole number"},
        {{}, "no output file given"},
        {{trace, "1", "2", "3"}, "too many arguments"},
    };
    for (const Case& c : cases) {
        const Outcome run = Record(c.args);
        EXPECT_EQ(run.status, 2) << c.why;
        EXPECT_TRUE(Has(run.err, std::string("vantorrecord: ") + c.why)) << run.err;
        // All the cases share this path, so a file left by one case would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(trace)) << c.why;
    }
}

TEST(Vantorrecord, OneSnapshotIsATraceTheExporterDraws) {
    TempDir scratch("vantorrecord");
    ASSERT_FALSE(scratch.Path().empty());
    const std::string trace = scratch.File("one.trace");
    // One snapshot is the smallest count that is accepted.
    ASSERT_EQ(Record({trace, "7", "1"}).status, 0);
    const platform::RunOutput drawn = testrun::RunProgram(
        {buildpaths::BinDir() + "/vantorexport", trace, scratch.File("one.png")});
    // This must stop the test, because the next line dereferences the end record.
    ASSERT_TRUE(drawn.ended);
    EXPECT_EQ(drawn.ended->code, 0) << drawn.err;
    EXPECT_TRUE(std::filesystem::exists(scratch.File("one.png")));
}

} // namespace
