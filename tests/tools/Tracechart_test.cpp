// tracechart as a program: a small chart compared pixel by pixel with a committed
// picture, the event lists as text and CSV, and its refusals of bad command lines.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string Bin = VANTOR_BIN_DIR;
const std::string Data = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/";

struct Picture {
    std::string error;
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Picture ReadPng(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        p.error = path + ": " + image.message;
        return p;
    }
    image.format = PNG_FORMAT_RGB;
    p.width = image.width;
    p.height = image.height;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) == 0)
        p.error = path + ": " + image.message;
    return p;
}

std::string Slurp(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs tracechart without a display; returns its exit status, its error output in `err`
// and its standard output in `out`.
int RunChart(const std::string& args, std::string& err, std::string& out) {
    const std::string stem = ::testing::TempDir() + "tracechart_" + std::to_string(::getpid());
    const std::string errFile = stem + "_err.txt", outFile = stem + "_out.txt";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + Bin + "/tracechart " + args +
                            " >" + outFile + " 2>" + errFile;
    const int status = std::system(cmd.c_str());
    err = Slurp(errFile);
    out = Slurp(outFile);
    std::remove(errFile.c_str());
    std::remove(outFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChart(const std::string& args, std::string& err) {
    std::string out;
    return RunChart(args, err, out);
}

TEST(TracechartTest, SmallChartMatchesTheGoldenPicture) {
    const std::string out =
        ::testing::TempDir() + "tracechart_tiny_" + std::to_string(::getpid()) + ".png";
    std::string err;
    ASSERT_EQ(RunChart(Data + "tiny.trace -Png " + out, err), 0) << err;
    const Picture got = ReadPng(out);
    const Picture want = ReadPng(Data + "tracechart_tiny.png");
    std::remove(out.c_str());
    ASSERT_EQ(got.error, "");
    ASSERT_EQ(want.error, "");
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    size_t differing = 0, first = got.rgb.size();
    for (size_t i = 0; i < got.rgb.size(); i += 3) {
        if (got.rgb[i] != want.rgb[i] || got.rgb[i + 1] != want.rgb[i + 1] ||
            got.rgb[i + 2] != want.rgb[i + 2]) {
            if (differing++ == 0) first = i / 3;
        }
    }
    EXPECT_EQ(differing, 0u) << "first differing pixel at (" << first % got.width << ", "
                             << first / got.width << ")";
}

TEST(TracechartTest, RefusesBadCommandLines) {
    std::string err;
    EXPECT_EQ(RunChart("", err), 2);
    EXPECT_NE(err.find("usage: tracechart"), std::string::npos);
    EXPECT_EQ(RunChart(Data + "tiny.trace -Png", err), 2);
    EXPECT_EQ(RunChart(Data + "tiny.trace -Bogus x", err), 2);
    // Without a display the chart must go to a file.
    EXPECT_EQ(RunChart(Data + "tiny.trace", err), 1);
    EXPECT_NE(err.find("no display"), std::string::npos);
    // A missing trace stops through the trace reader's check.
    EXPECT_EQ(RunChart(Data + "no_such.trace -Png /dev/null", err), 1);
    EXPECT_NE(err.find("TraceFileIO: unable to open input file"), std::string::npos) << err;
    // A PNG that cannot be written is reported.
    EXPECT_EQ(RunChart(Data + "tiny.trace -Png /nonexistent_dir/x.png", err), 1);
    EXPECT_NE(err.find("/nonexistent_dir/x.png"), std::string::npos) << err;
}

// The events of the demo match, checked by hand against the trace (and against a separate
// reading of it) when the golden file was made.
TEST(TracechartTest, DemoEventsMatchTheGoldenText) {
    std::string err, out;
    ASSERT_EQ(RunChart(std::string(VANTOR_SOURCE_DIR) + "/samples/demo.trace -Events", err, out), 0)
        << err;
    const std::string want = Slurp(Data + "demo_events.txt");
    ASSERT_FALSE(want.empty()) << "cannot read " << Data << "demo_events.txt";
    EXPECT_EQ(out, want);
}

// Every kind on a three-snapshot trace, as text and as CSV.
TEST(TracechartTest, ListsEveryKindAsTextAndCsv) {
    struct Case {
        const char* args;
        const char* want;
    };
    const Case cases[] = {
        {" -Events", "    0.040  #2     capture Red takes 1 puck: 0\n"
                     "    0.040  #2     capture Blue takes 2 pucks: 1 2\n"
                     "    0.040  #2     lead    Blue 2 to 1 (was Tie)\n"
                     "    0.040  #2     seam    Red sled crosses the seam in x\n"
                     "    0.040  #2     seam    Blue sled crosses the seam in y\n"
                     "    0.040  #3     gap     0.040 s after 0.040 s\n"},
        {" -Events -Csv", "time_s,snapshot,kind,side,count,red,blue,detail\n"
                          "0.040,2,capture,Red,1,,,0\n"
                          "0.040,2,capture,Blue,2,,,1 2\n"
                          "0.040,2,lead,Blue,,1,2,Tie\n"
                          "0.040,2,seam,Red,,,,sled 0 x\n"
                          "0.040,2,seam,Blue,,,,sled 1 y\n"
                          "0.040,3,gap,,,,,0.040\n"},
        {" -Csv -Events", nullptr},
    };
    std::string previous;
    for (const Case& c : cases) {
        std::string err, out;
        ASSERT_EQ(RunChart(Data + "events.trace" + c.args, err, out), 0) << c.args << ": " << err;
        // Option order does not matter: a case without text repeats the one before.
        EXPECT_EQ(out, c.want != nullptr ? std::string(c.want) : previous) << c.args;
        previous = out;
    }
}

TEST(TracechartTest, EventOptionsAndHelp) {
    std::string err, out;
    EXPECT_EQ(RunChart(Data + "tiny.trace -Csv", err), 2);
    EXPECT_EQ(RunChart(Data + "tiny.trace -Events -Png /dev/null", err), 2);
    EXPECT_EQ(RunChart(Data + "tiny.trace -Events -Events", err), 2);
    EXPECT_EQ(RunChart("--help", err, out), 0);
    EXPECT_NE(out.find("-Events"), std::string::npos) << out;
    EXPECT_NE(out.find("-Csv"), std::string::npos) << out;
    // A malformed trace stops with the reader's message and prints no event.
    const std::string bad =
        ::testing::TempDir() + "tracechart_bad_" + std::to_string(::getpid()) + ".trace";
    if (FILE* f = std::fopen(bad.c_str(), "w")) {
        std::fputs("snapshot 0\n3\n1 1 2\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(RunChart(bad + " -Events", err, out), 1);
    std::remove(bad.c_str());
    EXPECT_NE(err.find("TraceFileIO: ReadPucks() FAILED"), std::string::npos) << err;
    EXPECT_EQ(out, "");
}

// On an X server of its own the chart opens a window titled after the trace, which stays
// until the program gets a break, then the program ends normally.
TEST(TracechartTest, ShowsItsWindowUntilABreak) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xwininfo not installed";
    // In the sanitizer build the display libraries' own leftovers (D-Bus, X11, SDL) are not
    // the program's leaks.
    const std::string suppressions =
        ::testing::TempDir() + "tracechart_lsan_" + std::to_string(::getpid()) + ".txt";
    if (FILE* f = std::fopen(suppressions.c_str(), "w")) {
        std::fputs("leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\n", f);
        std::fclose(f);
    }
    const std::string cmd = "LSAN_OPTIONS=suppressions=" + suppressions + " bash " + Data +
                            "show_window.sh " + Bin + "/tracechart " + Data + "tiny.trace";
    const int status = std::system(cmd.c_str());
    std::remove(suppressions.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // 20: the X server did not start; 10 and above: the window never showed; below: the
    // program's exit status.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
