// vantorexport: its schedules, options and pictures in-process, and the program against
// the viewer's own frames (drawn here the way the viewer draws them), for every kind of
// output and every refusal.

#include "graphics/Screen.h"
#include "model/TraceFileIO.h"
#include "platform/ProgramPipe.h"
#include "platform/Subprocess.h"
#include "support/DynStr.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/vantorexport/ExportOptions.h"
#include "tools/vantorexport/Picture.h"
#include "tools/vantorexport/Schedule.h"
#include "tools/vantorexport/Vantorexport.h"
#include "viewer/DrawingLayers.h"
#include "viewer/EventMarks.h"
#include "viewer/FrameComposer.h"
#include "viewer/StatusOverlay.h"
#include "viewer/VantorGraphics.h"
#include "viewer/ViewerModules.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Picture::Image;

const std::string Bin = buildpaths::BinDir();
const std::string Tiny = buildpaths::SourceDir() + "/tests/tools/data/tiny.trace";
// The long sample match. The stop-signal test exports the whole of it to a GIF, so that there is
// still work in progress when the signal arrives; tiny.trace, with five snapshots, is for the
// frame-by-frame comparisons.
const std::string Demo = buildpaths::SourceDir() + "/samples/demo.trace";
// The times of tiny.trace's five snapshots in milliseconds, as the trace holds them, while the
// options and the schedule functions take seconds: -From 0.5 means the entry 500. They must agree
// with the file, because the sheet test builds the captions it expects from them.
const std::vector<float> TinyTimes = {0, 500, 1000, 1500, 2000};

// ---- Schedules ----

