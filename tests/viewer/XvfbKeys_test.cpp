// Runs the real vantorscope in a window on an X server of its own (Xvfb) and presses keys
// in it with xdotool, as a user would; the frame log (VANTOR_FRAME_LOG) tells which
// snapshot each frame showed, with its deadline. A run without keys must keep every
// deadline at the first frame's showing plus the snapshot's time.

#include "tests/viewer/EventSnapshots.h"
#include "tests/viewer/ViewerOnXvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if VANTOR_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

using namespace viewer_test;

const auto* const screen = xvfb::UseScreen(1200, 1000);

// A frame asked for by a key is shown within seconds.
constexpr auto FrameBound = 20s;

// One line of the frame log: deadline, wake-up, showing (seconds, microseconds), the
// number of the snapshot shown (from 1) and the refresh tick the showing waited for.
// Frames shown at once for a key have deadline 0.
struct Frame {
    long long deadline = 0, woke = 0, shown = 0, tick = 0; // Microseconds.
    int number = 0;
};

std::vector<Frame> ParseLog(const std::string& text) {
    std::vector<Frame> frames;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        long long ds, du, ws, wu, ss, su, ts, tu;
        Frame frame;
        // A line still being written is left for the next look.
        if (!(f >> ds >> du >> ws >> wu >> ss >> su >> frame.number >> ts >> tu)) break;
        frame.deadline = ds * 1000000 + du;
        frame.woke = ws * 1000000 + wu;
        frame.shown = ss * 1000000 + su;
        frame.tick = ts * 1000000 + tu;
        frames.push_back(frame);
    }
    return frames;
}

// A snapshot whose red puck stands at x = 100 + 20 * index, so each one looks different.
std::string Snapshot(double timeMs, int index) {
    std::ostringstream s;
    s << "snapshot " << timeMs << "\n112\n" << 100 + 20 * index << " 100 0\n700 100 1\n";
    for (int i = 2; i < 112; ++i) s << "300 700 2\n";
    s << "4\n600 250 0\n700 250 1\n200 700 0\n300 650 1\n2\n650 400 0 0\n";
    s << "3 560 500 600 500 640 500\n650 600 1.5707964 1\n0\n";
    return s.str();
}

#if VANTOR_HAVE_X11
// The desktop's drag and drop (XDND) from the source's side: offers `path` as a
// text/uri-list to the window and drops it there, answering the window's request for the
// data. Returns what went wrong, or "" when the window took the drop.
// X errors (a window gone while the drop runs) fail the drop, not the test program.
int xErrors = 0;
int CountXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

std::string DropFile(const std::string& display, unsigned long target, const std::string& path) {
    XSetErrorHandler(CountXError);
    xErrors = 0;
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return "no connection to " + display;
    auto atom = [x](const char* name) { return XInternAtom(x, name, False); };
    const Atom aware = atom("XdndAware"), enter = atom("XdndEnter"),
               position = atom("XdndPosition"), status = atom("XdndStatus"),
               drop = atom("XdndDrop"), finished = atom("XdndFinished"),
               selection = atom("XdndSelection"), copy = atom("XdndActionCopy"),
               uriList = atom("text/uri-list");
    std::string problem;
    // The window says which version of the protocol it speaks.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(x, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && items == 1)
        version = std::min(5L, *reinterpret_cast<long*>(data));
    if (data != nullptr) XFree(data);
    const Window source = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(x, source, PropertyChangeMask);
    XSetSelectionOwner(x, selection, source, CurrentTime);
    auto send = [&](Atom message, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = message;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(source);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(x, target, False, NoEventMask, &e);
        XFlush(x);
    };
    const std::string uri = "file://" + path + "\r\n";
    if (version < 3) problem = "the window does not take drops (XdndAware missing)";
    bool dropped = false, done = false;
    if (problem.empty()) {
        send(enter, version << 24, static_cast<long>(uriList), 0, 0);
        send(position, 0, (400L << 16) | 400L, CurrentTime, static_cast<long>(copy));
    }
    for (const auto deadline = Clock::now() + 20s; problem.empty() && !done;) {
        if (Clock::now() > deadline) {
            problem = dropped ? "the window never asked for the data or finished"
                              : "the window never answered the position";
            break;
        }
        if (XPending(x) == 0) {
            std::this_thread::sleep_for(10ms);
            continue;
        }
        XEvent e;
        XNextEvent(x, &e);
        if (e.type == ClientMessage && e.xclient.message_type == status && !dropped) {
            if ((e.xclient.data.l[1] & 1) == 0) problem = "the window refused the drop";
            send(drop, 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            reply.xselection.property = r.property;
            XChangeProperty(x, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uri.data()),
                            static_cast<int>(uri.size()));
            XSendEvent(x, r.requestor, False, NoEventMask, &reply);
            XFlush(x);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            done = true;
        }
    }
    XDestroyWindow(x, source);
    XSync(x, False);
    XCloseDisplay(x);
    if (problem.empty() && xErrors > 0) problem = "X errors during the drop";
    return problem;
}
#endif

