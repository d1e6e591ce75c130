// tracechart as a program: a small chart compared pixel by pixel with a committed
// picture, the event lists as text and CSV, and its refusals of bad command lines.

#include "platform/Subprocess.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string Bin = buildpaths::BinDir();
const std::string Data = buildpaths::SourceDir() + "/tests/tools/data/";

const auto* const screen = xvfb::UseScreen(640, 480);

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

// Runs tracechart without a display on the blank-separated `args`; returns its exit
// status, its error output in `err` and its standard output in `out`.
int RunChart(const std::string& args, std::string& err, std::string& out) {
    std::vector<std::string> argv = testrun::Words(args);
    argv.insert(argv.begin(), Bin + "/tracechart");
    platform::SpawnOptions options;
    options.Unset("DISPLAY").Unset("WAYLAND_DISPLAY");
    const platform::RunOutput run = testrun::RunProgram(argv, options);
    err = run.err;
    out = run.out;
    return run.ended && run.ended->signal == 0 ? run.ended->code : -1;
}

int RunChart(const std::string& args, std::string& err) {
    std::string out;
    return RunChart(args, err, out);
}

TEST(TracechartTest, SmallChartMatchesTheGoldenPicture) {
    const TempDir dir("vantor-tracechart");
    const std::string out = dir.File("tiny.png");
    std::string err;
    ASSERT_EQ(RunChart(Data + "tiny.trace -Png " + out, err), 0) << err;
    const Picture got = ReadPng(out);
    const Picture want = ReadPng(Data + "tracechart_tiny.png");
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
    ASSERT_EQ(RunChart(buildpaths::SourceDir() + "/samples/demo.trace -Events", err, out), 0)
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
    const TempDir dir("vantor-tracechart");
    const std::string bad = dir.File("bad.trace");
    std::ofstream(bad) << "snapshot 0\n3\n1 1 2\n";
    EXPECT_EQ(RunChart(bad + " -Events", err, out), 1);
    EXPECT_NE(err.find("TraceFileIO: ReadPucks() FAILED"), std::string::npos) << err;
    EXPECT_EQ(out, "");
}

// A damaged trace lists the events before the damage, then the reader's message with the
// snapshot's number; an empty or missing trace says so; every one ends with status 1.
TEST(TracechartTest, DamagedEmptyAndMissingTracesSayWhy) {
    const TempDir dir("vantor-tracechart");
    const std::string events = Slurp(Data + "events.trace");
    ASSERT_FALSE(events.empty());
    std::string cutText; // The first 30 lines: snapshot 3 ends before its sled count.
    for (std::size_t at = 0, lines = 0; lines < 30; ++lines) {
        const std::size_t end = events.find('\n', at) + 1;
        cutText += events.substr(at, end - at);
        at = end;
    }
    std::string backText = events;
    backText.replace(backText.rfind("snapshot 40"), 11, "snapshot 20");
    const std::string cut = dir.File("cut.trace"), back = dir.File("back.trace"),
                      empty = dir.File("empty.trace"), missing = dir.File("missing.trace"),
                      png = dir.File("chart.png");
    std::ofstream(cut) << cutText;
    std::ofstream(back) << backText;
    std::ofstream(empty) << "# nothing\n";
    const std::string before = "    0.040  #2     capture Red takes 1 puck: 0\n"
                               "    0.040  #2     capture Blue takes 2 pucks: 1 2\n"
                               "    0.040  #2     lead    Blue 2 to 1 (was Tie)\n"
                               "    0.040  #2     seam    Red sled crosses the seam in x\n"
                               "    0.040  #2     seam    Blue sled crosses the seam in y\n";
    const std::string cutError = "tracechart: TraceFileIO: ReadSleds() FAILED\n" + cut +
                                 ": snapshot 3, line 31: the file ends before the sled count\n";
    struct Case {
        std::string args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {cut + " -Events", 1, before, cutError},
        {cut + " -Events -Csv", 1,
         "time_s,snapshot,kind,side,count,red,blue,detail\n0.040,2,capture,Red,1,,,0\n"
         "0.040,2,capture,Blue,2,,,1 2\n0.040,2,lead,Blue,,1,2,Tie\n"
         "0.040,2,seam,Red,,,,sled 0 x\n0.040,2,seam,Blue,,,,sled 1 y\n",
         cutError},
        {cut + " -Png " + png, 1, "", cutError},
        {back + " -Events", 1, before,
         "tracechart: TraceFileIO: ReadTime() FAILED\n" + back +
             ": snapshot 3, line 25: the time 20.00 ms is earlier than the snapshot before "
             "(40.00 ms)\n"},
        {empty + " -Events", 1, "", "tracechart: " + empty + " holds no snapshot\n"},
        {empty + " -Png " + png, 1, "", "tracechart: " + empty + " holds no snapshot\n"},
        {missing + " -Events", 1, "",
         "tracechart: TraceFileIO: unable to open input file\n" + missing +
             ": No such file or directory\n"},
        {Data + "tiny.trace -Csv", 2, "",
         "tracechart: -Csv goes with -Events (it lists the events as CSV)\n"
         "Try tracechart --help\n"},
    };
    for (const Case& c : cases) {
        std::string err, out;
        EXPECT_EQ(RunChart(c.args, err, out), c.status) << c.args;
        EXPECT_EQ(out, c.out) << c.args;
        EXPECT_EQ(err, c.err) << c.args;
        EXPECT_FALSE(std::ifstream(png).good()) << c.args << ": no chart from a bad trace";
    }
}

// On the test program's X server the chart opens a window titled after the trace, which
// stays until the program gets a break, then the program ends normally.
TEST(TracechartTest, ShowsItsWindowUntilABreak) {
    std::string display;
    REQUIRE_XVFB(display);
    ASSERT_EQ(xvfb::Missing({"xwininfo"}), "") << "needed beside Xvfb";
    // In the sanitizer build the display libraries' own leftovers (D-Bus, X11, SDL) are not
    // the program's leaks.
    const TempDir dir("vantor-tracechart");
    const std::string suppressions = dir.File("lsan.supp");
    std::ofstream(suppressions) << "leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\n";
    platform::SpawnOptions options;
    options.argv = {Bin + "/tracechart", Data + "tiny.trace"};
    options.Set("DISPLAY", display).Unset("WAYLAND_DISPLAY");
    options.Set("LSAN_OPTIONS", "suppressions=" + suppressions);
    options.in = platform::Stream::Null();
    options.out = platform::Stream::Null();
    options.err = platform::Stream::File(dir.File("err"));
    platform::Subprocess chart;
    const platform::OsResult started = chart.Start(options);
    ASSERT_TRUE(started.ok()) << started.Text();
    bool shown = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         !shown && !chart.Poll() && std::chrono::steady_clock::now() < deadline;) {
        shown = xvfb::X(display, "xwininfo -root -tree").find("Pucks held") != std::string::npos;
        if (!shown) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(shown) << "the window never showed; error output:\n" << Slurp(dir.File("err"));
    (void)chart.Signal(SIGINT);
    const std::optional<platform::ExitStatus> ended = chart.WaitFor(30s);
    ASSERT_TRUE(ended) << "no end within 30 s of the break";
    EXPECT_EQ(ended->Number(), 0) << Slurp(dir.File("err"));
}

} // namespace
