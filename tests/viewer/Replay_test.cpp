// Runs the real vantorscope binary headless, with the requesters answered from
// VANTOR_ANSWERS, and checks its output, its requesters and its exit status.

#include "platform/Subprocess.h"
#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Outcome {
    int status = -1; // Exit status, or 128 + signal.
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every run here ends within seconds; a hang is a failure, not a stuck suite.
constexpr auto RunBound = 30s;

class ReplayTest : public ::testing::Test {
  protected:
    // A snapshot with `red` red and `blue` blue pucks (the rest neutral) and short trails.
    static std::string Snapshot(double timeMs, int red, int blue) {
        std::string s = "snapshot " + std::to_string(timeMs) + "\n112\n";
        for (int i = 0; i < 112; ++i) {
            const int colour = i < red ? 0 : i < red + blue ? 1 : 2;
            s += std::to_string(10 + 7 * (i % 100)) + " " + std::to_string(20 + 6 * (i / 10)) +
                 " " + std::to_string(colour) + "\n";
        }
        s += "4\n100 100 0\n700 100 1\n100 700 0\n700 700 1\n2\n";
        s += "200 400 0.5 0\n3 180 400 190 400 200 400\n";
        s += "600 400 3.1 1\n2 620 400 600 400\n";
        return s;
    }

    std::string Trace(const std::string& name, const std::string& text) {
        std::ofstream(dir_.File(name), std::ios::binary) << text;
        return dir_.File(name);
    }

    // vantorscope with `args`, headless, its requesters answered from `answers`.
    platform::SpawnOptions Viewer(const std::vector<std::string>& args,
                                  const std::string& answers) {
        platform::SpawnOptions options;
        options.argv = {buildpaths::BinDir() + "/vantorscope"};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        options.Unset("DISPLAY").Unset("WAYLAND_DISPLAY").Set("VANTOR_ANSWERS", answers);
        return options;
    }

    Outcome Run(const std::vector<std::string>& args, const std::string& answers) {
        const platform::SpawnOptions options = Viewer(args, answers);
        const platform::RunOutput run = testrun::RunProgram(options.argv, options, RunBound);
        return {run.Status(), run.out, run.err};
    }