class XvfbKeysTest : public ViewerOnXvfb {
  protected:
    void StartViewer(const std::string& text, const std::vector<std::string>& options = {}) {
        const std::string trace = dir_.File("keys.trace");
        std::ofstream(trace) << text;
        log_ = dir_.File("frames");
        platform::SpawnOptions env;
        env.Set("VANTOR_ANSWERS", "Cont"); // "Fin" answers itself.
        env.Set("VANTOR_FRAME_LOG", log_);
        std::vector<std::string> args{trace};
        args.insert(args.end(), options.begin(), options.end());
        ViewerOnXvfb::StartViewer(args, env);
    }

    // The game window's id, once it is viewable and has the keyboard focus.
    std::string GameWindow() {
        std::string id = FindWindow({"\"Game\""});
        if (!id.empty()) X("xdotool windowfocus --sync " + id);
        return id;
    }

    void Key(const std::string& name) { X("xdotool key " + name); }

    // The colour of one pixel of a window as "#RRGGBB".
    std::string Pixel(const std::string& window, int x, int y) {
        const std::string text = X("xwd -silent -id " + window + " | convert xwd:- -crop 1x1+" +
                                   std::to_string(x) + "+" + std::to_string(y) + " txt:-");
        // The first line is a comment; the pixel's line holds its colour after a "#".
        const std::size_t hash = text.find('#', text.find('\n'));
        return hash == std::string::npos ? "none" : text.substr(hash, 7);
    }

    std::vector<Frame> Frames() { return ParseLog(ReadFile(log_)); }

    // Waits until the frames satisfy `done`; the frames then.
    std::vector<Frame> FramesWhen(const std::function<bool(const std::vector<Frame>&)>& done) {
        std::vector<Frame> frames;
        for (const auto deadline = Clock::now() + FrameBound; Clock::now() < deadline;) {
            frames = Frames();
            if (done(frames)) break;
            std::this_thread::sleep_for(PollPeriod);
        }
        return frames;
    }
    // Waits until the log holds more than `count` frames; the frames then.
    std::vector<Frame> FramesBeyond(std::size_t count) {
        return FramesWhen([count](const std::vector<Frame>& f) { return f.size() > count; });
    }
    // Waits for a frame a key showed at once (no deadline) after the first `count`.
    std::vector<Frame> KeyFrameBeyond(std::size_t count) {
        return FramesWhen([count](const std::vector<Frame>& f) {
            return std::any_of(f.begin() + static_cast<long>(std::min(count, f.size())), f.end(),
                               [](const Frame& frame) { return frame.deadline == 0; });
        });
    }

    std::string log_;
};

// A key frame: shown at once (no deadline), showing snapshot `number`.
void ExpectKeyFrame(const std::vector<Frame>& frames, std::size_t before, int number,
                    const char* key) {
    ASSERT_EQ(frames.size(), before + 1) << key << ": one frame expected";
    EXPECT_EQ(frames.back().deadline, 0) << key << ": shown at once, not paced";
    EXPECT_EQ(frames.back().number, number) << key;
}