TEST(VantorexportSchedule, AtPicksTheLastSnapshotAtOrBefore) {
    struct Case {
        double seconds;
        std::optional<long> index;
    };
    // Seconds against milliseconds: 0.4999 s is 499.9 ms, still before the snapshot at 500, so
    // index 0 stays; 0.5 s reaches it and gives 1. A time after the last snapshot gives the last
    // index here. The refusal of a time past the end of the match is the program's own check,
    // tested in BadInputGetsAMessageAndLeavesNoFile.
    const Case cases[] = {{0.0, 0},    {0.4999, 0}, {0.5, 1}, {0.5001, 1},
                          {1.9999, 3}, {2.0, 4},    {99.0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(Schedule::SnapshotAt(TinyTimes, c.seconds), c.index) << c.seconds;
    // A match that does not start at 0. 0.03 s is 30 ms, before the first snapshot at 33.33 ms, so
    // there is no snapshot to choose and the result is empty, not index 0.
    const std::vector<float> late = {33.33f, 66.67f};
    EXPECT_EQ(Schedule::SnapshotAt(late, 0.03), std::nullopt);
    // The float nearest to 33.33 is about 33.330002, a little above the 33.33 that 0.03333 s
    // stands for. A plain "at or before" comparison would find no snapshot, so the lookup has to
    // allow for the float's rounding.
    EXPECT_EQ(Schedule::SnapshotAt(late, 0.03333), 0) << "the time as the trace writes it";
    EXPECT_EQ(Schedule::SnapshotAt(late, 0.06667), 1);
}

TEST(VantorexportSchedule, RangesIncludeBothEnds) {
    struct Case {
        std::optional<double> from, to;
        bool any;
        long first, last;
    };
    // An empty bound leaves that end open. 0.51 to 1.49 s holds only the snapshot at 1000 ms, so
    // both indices are 2; 0.51 to 0.99 s falls between two snapshots, and 2.01 s starts after the
    // last one. With no snapshot in the range the result is false and both indices are -1.
    const Case cases[] = {
        {{}, {}, true, 0, 4},        {0.5, 1.5, true, 1, 3}, {0.51, 1.49, true, 2, 2},
        {0.51, 0.99, false, -1, -1}, {2.0, {}, true, 4, 4},  {2.01, {}, false, -1, -1},
    };
    for (const Case& c : cases) {
        // Started at 0, which no empty range may give back, so the -1 expected in those cases
        // shows that Range writes both outputs even when it returns false.
        long first = 0, last = 0;
        EXPECT_EQ(Schedule::Range(TinyTimes, c.from, c.to, first, last), c.any);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(VantorexportSchedule, GifDelaysFollowTheRecordedTimesAndSpeed) {
    struct Case {
        std::vector<float> times;
        double speed;
        std::vector<long> indices;
        std::vector<int> delays;
    };
    // Delays are in hundredths of a second, the unit of GIF files: 500 ms is 50 at speed 1 and 25
    // at speed 2. The last frame has no snapshot after it to measure to; in these cases it gets
    // the same delay as the frame before it, and a lone frame gets 2.
    const Case cases[] = {
        {TinyTimes, 1.0, {0, 1, 2, 3, 4}, {50, 50, 50, 50, 50}},
        {TinyTimes, 2.0, {0, 1, 2, 3, 4}, {25, 25, 25, 25, 25}},
        // 1/30 s apart: 3.33 hundredths, rounded on the running total.
        {{0, 33.33f, 66.67f, 100}, 1.0, {0, 1, 2, 3}, {3, 4, 3, 3}},
        // Too close at this speed: snapshots under 2 hundredths after the last shown go.
        {{0, 10, 20, 30, 40}, 1.0, {0, 2, 4}, {2, 2, 2}},
        {{0}, 1.0, {0}, {2}},
    };
    for (const Case& c : cases) {
        // The range is given by its first and last index, both included, hence size - 1. For the
        // thirtieths the running totals are 3.33, 6.67 and 10 hundredths, rounded to 3, 7 and 10;
        // their differences 3, 4 and 3 add up to the true length, where rounding each gap alone
        // would lose a hundredth.
        const auto frames =
            Schedule::GifFrames(c.times, 0, static_cast<long>(c.times.size()) - 1, c.speed);
        std::vector<long> indices;
        std::vector<int> delays;
        for (const auto& f : frames) {
            indices.push_back(f.index);
            delays.push_back(f.delay);
        }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(delays, c.delays);
    }
}

// Video frame k shows the last snapshot at or before the first one's time plus k * speed / fps.
// Both ends of the range get a frame, so 2 s at 4 frames a second and speed 1 make 2 * 4 + 1 = 9
// frames.
TEST(VantorexportSchedule, VideoSamplesTheMatchAtTheFrameRate) {
    struct Case {
        long first, last;
        int fps;
        double speed;
        std::vector<long> frames;
    };
    // At 4 frames a second the step is 0.25 s: frame 1 falls at 0.25 s, before the snapshot at 0.5
    // s, and repeats index 0. At 2 frames a second and speed 2 the step is 1 s of the match, so
    // indices 1 and 3 are passed over. The last case starts its clock at snapshot 1, not at the
    // start of the match.
    const Case cases[] = {
        {0, 4, 2, 1.0, {0, 1, 2, 3, 4}}, {0, 4, 4, 1.0, {0, 0, 1, 1, 2, 2, 3, 3, 4}},
        {0, 4, 2, 2.0, {0, 2, 4}},       {0, 4, 1, 2.0, {0, 4}},
        {1, 2, 2, 1.0, {1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Schedule::VideoFrames(TinyTimes, c.first, c.last, c.fps, c.speed), c.frames);
}

// Picks lie at equal steps from first to last, rounded to whole indices. Four picks over 0 to 4
// fall at 0, 1.33, 2.67 and 4, which gives 0, 1, 3, 4; the middle of 0 to 749 is 374.5 and goes up
// to 375. A range with fewer snapshots than cells gives each snapshot once, so the result may be
// shorter than asked.
TEST(VantorexportSchedule, SheetPicksAreEvenlySpacedWithBothEnds) {
    EXPECT_EQ(Schedule::SheetPicks(0, 4, 4), (std::vector<long>{0, 1, 3, 4}));
    EXPECT_EQ(Schedule::SheetPicks(0, 749, 3), (std::vector<long>{0, 375, 749}));
    EXPECT_EQ(Schedule::SheetPicks(2, 3, 4), (std::vector<long>{2, 3}));
    // A single pick cannot include both ends. It takes the last snapshot, the same one a plain PNG
    // export shows by default.
    EXPECT_EQ(Schedule::SheetPicks(0, 9, 1), (std::vector<long>{9}));
}

// ---- Options ----

struct ParseCase {
    // The arguments as Parse gets them, without the program's name in front.
    std::vector<std::string> args;
    std::string error; // empty: accepted
};

// Returns an empty string when Parse accepts `args`, otherwise its message. A refusal without a
// message would look like acceptance to the caller, so that combination is reported as a failure
// here.
std::string ParseError(const std::vector<std::string>& args, ExportOptions::Options& options) {
    std::vector<char*> argv;
    argv.reserve(args.size());
    // Parse takes writable char pointers as main has them, but these point into the caller's const
    // strings. Parse must therefore not write through them, and `args` has to stay alive for the
    // whole call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string error;
    if (ExportOptions::Parse(argv, options, error)) return "";
    EXPECT_FALSE(error.empty());
    return error;
}

TEST(VantorexportOptions, RefusesWhatItCannotUse) {
    // A refusal is matched by a fragment of its message, so the wording around it may change. The
    // word after an option that takes a value is that value even when it starts with a minus sign:
    // "-Frame -1" is refused for its number and not as an unknown option "-1". Repeats are found
    // whatever the spelling, and the message quotes the keyword as typed, as in "-at is given
    // twice".
    const ParseCase cases[] = {
        {{"t", "o.png"}, ""},
        {{"t", "o.PNG", "-frame", "3"}, ""},
        {{"t", "o%05d.png", "-From", "1", "-To", "2"}, ""},
        {{"t", "o.png", "-Sheet", "4x3", "-Scale", "0.25"}, ""},
        {{"t", "o.gif", "-Speed", "2"}, ""},
        {{"t", "o.webm", "-Fps", "60"}, ""},
        {{"t", "o.mp4", "-overlay"}, ""},
        {{"t"}, "a trace file and an output file are needed"},
        {{"t", "o.bmp"}, "unknown kind of output \".bmp\""},
        {{"t", "o"}, "unknown kind of output"},
        {{"t", "o.png", "-Scale", "5"}, "-Scale wants a factor from 0.25 to 4"},
        {{"t", "o.png", "-Scale", "0.2"}, "-Scale wants a factor from 0.25 to 4"},
        {{"t", "o.png", "-Frame", "-1"}, "-Frame wants a snapshot number"},
        {{"t", "o.png", "-Frame", "0"}, "-Frame wants a snapshot number (1 or more)"},
        {{"t", "o.png", "-At", "x"}, "-At wants seconds"},
        {{"t", "o.png", "-At", "1", "-Frame", "2"}, "give -At or -Frame, not both"},
        {{"t", "o.gif", "-At", "1"}, "-At and -Frame choose a single PNG frame"},
        {{"t", "o.png", "-From", "1"}, "-From and -To choose a range"},
        {{"t", "o.gif", "-From", "2", "-To", "1"}, "-From is after -To"},
        {{"t", "o.gif", "-Sheet", "2x2"}, "-Sheet writes a PNG"},
        {{"t", "o%d.png", "-Sheet", "2x2"}, "-Sheet makes one picture"},
        {{"t", "o.png", "-Sheet", "2by2"}, "-Sheet wants COLSxROWS"},
        {{"t", "o.png", "-Speed", "2"}, "-Speed applies to .gif and videos only"},
        {{"t", "o.gif", "-Fps", "2"}, "-Fps applies to .mp4 and .webm only"},
        {{"t", "o%s.png"}, "may hold only %d or %0Nd"},
        {{"t", "o%d%d.png"}, "more than one number field"},
        {{"t", "o%d.gif"}, "for PNG sequences only"},
        {{"t", "o.png", "-Bogus"}, "unknown option \"-Bogus\""},
        {{"-Bogus", "t", "o.png"}, "unknown option \"-Bogus\""},
        {{"t", "o.png", "-At"}, "-At wants a value after it"},
        {{"t", "o.png", "extra"}, "unexpected argument \"extra\""},
        {{"t", "o.png", "-At", "1", "-at=2"}, "-at is given twice"},
        {{"t", "o.png", "-Overlay=1"}, "-Overlay takes no value"},
        {{"t", "o.png", "-At=x"}, "-At wants seconds"},
        {{"t", "o.gif", "-Speed="}, "-Speed wants a factor"},
        {{"t", "o.png", "-Event", "3"}, ""},
        {{"t", "o.gif", "-Event", "2", "-Around", "0.5"}, ""},
        {{"t", "o%d.png", "-Event", "2", "-Around", "0"}, ""},
        {{"t", "o.png", "-Event", "0"}, "-Event wants an event number"},
        {{"t", "o.png", "-Event", "x"}, "-Event wants an event number"},
        {{"t", "o.gif", "-Event", "1", "-Around", "-1"}, "-Around wants seconds"},
        {{"t", "o.gif", "-Around", "1"}, "give -Event K with it"},
        {{"t", "o.png", "-Event", "1", "-Frame", "2"}, "-Event chooses the snapshot"},
        {{"t", "o.gif", "-Event", "1", "-Around", "1", "-From", "2"}, "-Event chooses"},
        {{"t", "o.png", "-Event", "1", "-Around", "1"}, "a single PNG shows the event"},
        {{"t", "o.gif", "-Event", "1"}, "needs -Around SECS"},
        {{"t", "o.gif", "-Debug", "d.txt", "-Layer", "aim"}, ""},
        {{"t", "o.png", "-Layer", "aim"}, "give -Debug FILE with it"},
        {{"t", "o.png", "-Debug="}, "-Debug wants a file of drawing records"},
        {{"t", "o.png", "-Debug", "d.txt", "-Layer="}, "-Layer wants a layer name"},
    };
    for (const ParseCase& c : cases) {
        // New options for each case, so that nothing set by an earlier command line can make a
        // later one pass or fail.
        ExportOptions::Options options;
        const std::string error = ParseError(c.args, options);
        // Accepted cases have to list at least a trace and an output, since the failure text below
        // reads args[1]. The case with one argument is a refusal and does not come this way.
        if (c.error.empty())
            EXPECT_EQ(error, "") << c.args[1];
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " / " << error;
    }
}

// A value follows its keyword after a blank or "=", keywords in any case, and a file name
// with blanks or quotes arrives as given.
TEST(VantorexportOptions, ValuesAfterABlankOrAnEqualsSignAreTheSame) {
    struct Case {
        std::vector<std::string> args;
        std::string trace, out;
        std::optional<double> at;
        std::optional<long> frame;
        double scale;
        bool overlay;
    };
    // Covers what is left at its default as well: no time, no frame, scale 1 and no overlay. An
    // equals sign separates a value only after a keyword, so the plain file name "c*d=e.png" stays
    // whole. The two files may also be given by keyword, with -Trace and -Out, in any order.
    const Case cases[] = {
        {{"t", "o.png", "-At=1"}, "t", "o.png", 1.0, {}, 1.0, false},
        {{"t", "o.png", "-AT", "1"}, "t", "o.png", 1.0, {}, 1.0, false},
        {{"-at=2.5", "t", "o.png", "-scale=0.5", "-OVERLAY"}, "t", "o.png", 2.5, {}, 0.5, true},
        {{"t", "o.png", "-Frame=7"}, "t", "o.png", {}, 7, 1.0, false},
        {{"-Out=o.png", "-Trace", "my \"match\".trace"},
         "my \"match\".trace",
         "o.png",
         {},
         {},
         1.0,
         false},
        {{"a b.trace", "c*d=e.png"}, "a b.trace", "c*d=e.png", {}, {}, 1.0, false},
    };
    for (const Case& c : cases) {
        ExportOptions::Options options;
        // Stops at a refused command line, because the fields compared below mean nothing after a
        // failed parse.
        ASSERT_EQ(ParseError(c.args, options), "") << c.args[0];
        EXPECT_EQ(options.trace, c.trace);
        EXPECT_EQ(options.out, c.out);
        EXPECT_EQ(options.at, c.at) << c.args[0];
        EXPECT_EQ(options.frame, c.frame);
        EXPECT_EQ(options.scale, c.scale);
        EXPECT_EQ(options.overlay, c.overlay);
    }
}

// The usage text lists every option of the table, so nothing parsed goes unexplained.
TEST(VantorexportOptions, UsageNamesEveryOptionOfTheTable) {
    const std::string usage = ExportOptions::Usage();
    EXPECT_EQ(usage.rfind("Usage: vantorexport TRACE OUT", 0), 0u) << usage;
    for (const ExportOptions::OptionSpec& o : ExportOptions::Table()) {
        // Entries without qualifiers are passed over: neither a usage line nor a template entry is
        // asked of them.
        if (*o.qualifiers == '\0') continue;
        // An option that takes a value is listed with the name of that value after one blank, a
        // switch by its keyword alone. The search below wants a line start and two blanks before
        // it and a blank after it, so a keyword that is merely the beginning of a longer one does
        // not count as listed.
        const std::string shown =
            std::string(o.keyword) + (*o.value ? std::string(" ") + o.value : "");
        EXPECT_NE(usage.find("\n  " + shown + " "), std::string::npos) << shown;
        EXPECT_NE(usage.find(o.help), std::string::npos) << o.keyword;
        EXPECT_NE(ExportOptions::Template().find(std::string(o.keyword) + o.qualifiers),
                  std::string::npos);
    }
}

TEST(VantorexportOptions, NumberFieldsAreFilledIn) {
    EXPECT_EQ(ExportOptions::NumberedName("f%d.png", 7), "f7.png");
    EXPECT_EQ(ExportOptions::NumberedName("a/f%05d.png", 42), "a/f00042.png");
    // The width in %03d is a minimum. A number with more digits is written in full, so long
    // sequences never get two pictures with the same name through cut-off digits.
    EXPECT_EQ(ExportOptions::NumberedName("%03d-x.png", 1234), "1234-x.png");
}

// ---- Pictures ----

Image Pixels(int w, int h, std::vector<uint8_t> grey) {
    // `grey` has one value a pixel, row after row from the top, and must not be longer than w * h,
    // since the loop does not check. Each value goes into all three channels, which is what lets
    // Greys read the picture back from one of them.
    Image image(w, h, platform::Rgb{});
    for (size_t i = 0; i < grey.size(); ++i)
        image.rgb[i * 3] = image.rgb[i * 3 + 1] = image.rgb[i * 3 + 2] = grey[i];
    return image;
}

std::vector<uint8_t> Greys(const Image& image) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < image.rgb.size(); i += 3) out.push_back(image.rgb[i]);
    return out;
}

TEST(VantorexportPicture, ScalesByNearestUpAndByBoxDown) {
    struct Case {
        double factor;
        int width, height;
        std::vector<uint8_t> greys;
    };
    const Image source = Pixels(4, 2, {0, 10, 100, 200, 20, 30, 50, 51});
    // Sides are rounded but never become 0: at 0.25 the height 2 * 0.25 = 0.5 comes out as 1. The
    // single box then covers the whole picture, and its mean 461 / 8 = 57.6 gives 58. Scaling up
    // repeats each pixel, so 2.0 turns every value into a 2 by 2 block.
    const Case cases[] = {
        {1.0, 4, 2, {0, 10, 100, 200, 20, 30, 50, 51}},
        {2.0, 8, 4, {0,  0,  10, 10, 100, 100, 200, 200, 0,  0,  10, 10, 100, 100, 200, 200,
                     20, 20, 30, 30, 50,  50,  51,  51,  20, 20, 30, 30, 50,  50,  51,  51}},
        // 2 by 2 boxes, rounded means: (0+10+20+30)/4 = 15, (100+200+50+51)/4 = 100.25.
        {0.5, 2, 1, {15, 100}},
        {0.25, 1, 1, {58}},
    };
    for (const Case& c : cases) {
        const Image out = Picture::Scale(source, c.factor);
        EXPECT_EQ(out.width, c.width) << c.factor;
        EXPECT_EQ(out.height, c.height) << c.factor;
        EXPECT_EQ(Greys(out), c.greys) << c.factor;
    }
    // 801 pixels is the side of the viewer's field. A quarter of it is 200.25, rounded to 200;
    // half of it is 400.5 and goes up to 401, the cell size the sheet test relies on.
    EXPECT_EQ(Picture::ScaledLength(801, 0.25), 200);
    EXPECT_EQ(Picture::ScaledLength(801, 4.0), 3204);
}

TEST(VantorexportPicture, VideoFramesAreStudioRangeYuv420WithEvenSides) {
    struct Case {
        const char* what;
        Image image;
        std::vector<uint8_t> planes; // Y, then U, then V
    };
    auto rgb = [](int w, int h, std::vector<platform::Rgb> pixels) {
        Image image(w, h, platform::Rgb{});
        for (size_t i = 0; i < pixels.size(); ++i) {
            image.rgb[i * 3] = pixels[i].r;
            image.rgb[i * 3 + 1] = pixels[i].g;
            image.rgb[i * 3 + 2] = pixels[i].b;
        }
        return image;
    };
    const platform::Rgb k{0, 0, 0}, white{255, 255, 255}, r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255};
    // Black is 16 and white 235 in Y, and 128 is no colour in U and V. Each 2 by 2 block has four
    // Y values and one U and one V, so a 2 by 2 picture takes 6 bytes and a 4 by 2 one 8 + 2 + 2 =
    // 12. In the mixed block the U values 90, 54, 240 and 128 add up to 512, whose mean is 128;
    // the V values do the same.
    const Case cases[] = {
        {"black", rgb(2, 2, {k, k, k, k}), {16, 16, 16, 16, 128, 128}},
        {"white", rgb(2, 2, {white, white, white, white}), {235, 235, 235, 235, 128, 128}},
        // BT.601: red 81/90/240, green 145/54/34, blue 41/240/110; chroma is the block mean
        // (green and padding: (54 + 54 + 128 + 128) / 4 = 91, (34 + 34 + 128 + 128) / 4 = 81).
        {"red", rgb(2, 2, {r, r, r, r}), {81, 81, 81, 81, 90, 240}},
        {"mixed block", rgb(2, 2, {r, g, b, white}), {81, 145, 41, 235, 128, 128}},
        // A 1 by 1 picture: padded with black to 2 by 2.
        {"odd sides", rgb(1, 1, {white}), {235, 16, 16, 16, 128, 128}},
        {"odd width",
         rgb(3, 2, {r, r, g, r, r, g}),
         {81, 81, 145, 16, 81, 81, 145, 16, 90, 91, 240, 81}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> planes;
        Picture::ToYuv420(c.image, planes);
        EXPECT_EQ(planes, c.planes) << c.what;
    }
    EXPECT_EQ(Picture::EvenLength(801), 802);
    EXPECT_EQ(Picture::EvenLength(200), 200);
}

// ---- The program ----

struct Decoded {
    // Empty when the whole file was decoded. It has to be checked before the picture is relied on,
    // because a file that breaks off while its pixels are read still gives an image of the right
    // size.
    std::string error;
    Image image;
};

Decoded ReadPng(const std::string& path) {
    Decoded d;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        d.error = path + ": " + png.message;
        return d;
    }
    // Set between the two libpng calls: the first one fills in the file's own format, and the
    // second converts to the one found here. With plain RGB and a row stride of 0 the rows arrive
    // packed at three bytes a pixel, the layout of Image, whatever kind of PNG the program wrote.
    png.format = PNG_FORMAT_RGB;
    d.image = Image(static_cast<int>(png.width), static_cast<int>(png.height), platform::Rgb{});
    if (png_image_finish_read(&png, nullptr, d.image.rgb.data(), 0, nullptr) == 0)
        d.error = path + ": " + png.message;
    return d;
}

// A file that cannot be opened gives an empty string and no error, so callers check for content
// before they compare.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number of pixels that differ, or -1 when the sizes differ.
long Differences(const Image& a, const Image& b) {
    // The -1 makes pictures of different sizes fail a check for 0 as well as a check for more than
    // some number of pixels. A check for "not 0" would accept it, so use that only on pictures
    // known to have the same size.
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
            ++n;
    return n;
}

class VantorexportProgram : public graphics_test::GraphicsTest {
  protected:
    // ViewerFrames draws in this process with the viewer's own code, so the fixture is given the
    // viewer's drawing modules.
    VantorexportProgram() : GraphicsTest(ViewerModules::Drawing()) {}
    void SetUp() override {
        // A failure here keeps the test body from running. Without a folder `dir` would be "/" and
        // the tests would write at the root. `dir` ends in a slash because the tests put file
        // names straight after it.
        ASSERT_FALSE(folder_.Path().empty());
        dir = folder_.Path() + "/";
    }

    // Runs vantorexport with the blank-separated `args` (and the environment changes of
    // `options`); the exit status, the error output in `err`.
    int Run(const std::string& args, std::string& err, platform::SpawnOptions options = {}) {
        // The arguments are split at blanks and no quoting is used here, so paths put into `args`
        // must not contain any.
        std::vector<std::string> argv = testrun::Words(args);
        argv.insert(argv.begin(), Bin + "/vantorexport");
        // Replaces whatever the caller chose for standard output. Only the exit status and the
        // error output can be examined through this helper; the help test, which needs both
        // streams, calls RunProgram itself.
        options.out = platform::Stream::Null();
        const platform::RunOutput run = testrun::RunProgram(argv, options);
        err = run.err;
        // A program ended by a signal, or one without an end, gives -1, which no test expects, so
        // a crash cannot pass for a refusal.
        return run.ended && run.ended->signal == 0 ? run.ended->code : -1;
    }

    // What the viewer's "Game" window shows for each snapshot of the trace: the viewer's
    // own steps (first frame into the cleared buffer, then swap, draw, show), read back
    // from the window's bitmap over the field it copies. With `statusSpeed` set, the
    // status box and timeline go over each frame as the viewer draws them while playing
    // at that speed with the whole file known.
    static std::vector<Image> ViewerFrames(const std::string& path,
                                           std::optional<float> statusSpeed = std::nullopt,
                                           const DrawingLayers::Index& drawings = {},
                                           int layerChoice = 0) {
        DynStr name;
        DynStr3::dStrInE(path, name);
        TraceFileIO::OpenInFile(name);
        dStrDispose(name);
        // The whole trace is read before anything is drawn, because the status box of even the
        // first frame shows the number of snapshots and the time of the last one. The reader works
        // on one open input file at a time, so it is closed here before another call opens its
        // own.
        std::vector<VantorSpecs::Snapshot> snapshots;
        VantorSpecs::Snapshot s;
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds))
            snapshots.push_back(s);
        TraceFileIO::CloseInFile();
        // One game screen at a time: a test may ask for several sets of frames.
        VantorGraphics::Term();
        VantorGraphics::InitGameScreen();
        // Belongs to the screen just opened. The next call of ViewerFrames ends that screen, so
        // this pointer must not be kept beyond the call; the images returned are copies and stay
        // good.
        const SimpleGraphics::ScreenPriv* priv = SimpleGraphics::ScreenPrivate(
            Obj::oo(VantorGraphics::GameScreen(), SimpleGraphics::ScreenClass()));
        MatchEvents::Finder events;
        // Every snapshot goes in before the first frame is drawn, so that each frame's timeline
        // can mark the events of the whole match and not just those up to its own snapshot.
        for (const VantorSpecs::Snapshot& snapshot : snapshots) events.Add(snapshot);
        std::vector<Image> frames;
        for (const VantorSpecs::Snapshot& snapshot : snapshots) {
            if (!frames.empty()) VantorGraphics::SwapDrawingBuffers();
            FrameComposer::Overlay overlay;
            // The frame is added to `frames` only at the end of the loop, so the size is this
            // snapshot's index counted from 0. The drawing records and the status box count from
            // 1: the record "2 circle ..." is found at index 1, and the box gets n + 1.
            overlay.drawings = drawings.ShapesAt(frames.size());
            overlay.layerChoice = layerChoice;
            // Drawings do not depend on the status: without a speed they still go over the frame,
            // but the box, the timeline and the event marks are left out.
            if (statusSpeed) {
                const std::size_t n = frames.size();
                overlay.status = true;
                overlay.box.timeMs = snapshot.time;
                overlay.box.number = n + 1;
                overlay.box.count = snapshots.size();
                overlay.box.lastTimeMs = snapshots.back().time;
                overlay.box.speed = *statusSpeed;
                const StatusOverlay::Sides sides = StatusOverlay::CountPucks(snapshot.pucks);
                overlay.box.red = sides.red;
                overlay.box.blue = sides.blue;
                overlay.box.drawings = drawings.ChoiceText(layerChoice);
                overlay.box.log = drawings.LogAt(n);
                overlay.fraction = StatusOverlay::SnapshotFraction(n, snapshots.size());
                FrameComposer::AddEvents(overlay, events, n, snapshots.size(),
                                         EventMarks::KindsOf(0));
            }
            FrameComposer::Compose(snapshot, overlay);
            VantorGraphics::ShowNextFrame();
            // Read only after ShowNextFrame, which brings the composed frame into the window. The
            // bitmap holds colour numbers, so each pixel has to go through the window's colour map
            // to become the RGB value a PNG holds.
            const platform::Bitmap& bitmap = priv->window->GetBitMap();
            const platform::ColorMap& colours = priv->window->GetColorMap();
            const SimpleGraphics::ScreenRect r = VantorGraphics::FieldRect();
            // Both corners of the field belong to it, hence the + 1 on each side.
            Image image(r.x1 - r.x0 + 1, r.y1 - r.y0 + 1, platform::Rgb{});
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const platform::Rgb c = colours.GetRGB(bitmap.Row(r.y0 + y)[r.x0 + x]);
                    uint8_t* p = image.At(x, y);
                    p[0] = c.r;
                    p[1] = c.g;
                    p[2] = c.b;
                }
            frames.push_back(image);
        }
        return frames;
    }

    // The colour of an entry of the graphics library's table in the game window.
    static platform::Rgb TableColour(uint32_t index) {
        // Needs an open game screen. ViewerFrames opens one and leaves it open, so a test calls
        // that first, even when it has no use for the frames.
        const SimpleGraphics::ScreenPriv* priv = SimpleGraphics::ScreenPrivate(
            Obj::oo(VantorGraphics::GameScreen(), SimpleGraphics::ScreenClass()));
        return priv->window->GetColorMap().GetRGB(SimpleGraphics::PCColor(index));
    }

    std::vector<std::string> Listing() const {
        // The names directly in the test's folder, hidden files and subfolders included but not
        // what the subfolders hold. They are sorted because a directory is read in no fixed order,
        // and tests compare the list as a whole.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A single PNG chosen by `option` with each case's value is the viewer's frame of
    // that case.
    struct Chosen {
        // The value as typed after the option, with the index of the expected viewer frame counted
        // from 0: -Event 4 is paired with 2.
        const char* value;
        size_t frame;
    };
    // `viewer` must hold the frames of tiny.trace. All cases write to the same chosen.png, which
    // stays in the folder and turns up in later listings. A failed run ends this helper only, and
    // the calling test goes on.
    void ExpectChosenFrames(const std::vector<Image>& viewer, const std::string& option,
                            std::initializer_list<Chosen> cases) {
        std::string err;
        for (const Chosen& c : cases) {
            const std::string out = dir + "chosen.png";
            ASSERT_EQ(Run(Tiny + " " + out + " " + option + " " + c.value, err), 0) << err;
            EXPECT_EQ(Differences(ReadPng(out).image, viewer[c.frame]), 0)
                << option << " " << c.value;
        }
    }

    // GoogleTest makes a new fixture for each test, so each starts with an empty folder of its
    // own. The tests that compare Listing with an exact set of names depend on that.
    const TempDir folder_{"vantorexport"};
    std::string dir;
};

TEST_F(VantorexportProgram, EveryExportedFrameIsTheViewersFrame) {
    const std::vector<Image> viewer = ViewerFrames(Tiny);
    // Checked before the frames are indexed: an unread trace would otherwise lead to reads beyond
    // the end of the vector.
    ASSERT_EQ(viewer.size(), 5u);
    ASSERT_NE(Differences(viewer[0], viewer[4]), 0) << "the trace must change over time";
    std::string err;
    // Single frames, each exported on its own (the default is the last snapshot); snapshot
    // numbers count from 1.
    for (long i = 0; i < 5; ++i) {
        const std::string out = dir + "frame" + std::to_string(i) + ".png";
        ASSERT_EQ(Run(Tiny + " " + out + " -Frame " + std::to_string(i + 1), err), 0) << err;
        const Decoded png = ReadPng(out);
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(Differences(png.image, viewer[static_cast<size_t>(i)]), 0) << "frame " << i;
    }
    ASSERT_EQ(Run(Tiny + " " + dir + "last.png", err), 0) << err;
    EXPECT_EQ(Differences(ReadPng(dir + "last.png").image, viewer[4]), 0);
    // A sequence, numbered by snapshot from 1, into a folder it makes.
    ASSERT_EQ(Run(Tiny + " " + dir + "seq/more/f%03d.png -From 0.5 -To 1.5", err), 0) << err;
    // 0.5 to 1.5 s covers indices 1 to 3, and the files carry the snapshot's number in the match,
    // not its place in the range: f002, f003 and f004. That is why f001 and f005 must be missing
    // afterwards.
    for (long i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seq/more/f%03ld.png", i + 1);
        EXPECT_EQ(Differences(ReadPng(dir + name).image, viewer[static_cast<size_t>(i)]), 0)
            << name;
    }
    EXPECT_FALSE(fs::exists(dir + "seq/more/f001.png"));
    EXPECT_FALSE(fs::exists(dir + "seq/more/f005.png"));
}

TEST_F(VantorexportProgram, AtChoosesTheSnapshotAtOrBeforeTheTime) {
    ExpectChosenFrames(ViewerFrames(Tiny), "-At",
                       {{"0.4999", 0}, {"0.5", 1}, {"0.5001", 1}, {"1.9", 3}, {"2", 4}});
}

// tiny.trace's events (tracechart -Events): 1-3 at snapshot 1 (0.5 s), 4-5 at 2, 6-7 at
// 3, 8-10 at 4.
TEST_F(VantorexportProgram, EventChoosesTheEventsSnapshotOrTheTimeAroundIt) {
    const std::vector<Image> viewer = ViewerFrames(Tiny);
    ExpectChosenFrames(viewer, "-Event", {{"1", 1}, {"3", 1}, {"4", 2}, {"7", 3}, {"10", 4}});
    std::string err;
    // An event number past the end gives status 1, unlike a -Frame or -At past the end, which
    // gives 2.
    EXPECT_EQ(Run(Tiny + " " + dir + "none.png -Event 11", err), 1);
    EXPECT_NE(err.find("-Event 11 is past the end"), std::string::npos) << err;
    EXPECT_NE(err.find("has 10 events"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "none.png"));
    // Half a second around event 4 (1.0 s): snapshots 2 to 4 (counted from 1).
    ASSERT_EQ(Run(Tiny + " " + dir + "around%03d.png -Event 4 -Around 0.5", err), 0) << err;
    // The whole listing is compared, which also shows that no picture outside the range was
    // written. chosen.png is what ExpectChosenFrames left behind.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"around002.png", "around003.png",
                                                   "around004.png", "chosen.png"}));
    for (long i = 1; i <= 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "around%03ld.png", i + 1);
        EXPECT_EQ(Differences(ReadPng(dir + name).image, viewer[static_cast<size_t>(i)]), 0)
            << name;
    }
}