    // As Run, with Ctrl-C (SIGINT) sent once the first paced frame is shown.
    Outcome RunAndBreak(const std::vector<std::string>& args, const std::string& answers) {
        platform::SpawnOptions options = Viewer(args, answers);
        const std::string log = dir_.File("frames");
        options.Set("VANTOR_FRAME_LOG", log);
        options.in = platform::Stream::Null();
        options.out = platform::Stream::Pipe();
        options.err = platform::Stream::Pipe();
        platform::Subprocess viewer;
        const platform::OsResult started = viewer.Start(options);
        if (!started.ok()) {
            ADD_FAILURE() << started.Text();
            return {};
        }
        bool shown = false;
        for (const auto deadline = std::chrono::steady_clock::now() + RunBound;
             !shown && !viewer.Poll() && std::chrono::steady_clock::now() < deadline;) {
            shown = ReadFile(log).find('\n') != std::string::npos;
            if (!shown) std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(shown) << "no frame shown";
        (void)viewer.Signal(SIGINT);
        const platform::RunOutput run = viewer.Collect(RunBound);
        EXPECT_FALSE(run.timedOut()) << "vantorscope did not end";
        return {run.Status(), run.out, run.err};
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    const TempDir dir_{"vantor-replay"};
};

// The elapsed time of the result's last line ("<s>.<tenth> secs elapsed") in tenths, or -1.
int ElapsedTenths(const std::string& out) {
    const size_t end = out.rfind(" secs elapsed\n");
    if (end == std::string::npos || end + 14 != out.size()) return -1;
    const size_t start = out.rfind('\n', end) + 1;
    const std::string number = out.substr(start, end - start);
    const size_t dot = number.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 2 != number.size()) return -1;
    if (number.find_first_not_of("0123456789.") != std::string::npos) return -1;
    return std::stoi(number.substr(0, dot)) * 10 + (number[dot + 1] - '0');
}

// The requester lines of DebugPause ("<n>   vantorscope DebugPause") with a given text.
std::string Pause(const std::string& text) {
    return "vantorscope DebugPause] " + text + " [";
}

TEST_F(ReplayTest, OneSnapshotPrintsTheResultAndTheFinalPause) {
    const Outcome o = Run({Trace("one.trace", Snapshot(0, 60, 50) + "end\n")}, "Cont");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string counts = "\nRed  =  60\nBlue =  50\n";
    EXPECT_EQ(o.out.substr(0, counts.size()), counts) << o.out;
    EXPECT_EQ(o.out.size(), counts.size() + std::string("0.0 secs elapsed\n").size()) << o.out;
    const int tenths = ElapsedTenths(o.out);
    EXPECT_TRUE(tenths >= 0 && tenths < 10) << o.out;
    EXPECT_EQ(Count(o.err, Pause("Fin")), 1) << o.err;
}

TEST_F(ReplayTest, FailuresStopWithTheirMessageAndNoResult) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    std::string badPucks = Snapshot(0, 1, 1);
    badPucks.replace(badPucks.find("\n112\n"), 5, "\n113\n");
    const Case cases[] = {
        {"no snapshot",
         {Trace("empty.trace", "header\nend\n")},
         "Vantorscope: GetNextState FAIL\n" + dir_.File("empty.trace") + " holds no snapshot"},
        {"bad puck count", {Trace("bad.trace", badPucks)}, "TraceFileIO: ReadPucks() FAILED"},
        {"bad second snapshot",
         {Trace("bad2.trace", Snapshot(0, 1, 1) + "snapshot 40\n112\n1 2\n")},
         "TraceFileIO: ReadPucks() FAILED"},
        {"bad time", {Trace("time.trace", "snapshot x\n")}, "TraceFileIO: ReadTime() FAILED"},
        {"negative time",
         {Trace("neg.trace", Snapshot(0, 1, 1) + Snapshot(-40, 1, 1))},
         "TraceFileIO: ReadTime() FAILED\n" + dir_.File("neg.trace") +
             ": snapshot 2, line 125: the time -40.00 ms is before the start of the match"},
        {"missing file", {dir_.File("nothing.trace")}, "TraceFileIO: unable to open input file"},
        {"no arguments", {}, "Bad CLI Params"},
        {"unknown keyword", {"-Speed", "3"}, "Bad CLI Params"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args, "Ok");
        EXPECT_NE(o.status, 0) << c.name;
        EXPECT_NE(o.err.find("Assertion vantorscope: " + c.message), std::string::npos)
            << c.name << ": " << o.err;
        EXPECT_EQ(o.out.find("Red  ="), std::string::npos) << c.name;
    }
}

TEST_F(ReplayTest, PauseAnswersDecideWhetherTheReplayStopsAgain) {
    const std::string trace =
        Trace("three.trace", Snapshot(0, 1, 2) + Snapshot(40, 3, 4) + Snapshot(80, 5, 6));
    struct Case {
        const char* answers;
        int status;
        int framePauses;
        bool result;
    };
    const Case cases[] = {
        {"Cont,Cont,Cont", 0, 2, true}, // After each of the two later frames, then "Fin".
        {"Off,Cont", 0, 1, true},       // Off: the rest plays without stopping.
        {"Halt", 1, 1, false},          // Halt: the assertion "Ending".
    };
    for (const Case& c : cases) {
        const Outcome o = Run({trace, "-Pause"}, c.answers);
        EXPECT_EQ(o.status, c.status) << c.answers << o.err;
        EXPECT_EQ(Count(o.err, Pause("Frame")), c.framePauses) << c.answers << o.err;
        EXPECT_EQ(o.out.find("Red  =   5\nBlue =   6\n") != std::string::npos, c.result) << o.out;
        if (!c.result) {
            EXPECT_NE(o.err.find("Ending"), std::string::npos);
        }
    }
}