TEST_F(XvfbKeysTest, SpaceArrowsHomePlusAndEndMoveTheReplay) {
    std::string text = "twenty snapshots a second apart\n";
    for (int i = 0; i < 20; ++i) text += Snapshot(1000.0 * i, i);
    StartViewer(text + "end\n");
    ASSERT_FALSE(GameWindow().empty()) << "no game window:\n" << Err();

    // Space pauses: no frame comes for longer than two snapshots' time. The viewer takes
    // keys in order, so once the frames of "h" (the overlay on and off again) are shown,
    // Space has been taken.
    Key("space");
    Key("h");
    Key("h");
    const std::vector<Frame> atPause = FramesWhen([](const std::vector<Frame>& f) {
        return std::count_if(f.begin(), f.end(), [](const Frame& x) { return x.deadline == 0; }) ==
               2;
    });
    ASSERT_FALSE(atPause.empty()) << "h showed no frame";
    ASSERT_EQ(atPause.back().deadline, 0) << "frames came on after Space";
    std::this_thread::sleep_for(2500ms);
    ASSERT_EQ(Frames().size(), atPause.size()) << "frames came on after Space";
    const int paused = atPause.back().number;
    ASSERT_LT(paused, 17) << "the replay ran too far before the pause";

    // What each key does is the session's (ReplaySession_test); here the keys reach it.
    for (const auto& [key, number] : {std::pair{"Right", paused + 1}, std::pair{"Home", 1}}) {
        const std::size_t before = Frames().size();
        Key(key);
        ExpectKeyFrame(FramesBeyond(before), before, number, key);
    }

    // H puts the status box (dark, at the field's top-left) and the timeline (dark, along
    // its bottom edge) over the field and takes them off again; "?" shows the help box
    // until any key. Each change is a frame of the same snapshot.
    struct Look {
        const char* key;
        const char* box;      // Colour inside the status box's corner.
        const char* timeline; // Colour on the timeline, away from its mark.
        const char* help;     // Colour inside the help box's corner.
    };
    const char* const green = "#00FF00";
    const char* const dark = "#000000";
    const Look looks[] = {
        {"h", dark, dark, green},
        {"question", dark, dark, dark},
        {"x", dark, dark, green},
        {"H", green, green, green},
    };
    const std::string game = GameWindow();
    for (const Look& l : looks) {
        const std::size_t before = Frames().size();
        Key(l.key);
        ExpectKeyFrame(FramesBeyond(before), before, 1, l.key);
        EXPECT_EQ(Pixel(game, 11, 11), l.box) << l.key;
        EXPECT_EQ(Pixel(game, 400, 804), l.timeline) << l.key;
        EXPECT_EQ(Pixel(game, 67, 157), l.help) << l.key;
    }

    // "+" while paused changes no frame; Space plays on from snapshot 1 at 2x: snapshot 2
    // (1 s of match time later) is due 0.5 s after the resume, 3 another 0.5 s later.
    std::size_t before = Frames().size();
    Key("plus");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Frames().size(), before) << "+ showed a frame";
    Key("space");
    std::vector<Frame> frames = FramesBeyond(before + 1);
    ASSERT_GE(frames.size(), before + 2) << "no paced frames after the resume";
    EXPECT_EQ(frames[before].number, 2);
    EXPECT_EQ(frames[before + 1].number, 3);
    EXPECT_NE(frames[before].deadline, 0);
    EXPECT_EQ(frames[before + 1].deadline - frames[before].deadline, 500000) << "not 2x";

    // End shows the last snapshot at once; playing past it ends the replay as always.
    Key("End");
    EXPECT_EQ(Ended(), 0) << Err();
    frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().number, 20);
    EXPECT_EQ(frames.back().deadline, 0);
    const std::string out = Out();
    EXPECT_EQ(out.rfind("\nRed  =   1\nBlue =   1\n", 0), 0u) << out;
    EXPECT_NE(Err().find("] Fin ["), std::string::npos) << Err();
}

// The timeline marks the events: captures at 5, 8, 10 and 12 (numbers from 1). Where N and
// P land is the session's (ReplaySession_test).
TEST_F(XvfbKeysTest, TheTimelineMarksTheEvents) {
    std::string text = "twenty snapshots a second apart, with captures\n";
    for (int i = 0; i < 20; ++i) text += EventSnapshot(1000.0 * i, i);
    StartViewer(text + "end\n");
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << "no game window:\n" << Err();
    std::size_t before = Frames().size();
    Key("space");
    Key("Home");
    std::vector<Frame> frames = KeyFrameBeyond(before);
    ASSERT_TRUE(!frames.empty() && frames.back().deadline == 0 && frames.back().number == 1)
        << "Home showed no frame";
    before = Frames().size();
    Key("n");
    ExpectKeyFrame(FramesBeyond(before), before, 5, "n");
    // With the timeline on, the events' columns are coloured where the timeline is black.
    before = Frames().size();
    Key("h");
    ExpectKeyFrame(FramesBeyond(before), before, 5, "h");
    const char* const dark = "#000000";
    for (const int n : {5, 8, 10, 12}) {
        const int column = 5 + static_cast<int>(std::lround((n - 1) / 19.0 * 800));
        EXPECT_NE(Pixel(game, column, 800), dark) << "no tick for snapshot " << n;
        EXPECT_EQ(Pixel(game, column + 3, 800), dark) << "beside the tick of " << n;
    }
    Key("Escape");
    EXPECT_EQ(Ended(), 0) << Err();
}

