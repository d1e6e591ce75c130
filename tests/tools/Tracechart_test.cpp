// tracechart as a program: a small chart compared pixel by pixel with a committed
// picture, and its refusals of bad command lines.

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

// Runs tracechart without a display; returns its exit status, its error output in `err`.
int RunChart(const std::string& args, std::string& err) {
    const std::string errFile =
        ::testing::TempDir() + "tracechart_err_" + std::to_string(::getpid()) + ".txt";
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + Bin + "/tracechart " + args +
                            " >/dev/null 2>" + errFile;
    const int status = std::system(cmd.c_str());
    err.clear();
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) err.append(buffer, n);
        std::fclose(f);
    }
    std::remove(errFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