TEST_F(ReplayTest, BreakBetweenFramesEndsTheReplayWithTheResult) {
    std::string text;
    for (int i = 0; i < 250; ++i) text += Snapshot(40.0 * i, i % 100, 3); // 10 s of frames.
    const auto started = std::chrono::steady_clock::now();
    const Outcome o = RunAndBreak({Trace("long.trace", text)}, "Cont");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Red  ="), std::string::npos) << o.out;
    EXPECT_EQ(Count(o.err, Pause("Fin")), 1) << o.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
}

TEST_F(ReplayTest, DeadlinesCountFromTheFirstFrameShown) {
    // Frames at 1000 .. 1900 ms: each is due at the first frame's showing plus its own
    // time, so the last comes 1.9 s after it (the first time is not subtracted).
    std::string text;
    for (int i = 0; i < 10; ++i) text += Snapshot(1000 + 100.0 * i, 1, 1);
    const Outcome o = Run({Trace("paced.trace", text)}, "Cont");
    EXPECT_EQ(o.status, 0) << o.err;
    const int tenths = ElapsedTenths(o.out);
    EXPECT_GE(tenths, 19) << o.out;
    EXPECT_LT(tenths, 60) << o.out;
}

TEST_F(ReplayTest, StartAndSpeedChooseWhereAndHowFastTheReplayRuns) {
    // Snapshots 0.5 s apart with 0 .. 9 red pucks: the result tells the last one shown.
    std::string text = "header\n";
    for (int i = 0; i < 10; ++i) text += Snapshot(500.0 * i, i, 1);
    const std::string trace = Trace("ten.trace", text);
    struct Case {
        std::vector<std::string> args;
        int tenthsFrom, tenthsTo; // Elapsed time bounds.
    };
    const Case cases[] = {
        {{trace}, 45, 70},                           // 4.5 s as recorded.
        {{trace, "-Speed", "2"}, 22, 45},            // Twice as fast.
        {{trace, "-Start", "3.9"}, 10, 30},          // From 3.5 s: 1 s left.
        {{trace, "-Speed=4", "-Start", "2"}, 5, 20}, // From 2 s: 2.5 s at 4x.
        {{trace, "-Start", "4.5"}, 0, 5},            // The last one.
        {{trace, "-Start", "0", "-Pause"}, 45, 70},  // As without -Start.
    };
    for (const Case& c : cases) {
        std::string answers = "Off,Cont";
        const Outcome o = Run(c.args, answers);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(o.status, 0) << line << o.err;
        EXPECT_EQ(o.out.rfind("\nRed  =   9\nBlue =   1\n", 0), 0u) << line << o.out;
        const int tenths = ElapsedTenths(o.out);
        EXPECT_GE(tenths, c.tenthsFrom) << line << o.out;
        EXPECT_LE(tenths, c.tenthsTo) << line << o.out;
    }
}

TEST_F(ReplayTest, HighSpeedsKeepTheirPaceWhenSnapshotsComeFasterThanTheDisplay) {
    // 250 snapshots 40 ms apart (9.96 s): from 4x on they fall due faster than the 60 Hz
    // refresh, which then shows the latest one due. The result is the last snapshot's.
    std::string text;
    for (int i = 0; i < 250; ++i) text += Snapshot(40.0 * i, i % 100, 1);
    const std::string trace = Trace("dense.trace", text);
    struct Case {
        const char* speed;
        int tenths; // 9.96 s over the speed.
    };
    for (const Case& c : {Case{"4", 24}, Case{"16", 6}}) {
        const Outcome o = Run({trace, "-Speed", c.speed}, "Cont");
        EXPECT_EQ(o.status, 0) << c.speed << o.err;
        EXPECT_EQ(o.out.rfind("\nRed  =  49\nBlue =   1\n", 0), 0u) << c.speed << o.out;
        const int tenths = ElapsedTenths(o.out);
        EXPECT_GE(tenths, c.tenths) << c.speed << o.out;
        EXPECT_LE(tenths, c.tenths + 10) << c.speed << o.out;
    }
    // -Pause still stops after every snapshot, however fast.
    const std::string three =
        Trace("three.trace", Snapshot(0, 1, 2) + Snapshot(40, 3, 4) + Snapshot(80, 5, 6));
    const Outcome o = Run({three, "-Pause", "-Speed", "16"}, "Cont,Cont,Cont");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Count(o.err, Pause("Frame")), 2) << o.err;
}