// The exporter's -Overlay draws the frame the window shows: the status box with the event
// line, the timeline with its ticks. Here the window plays snapshot 5 (a capture) with the
// status box on and the end of the file known, as the exporter draws every frame.
TEST_F(XvfbKeysTest, TheExportedOverlayIsTheWindowsFrame) {
    std::string text;
    for (int i = 0; i < 6; ++i) text += EventSnapshot(60000.0 * i, i);
    StartViewer(text);
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << "no game window:\n" << Err();
    for (const auto& [key, number] :
         {std::pair{"space", 1}, std::pair{"End", 6}, std::pair{"Left", 5}, std::pair{"h", 5},
          std::pair{"space", 5}}) {
        const std::size_t before = Frames().size();
        Key(key);
        // Space while playing shows no frame; the others show one at once.
        if (key == std::string("space") && number == 1) continue;
        ExpectKeyFrame(FramesBeyond(before), before, number, key);
    }
    const std::optional<screenshot::Image> window = Screenshot(game);
    ASSERT_TRUE(window.has_value()) << "no screenshot";
    const std::string png = dir_.File("frame.png");
    const std::string export_ =
        X(buildpaths::BinDir() + "/vantorexport " + dir_.File("keys.trace") + " " + png +
          " -At 240 -Overlay 2>&1; echo status $?");
    ASSERT_NE(export_.find("status 0"), std::string::npos) << export_;
    const std::optional<screenshot::Image> exported =
        screenshot::ParsePpm(X("convert " + png + " ppm:-"));
    ASSERT_TRUE(exported.has_value()) << "cannot read " << png;
    ASSERT_EQ(exported->width, 801);
    ASSERT_EQ(exported->height, 801);
    int differences = 0;
    for (int y = 0; y < 801; ++y)
        for (int x = 0; x < 801; ++x)
            differences += exported->At(x, y) == window->At(5 + x, 5 + y) ? 0 : 1;
    EXPECT_EQ(differences, 0) << "pixels where the export differs from the window";
}

// -Debug: the window draws a player's records over the snapshot they number, and D cycles
// their layers; each frame is the exporter's with the same file and layer, and the
// records' places take their colours.
TEST_F(XvfbKeysTest, DrawingsShowOverTheirSnapshotAndDCyclesTheLayers) {
    std::string text;
    for (int i = 0; i < 3; ++i) text += Snapshot(60000.0 * i, i);
    const std::string drawings = dir_.File("drawings.txt");
    std::ofstream(drawings) << "1 line aim red 100 300 300 300\n"
                               "1 line notes yellow 100 500 300 500\n"
                               "2 circle aim red 400 400 50\n";
    StartViewer(text, {"-Debug", drawings});
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << "no game window:\n" << Err();
    // Paused on snapshot 1, shown again for Home.
    const std::size_t shown = Frames().size();
    Key("space");
    Key("Home");
    const std::vector<Frame> home = KeyFrameBeyond(shown);
    ASSERT_TRUE(!home.empty() && home.back().deadline == 0 && home.back().number == 1)
        << "Home showed no frame";
    // The exported frame of snapshot 1 with `options`, against a screenshot of the window:
    // the pixels that differ.
    const auto differences = [&](const std::string& options) {
        const std::string png = dir_.File("frame.png");
        const std::string run =
            X(buildpaths::BinDir() + "/vantorexport " + dir_.File("keys.trace") + " " + png +
              " -Frame 1 " + options + " 2>&1; echo status $?");
        EXPECT_NE(run.find("status 0"), std::string::npos) << run;
        const std::optional<screenshot::Image> exported =
            screenshot::ParsePpm(X("convert " + png + " ppm:-"));
        const std::optional<screenshot::Image> window = Screenshot(game);
        if (!exported || !window || exported->width != 801) return -1;
        int n = 0;
        for (int y = 0; y < 801; ++y)
            for (int x = 0; x < 801; ++x)
                n += exported->At(x, y) == window->At(5 + x, 5 + y) ? 0 : 1;
        return n;
    };
    const auto colourAt = [&](int x, int y) { return Pixel(game, 5 + x, 805 - y); };
    const std::string field = colourAt(200, 200);
    struct Step {
        const char* options; // The export that shows the same.
        bool aim, notes;
    };
    const Step steps[] = {{"-Debug DRAWINGS", true, true},
                          {"-Debug DRAWINGS -Layer aim", true, false},
                          {"-Debug DRAWINGS -Layer notes", false, true},
                          {"", false, false}};
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        if (k > 0) {
            const std::size_t before = Frames().size();
            Key("d");
            ExpectKeyFrame(FramesBeyond(before), before, 1, "d");
        }
        std::string options = steps[k].options;
        if (const std::size_t at = options.find("DRAWINGS"); at != std::string::npos)
            options.replace(at, 8, drawings);
        EXPECT_EQ(differences(options), 0) << "step " << k << ": " << options;
        EXPECT_EQ(colourAt(200, 300) != field, steps[k].aim) << "step " << k;
        EXPECT_EQ(colourAt(200, 500) != field, steps[k].notes) << "step " << k;
    }
    Key("Escape");
    EXPECT_EQ(Ended(), 0) << Err();
}

