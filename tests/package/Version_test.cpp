// Every installed program answers "--version" with its name and the project's version,
// and the template parser answers it for the programs that read their arguments with it.

#include "platform/ProgramVersion.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

namespace {

constexpr std::array Programs = {"vantorscope",  "idlebot",    "dicebot",     "botcheck",
                                 "vantorrecord", "tracechart", "vantorexport"};

TEST(Version, IsThreeNumbersFromTheBuild) {
    EXPECT_TRUE(std::regex_match(std::string(platform::ProjectVersion()),
                                 std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")))
        << platform::ProjectVersion();
}

TEST(Version, EveryProgramPrintsItsNameAndTheProjectVersion) {
    const std::string expected = std::string(" ") + std::string(platform::ProjectVersion()) + "\n";
    for (const char* program : Programs) {
        const platform::RunOutput run =
            testrun::RunProgram({buildpaths::BinDir() + "/" + program, "--version"});
        EXPECT_EQ(run.Status(), 0) << program << run.err;
        EXPECT_EQ(run.out, program + expected) << program;
        EXPECT_EQ(run.err, "") << program;
    }
}

TEST(Version, OnlyTheWordAloneAsksForIt) {
    // "--version" with other arguments is an ordinary argument, as "--help" is.
    char program[] = "prog";
    char word[] = "--version";
    char other[] = "x";
    char* alone[] = {program, word};
    char* withOther[] = {program, word, other};
    EXPECT_TRUE(platform::IsVersionRequest(std::span<char* const>(alone).subspan(1)));
    EXPECT_FALSE(platform::IsVersionRequest(std::span<char* const>(withOther).subspan(1)));
    char* none[] = {program};
    EXPECT_FALSE(platform::IsVersionRequest(std::span<char* const>(none).subspan(1)));
}

} // namespace