TEST_F(VantorexportProgram, ScaledFramesAreTheViewersFrameScaled) {
    const std::vector<Image> viewer = ViewerFrames(Tiny);
    std::string err;
    for (const char* factor : {"0.25", "0.5", "2"}) {
        const std::string out = dir + "scaled.png";
        ASSERT_EQ(Run(Tiny + " " + out + " -Frame 3 -Scale " + factor, err), 0) << err;
        // The viewer's frame is scaled here by the same function the picture tests check on small
        // numbers, so a difference points to the way the program uses it, for example scaling
        // before drawing is complete. -Frame 3 is index 2.
        const Image expected = Picture::Scale(viewer[2], std::strtod(factor, nullptr));
        EXPECT_EQ(Differences(ReadPng(out).image, expected), 0) << "-Scale " << factor;
    }
}

TEST_F(VantorexportProgram, SameInputGivesTheSameBytes) {
    std::string err;
    for (const char* kind :
         {"a.png -Frame 3", "b.gif", "c.png -Sheet 2x2 -Scale 0.25", "d.gif -Scale 0.5"}) {
        // The file name is cut from the front of the case, so every case has to start with a name
        // of exactly five characters, such as "a.png".
        const std::string name = std::string(kind).substr(0, 5);
        ASSERT_EQ(Run(Tiny + " " + dir + kind, err), 0) << err;
        // Kept in memory, because the second run writes over the same file.
        const std::string first = ReadAll(dir + name);
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(Run(Tiny + " " + dir + kind, err), 0) << err;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the bytes of both files when
        // they differ.
        EXPECT_TRUE(first == ReadAll(dir + name)) << kind;
    }
}