TEST_F(ReplayTest, BadStartOrSpeedNamesTheValue) {
    const std::string trace = Trace("one.trace", Snapshot(0, 1, 1));
    // Times that go back: the end is the last snapshot's time, not the largest.
    const std::string dense =
        Trace("back.trace", Snapshot(0, 1, 1) + Snapshot(31000, 1, 1) + Snapshot(29960, 1, 1));
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{trace, "-Start", "soon"}, "-Start \"soon\": not a number of seconds"},
        {{trace, "-Start", "-2"}, "-Start \"-2\": a start before the match (0 or more seconds)"},
        {{trace, "-Speed", "32"}, "-Speed \"32\": not a speed from 0.125 to 16"},
        {{trace, "-Speed", "0.1"}, "-Speed \"0.1\": not a speed from 0.125 to 16"},
        {{trace, "-Speed", "fast"}, "-Speed \"fast\": not a number"},
        {{trace, "-Start", "0.001"},
         "-Start 0.001: past the end of the match (last snapshot 1 at 0.00 s)"},
        {{dense, "-Start", "99"},
         "-Start 99: past the end of the match (last snapshot 3 at 29.96 s)"},
        {{trace, "-Speed"}, nullptr}, // No value at all: the line does not fit.
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args, "Ok");
        const std::string what = c.args.back();
        EXPECT_NE(o.status, 0) << what;
        const std::string head = "Assertion vantorscope: Bad CLI Params";
        EXPECT_NE(o.err.find(head + (c.line ? "\n" + std::string(c.line) : "")), std::string::npos)
            << what << ": " << o.err;
        EXPECT_EQ(o.out.find("Red  ="), std::string::npos) << what;
    }
}

TEST_F(ReplayTest, HelpListsTheOptions) {
    for (const char* ask : {"?", "--help"}) {
        const Outcome o = Run({ask}, "");
        EXPECT_EQ(o.status, 0) << ask << o.err;
        EXPECT_NE(o.out.find("-InFile/A,-Pause/S,-Start/K,-Speed/K,-Debug/K"), std::string::npos)
            << ask << ": " << o.out;
    }
}

// -Debug FILE is read once at the start: a file that cannot be read stops the viewer with
// one line and status 2 before anything is shown; lines that do not read are warnings
// and the replay goes on.
TEST_F(ReplayTest, DebugDrawingsAreRefusedOrWarnedAbout) {
    const std::string trace = Trace("one.trace", Snapshot(0, 60, 50));
    const std::string missing = dir_.File("none.txt");
    Outcome o = Run({trace, "-Debug", missing}, "Cont");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "vantorscope: -Debug: cannot open " + missing + ": No such file or directory\n");
    EXPECT_EQ(o.out, "");

    const std::string drawings = Trace("d.txt", "1 circle aim red 1 2 3\n1 circle aim red 1 2\n");
    o = Run({trace, "-Debug", drawings}, "Cont");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string warnings =
        "vantorscope: -Debug " + drawings + ": line 2 (turn 1): circle wants x y radius\n" +
        "vantorscope: -Debug " + drawings + ": 1 line not read; the records that read are drawn\n";
    EXPECT_EQ(o.err.substr(0, warnings.size()), warnings) << o.err;
    EXPECT_NE(o.out.find("Red  =  60"), std::string::npos) << o.out;
}

TEST(VantorscopeProgram, CarriesItsVersionText) {
    const std::string binary = ReadFile(buildpaths::BinDir() + "/vantorscope");
    ASSERT_FALSE(binary.empty()) << "cannot read " << buildpaths::BinDir() << "/vantorscope";
    EXPECT_NE(binary.find(std::string("$VER: 0.0 (30.4.2011)") + '\0'), std::string::npos);
}

} // namespace
