/*
 * Runs cmake --install into temporary prefixes and checks what arrives: the desktop entry, the
 * MIME package and the programs. The fixture installs the "desktop" component before each of its
 * tests, while the programs test makes its own folder and installs "programs". The small readers
 * at the top turn the installed text into values to compare. The last test reads no installed file
 * and passes a path through the command line parser instead. The build tree must already be built,
 * since just the install step runs here.
 */
#include "ArgsFixture.h"
#include "support/ArgsSupport.h"
#include "support/DynStr0.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", without an error, so the tests check that the files
// exist first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntry(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // A later group switches this off again, so its own Name or Exec cannot overwrite the
            // values of the main group.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        // Splits at the first '=', so "Exec=a=b" gives the value "a=b". A repeated key keeps its
        // last value.
        if (inGroup && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The value of the first attribute `name` of the first element `element`.
std::string Attribute(const std::string& xml, const std::string& element, const std::string& name) {
    // The blank after the name keeps "glob" from matching a longer element name such as
    // "glob-deleteall".
    const size_t at = xml.find("<" + element + " ");
    if (at == std::string::npos) return "";
    const size_t value = xml.find(name + "=\"", at);
    if (value == std::string::npos) return "";
    // Steps over the name and the two characters =" after it: for type="x" that is 4 + 2
    // characters, landing on x.
    const size_t start = value + name.size() + 2;
    return xml.substr(start, xml.find('"', start) - start);
}

class DesktopInstall : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.Path().empty());
        prefix = folder_.Path();
        const platform::RunOutput run =
            testrun::RunProgram({buildpaths::CMake(), "--install", buildpaths::BuildDir(),
                                 "--prefix", prefix.string(), "--component", "desktop"});
        // A fatal failure in SetUp keeps the test body from running on a half-filled prefix.
        ASSERT_EQ(run.Status(), 0) << run.out << run.err;
    }

    const TempDir folder_{"vantor-install"};
    fs::path prefix;
};

TEST_F(DesktopInstall, TheViewerOpensTraceFilesFromTheDesktop) {
    const fs::path entryPath = prefix / "share/applications/vantorscope.desktop";
    const fs::path mimePath = prefix / "share/mime/packages/vantor-trace.xml";
    ASSERT_TRUE(fs::exists(entryPath));
    ASSERT_TRUE(fs::exists(mimePath));

    const std::string xml = ReadFile(mimePath);
    const std::string type = Attribute(xml, "mime-type", "type");
    EXPECT_EQ(type, "application/x-vantor-trace");
    EXPECT_EQ(Attribute(xml, "glob", "pattern"), "*.trace");

    // Not const, because operator[] adds a missing key as "", which then fails the comparison
    // instead of throwing.
    auto keys = DesktopEntry(ReadFile(entryPath));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Vantorscope");
    EXPECT_EQ(keys["Terminal"], "false");
    // One file at a time, handed over as the program's one argument.
    EXPECT_EQ(keys["Exec"], "vantorscope %f");
    // The added ';' in front lets the first entry match like the others, as a whole name between
    // two semicolons.
    EXPECT_NE((";" + keys["MimeType"]).find(";" + type + ";"), std::string::npos);

    // When the MIME database could be rebuilt, it maps the file name ending to the type.
    const fs::path globs = prefix / "share/mime/globs2";
    if (fs::exists(globs)) {
        EXPECT_NE(ReadFile(globs).find(type + ":*.trace"), std::string::npos);
    }
}

// Every program the README names is installed, runnable, into the prefix's bin folder.
TEST(ProgramsInstall, EveryProgramLandsInBin) {
    const TempDir folder{"vantor-install-programs"};
    ASSERT_FALSE(folder.Path().empty());
    const fs::path prefix = folder.Path();
    const platform::RunOutput run =
        testrun::RunProgram({buildpaths::CMake(), "--install", buildpaths::BuildDir(), "--prefix",
                             prefix.string(), "--component", "programs"});
    ASSERT_EQ(run.Status(), 0) << run.out << run.err;
    for (const char* program : {"vantorscope", "idlebot", "dicebot", "botcheck", "tracechart",
                                "vantorrecord", "vantorexport"}) {
        const fs::path path = prefix / "bin" / program;
        std::error_code code;
        // The error_code overloads do not throw on a missing file, so the loop goes on to the next
        // program. Permissions are then "unknown", with the execute bit set, and is_regular_file
        // reports the loss.
        const fs::perms perms = fs::status(path, code).permissions();
        EXPECT_TRUE(fs::is_regular_file(path, code)) << path << " is not installed";
        EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << path << " is not executable";
    }
}

TEST_F(DesktopInstall, TheChosenFileArrivesAsTheViewersInFile) {
    // The file manager puts the chosen path in place of %f as one argument.
    const std::string path = "/home/ann/My \"Runs\"/a=b *1* \xc3\xa4.trace";
    argsfixture::SetArgs({path});
    DynStr templ;
    DynStr0::dStrInC(std::string_view("-InFile/A,-Pause/S"), templ);
    ArgsSupport::ParamsArray params = nullptr;
    ArgsSupport::AllocParamsArray(templ, params);
    EXPECT_TRUE(ArgsSupport::ProcessCLI(std::string_view("-InFile/A,-Pause/S"), params));
    // Parameters are numbered in template order: -InFile is 0 and -Pause is 1.
    EXPECT_EQ(params[0].StrParam.view(), path);
    EXPECT_FALSE(params[1].given);
    ArgsSupport::DisposeParamsArray(templ, params);
}

} // namespace