TEST_F(VantorexportProgram, GifFramesAreTheViewersFramesWithTheirTimes) {
    const std::vector<Image> viewer = ViewerFrames(Tiny);
    std::string err;
    const std::string out = dir + "clip.gif";
    // The range holds indices 1 to 3, hence three frames. They are 500 ms apart in the match, and
    // at speed 2 that is 250 ms, or 25 hundredths.
    ASSERT_EQ(Run(Tiny + " " + out + " -From 0.5 -To 1.5 -Speed 2", err), 0) << err;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(out.c_str(), &code);
    ASSERT_NE(gif, nullptr) << GifErrorString(code);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    ASSERT_EQ(gif->ImageCount, 3);
    ASSERT_NE(gif->SColorMap, nullptr) << "one global palette";
    EXPECT_EQ(gif->SWidth, 801);
    // Each frame drawn over the one before, as a GIF viewer shows it.
    Image image(gif->SWidth, gif->SHeight, platform::Rgb{});
    // `image` is carried from one frame to the next, because a later frame may cover only part of
    // the picture and leave the rest to what is already there.
    for (int k = 0; k < 3; ++k) {
        const SavedImage& frame = gif->SavedImages[k];
        EXPECT_EQ(frame.ImageDesc.ColorMap, nullptr) << "no local palette";
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 25) << "half a second at speed 2";
        const GifImageDesc& d = frame.ImageDesc;
        // Stops before the copy below, which would write outside `image` if the frame's rectangle
        // did not fit.
        ASSERT_TRUE(d.Left >= 0 && d.Top >= 0 && d.Left + d.Width <= gif->SWidth &&
                    d.Top + d.Height <= gif->SHeight)
            << "frame " << k << " lies outside the picture";
        // Nothing lies under the first frame, so anything it did not cover would show the fill
        // colour of the picture.
        if (k == 0) {
            ASSERT_EQ(d.Width * d.Height, gif->SWidth * gif->SHeight) << "a whole first frame";
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = frame.RasterBits[y * d.Width + x];
                // A transparent pixel means "as in the frame before", so the value already in the
                // picture stays.
                if (index == control.TransparentColor) continue;
                const GifColorType c = gif->SColorMap->Colors[index];
                uint8_t* p = image.At(d.Left + x, d.Top + y);
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        // The export begins at index 1, so GIF frame k is compared with viewer frame k + 1.
        EXPECT_EQ(Differences(image, viewer[static_cast<size_t>(k) + 1]), 0) << "frame " << k;
    }
    DGifCloseFile(gif, &code);
    // The name of the application extension that carries a GIF's loop count; without it players
    // show the animation once.
    EXPECT_NE(ReadAll(out).find("NETSCAPE2.0"), std::string::npos) << "the GIF loops";
}