// End in a trace cut in the middle of snapshot 11 stops at snapshot 10, says in a requester
// which snapshot is damaged and why, and the replay goes on.
TEST_F(XvfbKeysTest, AJumpIntoADamagedSnapshotStopsAtTheLastGoodOne) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += Snapshot(1000.0 * i, i);
    StartViewer(text + "snapshot 10000\n112\n1 2 0\n3 4\n");
    ASSERT_FALSE(GameWindow().empty()) << "no game window:\n" << Err();
    Key("space");
    for (const auto& [key, number] : {std::pair{"End", 10}, std::pair{"Home", 1}}) {
        Key(key);
        const int wanted = number; // A lambda cannot capture a structured binding here.
        const std::vector<Frame> frames = FramesWhen([wanted](const std::vector<Frame>& f) {
            return !f.empty() && f.back().deadline == 0 && f.back().number == wanted;
        });
        ASSERT_FALSE(frames.empty()) << key;
        EXPECT_EQ(frames.back().number, number) << key << "\n" << ReadFile(log_) << Err();
        EXPECT_EQ(frames.back().deadline, 0) << key;
    }
    EXPECT_NE(Err().find("[vantorscope] TraceFileIO: ReadPucks() FAILED"), std::string::npos)
        << Err();
    EXPECT_NE(Err().find("keys.trace: snapshot 11, line "), std::string::npos) << Err();
    EXPECT_TRUE(Running()) << Err();
    Key("Escape");
    EXPECT_EQ(Ended(), 0) << Err();
}

TEST_F(XvfbKeysTest, ADroppedTraceReplaysFromItsStartAndABadOneChangesNothing) {
#if VANTOR_HAVE_X11
    std::string first = "ten seconds\n";
    for (int i = 0; i < 10; ++i) first += Snapshot(1000.0 * i, i);
    // The second trace: its red puck stands further right (index 15 on), 40 ms apart.
    std::string second;
    for (int i = 0; i < 4; ++i) second += Snapshot(40.0 * i, 15 + i);
    const std::string good = dir_.File("second.trace"), bad = dir_.File("bad.trace");
    std::ofstream(good) << second;
    std::ofstream(bad) << Snapshot(0, 1) << "snapshot 40\n112\n1 2\n";
    StartViewer(first);
    const std::string game = GameWindow();
    ASSERT_FALSE(game.empty()) << "no game window:\n" << Err();
    Key("space");
    Key("Right");
    // Right's frame is shown at once (no deadline); a paced frame may come before it.
    std::vector<Frame> frames = KeyFrameBeyond(0);
    ASSERT_FALSE(frames.empty() || frames.back().deadline != 0) << "Right showed no frame";
    const int shown = frames.back().number;

    // The bad file: the reader's message in a requester, nothing else changes.
    std::size_t before = frames.size();
    ASSERT_EQ(DropFile(display_, std::stoul(game, nullptr, 0), bad), "");
    for (const auto deadline = Clock::now() + FrameBound;
         Err().find("ReadPucks() FAILED") == std::string::npos && Clock::now() < deadline;)
        std::this_thread::sleep_for(PollPeriod);
    // The reader's message and where the damage is, in a requester; the replay goes on.
    EXPECT_NE(Err().find("[vantorscope] TraceFileIO: ReadPucks() FAILED"), std::string::npos)
        << Err();
    EXPECT_NE(Err().find("bad.trace: snapshot 2, line 127: "), std::string::npos) << Err();
    EXPECT_EQ(Err().find("Assertion"), std::string::npos) << Err();
    Key("Right");
    frames = FramesBeyond(before);
    ASSERT_EQ(frames.size(), before + 1) << ReadFile(log_) << Err();
    EXPECT_EQ(frames.back().number, shown + 1) << "the first trace did not go on\n"
                                               << ReadFile(log_) << Err();

    // The good file: its first snapshot at once; Space plays it to its end, which ends
    // the replay with its last snapshot's counts.
    before = frames.size();
    ASSERT_EQ(DropFile(display_, std::stoul(game, nullptr, 0), good), "");
    frames = FramesBeyond(before);
    ASSERT_EQ(frames.size(), before + 1) << "the drop showed no frame";
    EXPECT_EQ(frames.back().number, 1);
    EXPECT_EQ(frames.back().deadline, 0);
    Key("space");
    EXPECT_EQ(Ended(), 0) << Err();
    frames = Frames();
    ASSERT_EQ(frames.size(), before + 4);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(frames[before + k].number, k + 1);
    EXPECT_EQ(frames[before + 3].deadline - frames[before + 1].deadline, 80000);
#else
    GTEST_SKIP() << "built without Xlib, which the drop needs";
#endif
}

