// Every command example of README.md (fenced shell blocks and indented command lines) runs
// as written against the programs of this build and ends with exit status 0. Each runs in
// a fresh temporary folder set up as a checkout looks to a reader: `samples/`, `kits/` and
// `build/test/bin/` are links to this build's, the programs are on PATH, and `./myplayer`
// (the reader's own player) is Idlebot. No display: window programs run headless, and a
// requester answers at once.
//
// Left out, each for the reason in `Skipped` below: the set-up scripts (they install
// packages and build the project themselves) and the replay under gdb (it waits for a
// person at gdb's prompt). An example that needs a program the project does not install
// (ffmpeg for a video, python3, node or gcc for a kit) runs only where that program is
// installed (`Needed`). An example that is neither run nor listed there cannot exist:
// every example is a test of its own that runs unless one of these says why not.

#include "platform/ProgramPipe.h"
#include "platform/Subprocess.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Example {
    std::string command;
    int line = 0; // in README.md, from 1
};

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// The commands of fenced blocks (no language, sh, bash or shell) and of indented blocks
// (four spaces after a blank line), one a line; comment lines are left out.
std::vector<Example> Examples(const std::string& markdown) {
    std::vector<Example> found;
    std::istringstream lines(markdown);
    std::string line;
    bool fenced = false, shell = false, indented = false, afterBlank = true;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.rfind("```", 0) == 0) {
            const std::string language = line.substr(3);
            shell = !fenced && (language.empty() || language == "sh" || language == "bash" ||
                                language == "shell");
            fenced = !fenced;
            afterBlank = false;
            continue;
        }
        const bool code = fenced ? shell : line.rfind("    ", 0) == 0 && (afterBlank || indented);
        indented = !fenced && code;
        afterBlank = Blank(line);
        if (!code || Blank(line)) continue;
        const std::string command = line.substr(line.find_first_not_of(" \t"));
        if (command[0] != '#') found.push_back({command, number});
    }
    return found;
}

TEST(ReadmeExamples, CommandsAreFoundInFencedAndIndentedBlocks) {
    struct Case {
        const char* markdown;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"text\n```sh\na x   # why\n\n# note\nb\n```\nc\n", {"a x   # why", "b"}},
        {"```json\n{}\n```\n```\nd\n```\n", {"d"}},
        {"text\n\n    e 1\n    f\n\ng\n    not code\n", {"e 1", "f"}},
        {"1. item\n   continued\n    list text\n", {}},
        {"```\n    inside\n```\n", {"inside"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> commands;
        for (const Example& e : Examples(c.markdown)) commands.push_back(e.command);
        EXPECT_EQ(commands, c.commands) << c.markdown;
    }
}

// Examples this test does not run, by how their command starts, and why.
struct Skip {
    const char* start;
    const char* why;
};
const Skip Skipped[] = {
    {"bash scripts/run.sh", "installs missing packages and builds the project itself"},
    {"bash scripts/test.sh", "installs, builds and runs every test (this one too) itself"},
    {"build/test/bin/botcheck --replay run1 --from 37 --wrap \"gdb --args\"",
     "waits for a person at gdb's prompt"},
    {"bash scripts/package.sh",
     "builds the whole project again in a folder of its own; tests/package builds and checks "
     "the package"},
    {"sudo apt install ./build/deb/", "installs the package on this machine"},
    {"sudo apt remove vantor", "removes the installed package from this machine"},
};

const Skip* SkipFor(const std::string& command) {
    for (const Skip& s : Skipped)
        if (command.rfind(s.start, 0) == 0) return &s;
    return nullptr;
}

// Programs some examples need that the project does not install: the part of the
// command that shows it, the program, its Debian package.
struct Need {
    const char* shownBy;
    const char* program;
    const char* package;
};
const Need Needed[] = {
    {".mp4", "ffmpeg", "ffmpeg"}, {".webm", "ffmpeg", "ffmpeg"}, {"python3 ", "python3", "python3"},
    {"node ", "node", "nodejs"},  {"gcc ", "gcc", "gcc"},
};

std::vector<Example> ReadmeExamples() {
    std::ifstream in(buildpaths::SourceDir() + "/README.md");
    std::ostringstream text;
    text << in.rdbuf();
    return Examples(text.str());
}

TEST(ReadmeExamples, TheReadmeHasExamplesAndEverySkipNamesOne) {
    const std::vector<Example> examples = ReadmeExamples();
    ASSERT_GE(examples.size(), 10u) << "README.md unread, or its examples not found";
    for (const Skip& s : Skipped) {
        bool used = false;
        for (const Example& e : examples) used = used || e.command.rfind(s.start, 0) == 0;
        EXPECT_TRUE(used) << "no README example starts with: " << s.start;
    }
}

// Test names and failures show the command, not the bytes of the record.
void PrintTo(const Example& example, std::ostream* out) {
    *out << example.command;
}

class ReadmeExample : public testing::TestWithParam<Example> {};

TEST_P(ReadmeExample, RunsAsWritten) {
    const Example& example = GetParam();
    if (const Skip* skip = SkipFor(example.command)) GTEST_SKIP() << skip->why;
    for (const Need& n : Needed) {
        if (example.command.find(n.shownBy) != std::string::npos &&
            platform::FindProgram(n.program).empty())
            GTEST_SKIP() << "needs " << n.program << ", which is not installed (Debian package "
                         << n.package << ")";
    }

    const TempDir folder{"vantor-readme"};
    ASSERT_FALSE(folder.Path().empty());
    const fs::path root = folder.Path();
    std::error_code code;
    fs::create_directories(root / "build/test", code);
    ASSERT_FALSE(code) << code.message();
    for (const char* shared : {"samples", "kits"}) {
        fs::create_directory_symlink(buildpaths::SourceDir() + "/" + shared, root / shared, code);
        ASSERT_FALSE(code) << code.message();
    }
    fs::create_directory_symlink(buildpaths::BinDir(), root / "build/test/bin", code);
    ASSERT_FALSE(code) << code.message();
    fs::create_symlink(buildpaths::BinDir() + "/idlebot", root / "myplayer", code);
    ASSERT_FALSE(code) << code.message();

    platform::SpawnOptions options;
    const char* path = std::getenv("PATH");
    options.Set("PATH", buildpaths::BinDir() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    options.Unset("DISPLAY");
    options.Unset("WAYLAND_DISPLAY");
    options.Set("VANTOR_ANSWERS", "");
    const platform::RunOutput run =
        testrun::RunProgram({"/bin/sh", "-c", "cd '" + root.string() + "' && " + example.command},
                            options, std::chrono::seconds(100));
    EXPECT_EQ(run.Status(), 0) << "README.md line " << example.line << ": " << example.command
                               << "\n"
                               << run.out << run.err;
}

std::string ExampleName(const testing::TestParamInfo<Example>& info) {
    std::string name = "line" + std::to_string(info.param.line);
    const std::string& command = info.param.command;
    for (char c : command.substr(0, std::min(command.find(" -"), command.find(" #"))))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample, testing::ValuesIn(ReadmeExamples()), ExampleName);

} // namespace