// The pictures an animated GIF shows, each frame drawn over the one before; empty with a
// message in `error` when the file does not decode.
std::vector<Image> ShownGifFrames(const std::string& path, std::string& error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        error = path + ": " + GifErrorString(code);
        return {};
    }
    std::vector<Image> shown;
    if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) {
        error = path + ": " + GifErrorString(gif->Error) + " (or no global palette)";
        DGifCloseFile(gif, &code);
        return {};
    }
    Image image(gif->SWidth, gif->SHeight, platform::Rgb{});
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& frame = gif->SavedImages[k];
        GraphicsControlBlock control{};
        // The zero left by the initialiser would name palette entry 0 as transparent. This value
        // equals no index, so a frame without a control block is drawn in full.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, k, &control);
        const GifImageDesc& d = frame.ImageDesc;
        // One bad frame gives up the whole result, so a caller gets either every frame or none
        // with a message.
        if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > gif->SWidth ||
            d.Top + d.Height > gif->SHeight) {
            error = path + ": frame " + std::to_string(k) + " lies outside the picture";
            DGifCloseFile(gif, &code);
            return {};
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = frame.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor) continue;
                const GifColorType c = gif->SColorMap->Colors[index];
                uint8_t* p = image.At(d.Left + x, d.Top + y);
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        // A copy of the picture as it stands now; the following frames go on drawing over the same
        // `image`.
        shown.push_back(image);
    }
    DGifCloseFile(gif, &code);
    return shown;
}