TEST_F(XvfbKeysTest, AtSixteenTimesEachRefreshShowsTheLatestSnapshotDue) {
    // 100 snapshots 40 ms apart: 2.5 ms apart at 16x, far closer than the refresh. Frames
    // show later and later snapshots, each at its own deadline, and the last one ends it.
    std::string text;
    for (int i = 0; i < 100; ++i) text += Snapshot(40.0 * i, i % 30);
    StartViewer(text, {"-Speed", "16"});
    ASSERT_FALSE(GameWindow().empty()) << "no game window:\n" << Err();
    ASSERT_EQ(Ended(), 0) << Err();
    const std::vector<Frame> frames = Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().number, 100) << ReadFile(log_);
    EXPECT_LT(frames.size(), 50u) << "every snapshot had a frame of its own\n" << ReadFile(log_);
    for (std::size_t k = 1; k < frames.size(); ++k) {
        EXPECT_GT(frames[k].number, frames[k - 1].number) << "frame " << k;
        EXPECT_EQ(frames[k].deadline - frames[0].deadline,
                  2500LL * (frames[k].number - frames[0].number))
            << "frame " << k;
    }
}

TEST_F(XvfbKeysTest, WithoutKeysEveryDeadlineIsTheFirstShowingPlusTheSnapshotTime) {
    // Times with fractions, one going backwards and one repeated: all as they always were.
    const double times[] = {0, 40, 80.5, 120, 100, 100, 300.25, 340, 380, 420};
    std::string text;
    int i = 0;
    for (double t : times) text += Snapshot(t, i++);
    StartViewer(text);
    ASSERT_FALSE(GameWindow().empty()) << "no game window:\n" << Err();
    ASSERT_EQ(Ended(), 0) << Err();
    const std::vector<Frame> frames = Frames();
    ASSERT_EQ(frames.size(), 9u) << ReadFile(log_);
    // The first paced frame (snapshot 2, at 40 ms) fixes the start.
    const long long start = frames[0].deadline - 40000;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].number, static_cast<int>(k) + 2);
        EXPECT_EQ(frames[k].deadline,
                  start + static_cast<long long>(1000.0f * static_cast<float>(times[k + 1])))
            << "frame " << k + 2;
        // The showing waited for a refresh tick after the wake-up and presented after it.
        EXPECT_LE(frames[k].woke, frames[k].tick) << "frame " << k + 2;
        EXPECT_LE(frames[k].tick, frames[k].shown) << "frame " << k + 2;
    }
    // The "Fin" line goes to the debug window on the display; only the answered
    // requester is written.
    EXPECT_EQ(Err(), "[0   vantorscope DebugPause] Fin [Cont|Halt|Off] -> Cont\n");
    // The elapsed time is the machine's wall time, so only its form is checked.
    const std::string out = Out();
    EXPECT_EQ(out.rfind("\nRed  =   1\nBlue =   1\n", 0), 0u) << out;
    EXPECT_TRUE(out.size() > 14 && out.compare(out.size() - 14, 14, " secs elapsed\n") == 0) << out;
}

} // namespace
