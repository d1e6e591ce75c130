// Every installed program answers "--version" with its name and the project's version,
// and the template parser answers it for the programs that read their arguments with it.

#include "platform/ProgramVersion.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

constexpr std::array Programs = {"vantorscope",  "idlebot",    "dicebot",     "botcheck",
                                 "vantorrecord", "tracechart", "vantorexport"};

TEST(Version, IsThreeNumbersFromTheBuild) {
    // Three runs of digits joined by dots (no <regex>: gcc 12 warns inside it under ASan).
    const std::string version(platform::ProjectVersion());
    int parts = 0;
    bool good = true;
    size_t start = 0;
    for (;;) {
        const size_t dot = version.find('.', start);
        const std::string part = version.substr(start, dot - start);
        good = good && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    EXPECT_TRUE(good && parts == 3) << version;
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