// -Overlay: the viewer's status box and timeline over the frame, for every kind; without
// it the frames stay bare (the other tests).
TEST_F(VantorexportProgram, OverlayIsTheViewersStatusOverEveryKind) {
    const std::vector<Image> bare = ViewerFrames(Tiny);
    // The status box shows the playing speed. Single pictures and sequences are compared with
    // speed 1, the GIF made with -Speed 2 with speed 2, so one set of frames would not do for
    // both.
    const std::vector<Image> atSpeed1 = ViewerFrames(Tiny, 1.0f);
    const std::vector<Image> atSpeed2 = ViewerFrames(Tiny, 2.0f);
    ASSERT_EQ(atSpeed1.size(), 5u);
    ASSERT_NE(Differences(atSpeed1[0], atSpeed2[0]), 0) << "the speed must show";
    std::string err;
    for (long i = 0; i < 5; ++i) {
        const std::string out = dir + "status" + std::to_string(i) + ".png";
        ASSERT_EQ(Run(Tiny + " " + out + " -Overlay -Frame " + std::to_string(i + 1), err), 0)
            << err;
        const Decoded png = ReadPng(out);
        ASSERT_EQ(png.error, "");
        const size_t k = static_cast<size_t>(i);
        EXPECT_EQ(Differences(png.image, atSpeed1[k]), 0) << "frame " << i;
        EXPECT_GT(Differences(png.image, bare[k]), 100) << "frame " << i << " has no overlay";
        if (i > 0) {
            EXPECT_GT(Differences(atSpeed1[k], atSpeed1[k - 1]), 0)
                << "the overlay follows the snapshot";
        }
    }
    // A sequence and a scaled frame.
    ASSERT_EQ(Run(Tiny + " " + dir + "seq%d.png -To 0.5 -Overlay", err), 0) << err;
    // -To without -From starts at the first snapshot, so 0.5 s takes in indices 0 and 1, written
    // as seq1.png and seq2.png.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(
            Differences(ReadPng(dir + "seq" + std::to_string(i + 1) + ".png").image, atSpeed1[i]),
            0)
            << "sequence " << i;
    ASSERT_EQ(Run(Tiny + " " + dir + "half.png -Frame 3 -Scale 0.5 -Overlay", err), 0) << err;
    // The expected picture is the viewer's frame with its status, scaled afterwards. The overlay
    // therefore has to be drawn at full size before the scaling and not onto the smaller picture.
    EXPECT_EQ(Differences(ReadPng(dir + "half.png").image, Picture::Scale(atSpeed1[2], 0.5)), 0);
    // A GIF: its frames go through the pen table, which must hold the overlay's pens.
    const std::string out = dir + "status.gif";
    ASSERT_EQ(Run(Tiny + " " + out + " -From 0.5 -To 1.5 -Speed 2 -Overlay", err), 0) << err;
    std::string error;
    const std::vector<Image> shown = ShownGifFrames(out, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(shown.size(), 3u);
    // The comparison is with frames of the whole match, so the box in a partial export still has
    // to give the snapshot's number and the count of the full trace, not those of the range.
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(Differences(shown[k], atSpeed2[k + 1]), 0) << "GIF frame " << k;
}

TEST_F(VantorexportProgram, SheetShowsEvenlySpacedFramesWithCaptions) {
    const std::vector<Image> viewer = ViewerFrames(Tiny);
    std::string err;
    const std::string out = dir + "sheet.png";
    ASSERT_EQ(Run(Tiny + " " + out + " -Sheet 2x2 -Scale 0.5", err), 0) << err;
    const Decoded sheet = ReadPng(out);
    ASSERT_EQ(sheet.error, "");
    // 801 * 0.5 = 400.5 is rounded up to 401. The gap runs around the sheet as well as between its
    // cells, so two columns need three gaps.
    const int cell = 401, gap = Vantorexport::SheetGap, caption = Vantorexport::CaptionHeight;
    ASSERT_EQ(sheet.image.width, 2 * cell + 3 * gap);
    ASSERT_EQ(sheet.image.height, 2 * (cell + caption) + 3 * gap);
    // What SheetPicks gives for four cells over indices 0 to 4.
    const size_t picks[] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k) {
        // Cells fill the sheet row by row: k = 3 is the second column of the second row, at x =
        // gap + 401 + gap. Each row is taller than its picture by the caption band under it, so
        // the step downwards includes both.
        const int x = gap + (k % 2) * (cell + gap);
        const int y = gap + (k / 2) * (cell + caption + gap);
        // Cut out one row at a time, because a row of the sheet is longer than a row of the cell.
        Image part(cell, cell, platform::Rgb{});
        for (int row = 0; row < cell; ++row)
            std::memcpy(part.At(0, row), sheet.image.At(x, y + row), static_cast<size_t>(cell) * 3);
        EXPECT_EQ(Differences(part, Picture::Scale(viewer[picks[k]], 0.5)), 0) << "cell " << k;
        // The caption band holds the time in black ink on the sheet's grey.
        Image band(cell, caption, platform::Rgb{0xAA, 0xAA, 0xAA});
        // Numbered from 1, as the viewer's status box counts.
        Picture::Caption(
            band, 1, 2,
            Vantorexport::CellCaption(TinyTimes[picks[k]], static_cast<long>(picks[k]) + 1),
            platform::Rgb{});
        Image written(cell, caption, platform::Rgb{});
        for (int row = 0; row < caption; ++row)
            std::memcpy(written.At(0, row), sheet.image.At(x, y + cell + row),
                        static_cast<size_t>(cell) * 3);
        EXPECT_EQ(Differences(written, band), 0) << "caption " << k;
        // If Caption drew nothing, both bands would be plain grey and the comparison above would
        // still hold.
        EXPECT_GT(Differences(band, Image(cell, caption, platform::Rgb{0xAA, 0xAA, 0xAA})), 20)
            << "the caption has ink";
    }
}

std::vector<BotDrawing::Record> DrawingRecords(const std::string& text) {
    BotDrawing::Reader reader;
    reader.Add(text);
    reader.Finish();
    return reader.Records();
}

// -Debug: a player's records drawn over the snapshot their first field numbers (from 1)
// and over no other, as the window's composer draws them; -Layer keeps one layer.
TEST_F(VantorexportProgram, DrawingsGoOverTheirOwnSnapshot) {
    // A record starts with its snapshot's number and its kind; shapes and texts then name a layer
    // and a colour. A log line belongs to no layer. Two layers on snapshot 2 let -Layer be tested
    // on one picture.
    const std::string records = "2 circle aim red 400 400 30\n"
                                "2 line aim yellow 100 700 300 700\n"
                                "2 text notes white 500 100 snapshot two\n"
                                "2 log aiming\n"
                                "4 cross notes magenta 400 400 20\n";
    const std::string file = dir + "drawings.txt";
    std::ofstream(file) << records;
    const DrawingLayers::Index drawings(DrawingRecords(records));
    const std::vector<Image> bare = ViewerFrames(Tiny);
    const std::vector<Image> drawn = ViewerFrames(Tiny, std::nullopt, drawings);
    // Layer choice 0, the default, shows all layers. 2 is the second one, notes, and so stands for
    // -Layer notes on the command line.
    const std::vector<Image> notes = ViewerFrames(Tiny, std::nullopt, drawings, 2);
    // Taken after the ViewerFrames calls, which have left the game screen with its colour table
    // open.
    const platform::Rgb red = TableColour(SimpleGraphics::RedColor);
    // The circle's leftmost point: field (370, 400), picture column 370, row 800 - 400.
    const auto at = [](const Image& image) {
        const uint8_t* p = image.At(370, 400);
        return platform::Rgb{p[0], p[1], p[2]};
    };
    ASSERT_FALSE(at(bare[1]) == red) << "the place must be free of red before the drawing";
    std::string err;
    for (long i = 0; i < 5; ++i) {
        const std::string out = dir + "drawn" + std::to_string(i) + ".png";
        ASSERT_EQ(
            Run(Tiny + " " + out + " -Debug " + file + " -Frame " + std::to_string(i + 1), err), 0)
            << err;
        const Decoded png = ReadPng(out);
        ASSERT_EQ(png.error, "");
        const size_t k = static_cast<size_t>(i);
        EXPECT_EQ(Differences(png.image, drawn[k]), 0) << "frame " << i;
        EXPECT_EQ(at(png.image) == red, i == 1) << "frame " << i;
        // Only snapshots 2 and 4 have drawings.
        EXPECT_EQ(Differences(png.image, bare[k]) > 0, i == 1 || i == 3) << "frame " << i;
    }
    ASSERT_EQ(Run(Tiny + " " + dir + "notes.png -Debug " + file + " -Layer notes -Frame 2", err), 0)
        << err;
    const Image layer = ReadPng(dir + "notes.png").image;
    EXPECT_EQ(Differences(layer, notes[1]), 0);
    EXPECT_FALSE(at(layer) == red) << "the circle is in layer aim";
    EXPECT_GT(Differences(layer, bare[1]), 0) << "the text is in layer notes";
    // With -Overlay the status box adds the snapshot's log line and the layer shown.
    ASSERT_EQ(
        Run(Tiny + " " + dir + "status.png -Debug " + file + " -Layer notes -Overlay -Frame 2",
            err),
        0)
        << err;
    EXPECT_EQ(
        Differences(ReadPng(dir + "status.png").image, ViewerFrames(Tiny, 1.0f, drawings, 2)[1]),
        0);
    // A GIF's pen table holds the drawings' colours.
    ASSERT_EQ(Run(Tiny + " " + dir + "drawn.gif -Debug " + file, err), 0) << err;
    std::string error;
    const std::vector<Image> shown = ShownGifFrames(dir + "drawn.gif", error);
    ASSERT_EQ(error, "");
    // Without a range the GIF covers all five snapshots, those without drawings included, so the
    // colours must also be right again once a drawing is gone.
    ASSERT_EQ(shown.size(), drawn.size());
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(Differences(shown[k], drawn[k]), 0) << "GIF frame " << k;
}

// A kit's bot under botcheck over the sample match: the drawings botcheck collects lie, in
// the exporter's picture, over the snapshot the bot answered, at the places they name.
TEST_F(VantorexportProgram, ABotsDrawingsFromBotcheckLieOverTheSnapshotItAnswered) {
    const std::string demo = buildpaths::SourceDir() + "/samples/demo.trace";
    const std::string file = dir + "collected.txt";
    const platform::RunOutput run =
        testrun::RunProgram({Bin + "/botcheck", "--trace", demo, "--turns", "30", "--limit-ms",
                             "1000", "--debug-out", file, "--", Bin + "/kitbot"});
    ASSERT_EQ(run.Status(), 0) << run.out << run.err;
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    // The kit aims at a puck each turn: a white circle around it, a yellow line to it.
    const BotDrawing::Record* circle = nullptr;
    // Has to outlive `circle`, which points into it. The loop runs to the end, so the last circle
    // the bot drew is the one examined.
    const std::vector<BotDrawing::Record> records = DrawingRecords(text.str());
    for (const BotDrawing::Record& r : records)
        if (r.kind == BotDrawing::Kind::Circle) circle = &r;
    ASSERT_NE(circle, nullptr) << text.str();
    // A record's turn counts from 1 just as -Frame does, so it is passed on unchanged.
    const std::string frame = std::to_string(circle->turn);
    std::string err;
    // The same snapshot without and with the drawings: whatever differs between the two pictures
    // comes from the drawings alone.
    ASSERT_EQ(Run(demo + " " + dir + "bare.png -Frame " + frame, err), 0) << err;
    ASSERT_EQ(Run(demo + " " + dir + "drawn.png -Frame " + frame + " -Debug " + file, err), 0)
        << err;
    const Image bare = ReadPng(dir + "bare.png").image;
    const Image drawn = ReadPng(dir + "drawn.png").image;
    ASSERT_EQ(drawn.width, bare.width);
    ViewerFrames(Tiny); // Opens the game screen, whose colour table gives the inks.
    const platform::Rgb white = TableColour(SimpleGraphics::White);
    const platform::Rgb yellow = TableColour(SimpleGraphics::YellowColor);
    // Field (x, y) is picture column x, row 800 - y; a pixel either way for the rounding.
    const auto whiteNear = [&](const Image& image, float x, float y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int column = static_cast<int>(std::lround(x)) + dx;
                const int row = static_cast<int>(std::lround(800.0f - y)) + dy;
                // A circle near the edge may reach outside the picture; such points are skipped
                // and not read.
                if (column < 0 || row < 0 || column >= image.width || row >= image.height) continue;
                const uint8_t* p = image.At(column, row);
                if (platform::Rgb{p[0], p[1], p[2]} == white) return true;
            }
        }
        return false;
    };
    // The leftmost and rightmost points of the circle. The bare picture must have no white there,
    // or finding it in the other one would prove nothing.
    for (const float side : {-1.0f, 1.0f}) {
        const float x = circle->a.x + side * circle->size;
        EXPECT_TRUE(whiteNear(drawn, x, circle->a.y)) << "snapshot " << frame << " x " << x;
        EXPECT_FALSE(whiteNear(bare, x, circle->a.y)) << "snapshot " << frame << " x " << x;
    }
    // Whatever the drawings changed is in their colours, and the circle is on its ring.
    long onRing = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            if (std::memcmp(drawn.At(x, y), bare.At(x, y), 3) == 0) continue;
            const uint8_t* p = drawn.At(x, y);
            const platform::Rgb c{p[0], p[1], p[2]};
            ASSERT_TRUE(c == white || c == yellow) << "pixel " << x << "," << y;
            // Pixel rows count downwards and field heights upwards, so row y is turned back into
            // 800 - y before its distance from the centre is taken.
            const double distance = std::hypot(x - circle->a.x, (800 - y) - circle->a.y);
            // Drawn pixels sit on whole coordinates and so lie a little beside the true ring; 1.5
            // allows for that. Changed pixels farther off, such as those of the line, are allowed
            // but not counted.
            if (c == white && std::abs(distance - circle->size) < 1.5) ++onRing;
        }
    }
    EXPECT_GT(onRing, 10) << "snapshot " << frame;
}

// A -Debug file that cannot be read, or a -Layer it lacks, is refused with one line and
// no output; lines that do not read are warnings, and the rest is drawn.
TEST_F(VantorexportProgram, BadDrawingFilesAreRefusedOrWarnedAbout) {
    const std::string file = dir + "d.txt";
    // One record that reads, one with an unknown colour and one without a turn number. The file
    // therefore has a single layer, aim, which makes -Layer notes a refusal.
    std::ofstream(file) << "2 circle aim red 400 400 30\n2 circle aim pink 1 2 3\nbad\n";
    struct Case {
        std::string args;
        std::string err; // the whole error output
    };
    const Case cases[] = {
        {"-Debug " + dir + "none.txt",
         "vantorexport: -Debug: cannot open " + dir + "none.txt: No such file or directory\n"},
        {"-Debug " + file + " -Layer notes",
         "vantorexport: -Debug " + file + ": line 2 (turn 2): unknown colour \"pink\"\n" +
             "vantorexport: -Debug " + file +
             ": line 3: the line does not start with a turn number (0 or more): \"bad\"\n" +
             "vantorexport: -Debug " + file +
             ": 2 lines not read; the records that read are drawn\n" +
             "vantorexport: -Layer notes: " + file + " has no such layer (its layers: aim)\n"},
    };
    std::string err;
    for (const Case& c : cases) {
        EXPECT_EQ(Run(Tiny + " " + dir + "o.png " + c.args, err), 2) << c.args;
        EXPECT_EQ(err, c.err);
        EXPECT_FALSE(fs::exists(dir + "o.png"));
    }
    ASSERT_EQ(Run(Tiny + " " + dir + "o.png -Frame 2 -Debug " + file, err), 0) << err;
    // Position 0: the first warning has to open the error output of a run that still ends with
    // status 0.
    EXPECT_EQ(err.find("vantorexport: -Debug " + file + ": line 2 (turn 2)"), 0u) << err;
    // Built from the good line alone, so the export must look as if the two unreadable lines were
    // not in the file.
    const DrawingLayers::Index drawings(DrawingRecords("2 circle aim red 400 400 30\n"));
    EXPECT_EQ(
        Differences(ReadPng(dir + "o.png").image, ViewerFrames(Tiny, std::nullopt, drawings)[1]),
        0);
}

TEST_F(VantorexportProgram, BadInputGetsAMessageAndLeavesNoFile) {
    // A trace whose third snapshot has a broken puck count.
    std::string text = ReadAll(Tiny);
    size_t at = text.find("snapshot  1000.00");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', at) + 1;
    text.replace(at, text.find('\n', at) - at, "many");
    std::ofstream(dir + "bad.trace") << text;
    std::ofstream(dir + "empty.trace") << "# nothing\n";
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // Status 2 is for command lines that ask for something impossible, a time or frame past the
    // end included; status 1 is for a trace, range or folder that fails. A single picture does not
    // make its folder, while a numbered sequence does. Files cannot be created in /proc even by
    // root, so those cases do not depend on who runs the test.
    const Case cases[] = {
        {dir + "bad.trace " + dir + "o.png", 1,
         "bad.trace: snapshot 3, line 251: the puck count \"many\" is not a whole number"},
        {dir + "bad.trace " + dir + "o.gif", 1, "TraceFileIO: ReadPucks() FAILED"},
        {dir + "missing.trace " + dir + "o.png", 1, "cannot open the trace"},
        {dir + "empty.trace " + dir + "o.png", 1, "holds no snapshot"},
        {Tiny + " " + dir + "o.gif -From 0.6 -To 0.9", 1,
         "no snapshot between 0.600 s and 0.900 s"},
        {Tiny + " " + dir + "o.bmp", 2, "unknown kind of output \".bmp\""},
        {Tiny + " " + dir + "nofolder/o.png", 1, "cannot write in the folder"},
        {dir + "bad.trace " + dir + "made/f%d.png", 1, "TraceFileIO: ReadPucks() FAILED"},
        {Tiny + " /proc/vantor/f%d.png", 1, "cannot make the folder /proc/vantor"},
        {Tiny + " /proc/vantorexport.png", 1, "cannot write in the folder /proc/"},
        // Past the end, by the viewer's rule for -Start.
        {Tiny + " " + dir + "o.png -Frame 6", 2,
         "-Frame 6: past the end of the match (last snapshot 5 at 2.00 s)"},
        {Tiny + " " + dir + "o.png -At 2.001", 2,
         "-At 2.001: past the end of the match (last snapshot 5 at 2.00 s)"},
        {Tiny + " " + dir + "o.png -At 60", 2, "-At 60: past the end"},
        {Tiny + " " + dir + "o.png -Scale 8", 2, "-Scale wants a factor from 0.25 to 4"},
        {Tiny + " " + dir, 2, "unknown kind of output"},
    };
    // Taken after the two bad traces are written. The same list is expected after every case, so
    // neither a partial file nor the folder "made", asked for with a broken trace, may remain.
    const std::vector<std::string> before = Listing();
    std::string err;
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args, err), c.status) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
        EXPECT_EQ(Listing(), before) << c.args;
    }
}

TEST_F(VantorexportProgram, HelpShowsTheUsage) {
    for (const char* ask : {"--help", "?"}) {
        const platform::RunOutput run = testrun::RunProgram({Bin + "/vantorexport", ask});
        EXPECT_EQ(run.Status(), 0);
        // The two streams are joined, so the usage may go to either of them.
        EXPECT_NE((run.out + run.err).find("Usage: vantorexport TRACE OUT"), std::string::npos);
    }
}

// Ctrl-C, `timeout` (SIGTERM) and a closing terminal (SIGHUP) stop an export between two
// frames: the partial file goes and the status is the shell's for the signal.
TEST_F(VantorexportProgram, StopSignalsRemoveThePartialFile) {
    struct Case {
        int signal;
        int status;
    };
    // The statuses are 128 plus the signal's number: 2 for SIGINT, 15 for SIGTERM and 1 for
    // SIGHUP. The cases share one folder, so each has to leave it empty for the next.
    for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
        const std::string out = dir + "long.gif";
        platform::SpawnOptions options;
        options.argv = {Bin + "/vantorexport", Demo, out};
        options.in = platform::Stream::Null();
        options.out = platform::Stream::Null();
        options.err = platform::Stream::Null();
        platform::Subprocess exporter;
        const platform::OsResult started = exporter.Start(options);
        ASSERT_TRUE(started.ok()) << started.Text();
        // Wait (bounded) for the temporary file, then stop it.
        bool writing = false;
        // Signalling only once the temporary file exists makes sure there is something to remove.
        // The loop also ends when the exporter stops by itself, so an early failure is reported at
        // once and not after the full 30 s.
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !writing && !exporter.Poll() && std::chrono::steady_clock::now() < deadline;) {
            for (const std::string& name : Listing())
                if (name.rfind(".vantorexport-", 0) == 0) writing = true;
            if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(writing) << "no temporary file within 30 s";
        (void)exporter.Signal(c.signal);
        const std::optional<platform::ExitStatus> ended =
            exporter.WaitFor(std::chrono::seconds(30));
        ASSERT_TRUE(ended) << "no end within 30 s of signal " << c.signal;
        EXPECT_EQ(ended->Number(), c.status) << "signal " << c.signal;
        // Neither the hidden temporary file nor long.gif may be there: the output must not appear
        // under its own name unless the export was completed.
        EXPECT_TRUE(Listing().empty())
            << "left behind: " << (Listing().empty() ? "" : Listing()[0]);
    }
}

// A run removes the temporary files that runs killed outright left in its output's folder,
// and nothing else: not a live process's file, not another name, not another folder.
TEST_F(VantorexportProgram, LeftoversOfDeadRunsAreRemoved) {
    platform::SpawnOptions done;
    done.argv = {"/bin/true"};
    platform::Subprocess gone;
    // A process that starts and ends at once provides an id that belongs to no running process
    // when the exporter looks.
    ASSERT_TRUE(gone.Start(done).ok());
    const std::string deadPid = std::to_string(gone.Pid());
    ASSERT_TRUE(gone.WaitFor(std::chrono::seconds(30)));
    // This test's own id, which is certain to be alive during the run below.
    const std::string livePid = std::to_string(getpid());
    fs::create_directory(dir + "other");
    // The form the clean-up looks for: the hidden prefix, the digits of a process id, then a dash
    // and more. The names in `kept` each break one part of it or name a live process.
    const std::string dead = ".vantorexport-" + deadPid + "-0-x.mp4";
    const std::vector<std::string> kept = {
        ".vantorexport-" + livePid + "-0-x.mp4",  // a run still writing
        ".vantorexport-x" + deadPid + "-0-x.mp4", // not the pattern
        ".vantorexport-" + deadPid,               // not the pattern
        "vantorexport-" + deadPid + "-0-x.mp4",   // not hidden
    };
    for (const std::string& name : kept) std::ofstream(dir + name) << "x";
    std::ofstream(dir + dead) << "partial";
    std::ofstream(dir + ".vantorexport-0-old.gif") << "partial"; // no process has id 0
    // The same name as the leftover that has to go, but in a folder the export does not write to.
    std::ofstream(dir + "other/" + dead) << "partial";
    std::string err;
    ASSERT_EQ(Run(Tiny + " " + dir + "last.png", err), 0) << err;
    // Everything kept, the new picture and the subfolder. The dead run's file and the one with id
    // 0 are left out, so the comparison fails if either survives.
    std::vector<std::string> expected = kept;
    expected.push_back("last.png");
    expected.push_back("other");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
    EXPECT_TRUE(fs::exists(dir + "other/" + dead)) << "another folder is left alone";
}

TEST_F(VantorexportProgram, VideoWithoutFfmpegSaysWhichPackage) {
    std::string err;
    platform::SpawnOptions noFfmpeg;
    // A folder that does not exist, so ffmpeg is not found even where it is installed. The
    // exporter itself is started by its full path and does not need PATH.
    noFfmpeg.Set("PATH", dir + "nothing");
    EXPECT_EQ(Run(Tiny + " " + dir + "o.mp4", err, noFfmpeg), 2);
    EXPECT_NE(err.find("install the Debian package ffmpeg"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(Listing().empty());
}

TEST_F(VantorexportProgram, VideoHasTheFramesAndSizeAsked) {
    const std::string ffprobe = platform::FindProgram("ffprobe");
    if (ffprobe.empty() || platform::FindProgram("ffmpeg").empty())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed (Debian package ffmpeg)";
    struct Case {
        const char* name;
        const char* options;
        const char* expected; // width,height,frames
    };
    // 2 s at 5 frames a second: 11 frames; 801 * 0.25 = 200 pixels; at scale 0.5, 401
    // is padded to the even 402.
    const Case cases[] = {{"clip.mp4", "-Fps 5 -Scale 0.25", "200,200,11"},
                          {"clip.webm", "-Fps 2 -Scale 0.5", "402,402,5"}};
    std::string err;
    for (const Case& c : cases) {
        const std::string out = dir + c.name;
        ASSERT_EQ(Run(Tiny + " " + out + " " + c.options, err), 0) << err;
        // With -count_frames ffprobe decodes the stream and counts, so the number is that of the
        // frames really in the file and not one taken from its header.
        const platform::RunOutput probe = testrun::RunProgram(
            {ffprobe, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=width,height,nb_read_frames", "-of", "csv=p=0", out});
        ASSERT_EQ(probe.Status(), 0) << probe.err;
        // ffprobe may end its line with a comma as well as a newline, so both are taken off before
        // the comparison.
        std::string line = probe.out;
        while (!line.empty() && (line.back() == '\n' || line.back() == ',')) line.pop_back();
        EXPECT_EQ(line, c.expected) << c.name;
        // Each video goes once it is checked, so that whatever the last listing finds is a file
        // the exporter left behind.
        std::remove(out.c_str());
    }
    EXPECT_TRUE(Listing().empty());
}

} // namespace
