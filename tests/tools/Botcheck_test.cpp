/*
 * Tests the Botcheck engine, its messages, report, command line and record reader with GoogleTest.
 * The engine tests mostly go through Play, which hands Engine::Start a function that runs Player
 * in a child process, plays the turns, calls Finish and returns the report. A Behaviour value
 * picks the breach that player commits, and HasViolation looks for its text in the report. The
 * remaining tests call the parsers and writers directly and compare them with pinned text, a
 * reference writer or the player library. Environment variables outlive a test, so a test that
 * depends on one sets or clears it first.
 */
#include "tests/paths/BuildPaths.h"
#include "tools/botcheck/Cli.h"
#include "tools/botcheck/Engine.h"
#include "tools/botcheck/Messages.h"
#include "tools/botcheck/Record.h"
#include "tools/botcheck/TwoDecimals.h"

#include "platform/PipeService.h"
#include "player/PlayerLib.h"
#include "support/DynStr3Policies.h"
#include "tests/support/TempDir.h"
#include "tools/botcheck/TraceSource.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace Service = platform::PipeService;
using namespace Botcheck;

namespace {

// The cast to unsigned char comes first because std::toupper is undefined for negative values,
// which a plain char above 127 may have.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What a test player does wrong, if anything.
struct Behaviour {
    // In the turn fields -1 means no turn. Player deals with the message for turn -1 before it
    // compares any of them, so the default never matches a message.
    int lateTurn = -1; // answers this turn after `lateMs`
    int lateMs = 0;
    bool malformed = false; // answers "0 0 0 0 0"
    bool answerEnd = false; // also answers the -1 message
    int silentTurn = -1;    // never answers this turn (and stays)
    int dieTurn = -1;       // ends with status 3 instead of answering this turn
    int twoLinesTurn = -1;  // answers this turn with two lines
    int endStatus = 0;      // exit status after the -1 message
};

// A player run in the child process: plain pipe-service calls, bounded reads.
int Player(const std::string& cmd, const std::string& state, const Behaviour& b) {
    // Each way to fail returns its own status: 10 when a pipe does not open, 11 when no input
    // comes, 12 when a read ends or fails, 13 when a write is short. A report that shows one of
    // these tells where the player stopped.
    const int32_t in = Service::Open("PIPE:" + Upper(state), Service::ModeOldFile);
    const int32_t out = Service::Open("PIPE:" + Upper(cmd), Service::ModeNewFile);
    if (in == 0 || out == 0) return 10;
    // Bytes left over from one message stay here for the next turn, since a read may end in the
    // middle of a line or run past the end of a message.
    std::string pending;
    for (;;) {
        int lines = 0;
        std::string first;
        // A message has no end mark, so its end is found by counting StateMessageLines line feeds.
        // Only the first line is kept, as it holds the turn. Lines already in `pending` are used
        // up before the player waits for more.
        while (lines < StateMessageLines) {
            const size_t lf = pending.find('\n');
            if (lf != std::string::npos) {
                if (lines == 0) first = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                ++lines;
                continue;
            }
            // The wait is in microseconds, so the player gives up after 2 s without input and
            // cannot outlive a stopped engine for long.
            if (Service::WaitForChar(in, 2000000) == 0) return 11;
            char buffer[4096];
            const int32_t got = Service::Read(in, buffer, sizeof buffer);
            if (got <= 0) return 12;
            pending.append(buffer, static_cast<size_t>(got));
        }
        // std::stoi reads the leading number and ignores what follows, so a first line of "17 5 6"
        // gives turn 17. It throws when the line does not start with a number.
        const int turn = std::stoi(first);
        std::string move = b.malformed ? "0 0 0 0 0\n" : "0.00 0.00 0.00 0.00 0.00\n";
        if (turn == -1) {
            // The result of this write is ignored: the match is over, and the exit status must
            // remain the one that the behaviour asks for.
            if (b.answerEnd)
                (void)Service::Write(out, move.data(), static_cast<int32_t>(move.size()));
            return b.endStatus;
        }
        if (turn == b.dieTurn) return 3;
        if (turn == b.silentTurn) {
            // Five seconds outlast the 1000 ms of grace and the 400 ms for the exit that the
            // breach test allows, so the engine gives up first.
            std::this_thread::sleep_for(std::chrono::seconds(5));
            return 0;
        }
        if (turn == b.lateTurn) std::this_thread::sleep_for(std::chrono::milliseconds(b.lateMs));
        // Both lines go out in a single write, so the second does not depend on the timing of
        // another call.
        if (turn == b.twoLinesTurn) move += move;
        if (Service::Write(out, move.data(), static_cast<int32_t>(move.size())) !=
            static_cast<int32_t>(move.size()))
            return 13;
    }
}

// Runs a whole match against a Player with the given behaviour. The lambda holds a copy of `b`,
// and the report is returned by value because the engine ends with this function.
Report Play(const Behaviour& b, Options options = {}) {
    // The child inherits this variable. It also stays set in the test process after Play returns,
    // which is why the test of unattended running clears it first.
    setenv("VANTOR_ANSWERS", "", 1);
    // A count of 20 is taken as "not chosen" and cut to 3 to keep the tests short. A caller
    // therefore cannot get exactly 20 turns from Play; other counts, such as 4 or 9, are kept.
    if (options.turns == 20) options.turns = 3;
    // Only the test of late answers is about time; elsewhere a loaded machine must not
    // make an answer late.
    if (options.limitMs == 200) options.limitMs = 5000;
    Engine engine(options);
    if (engine.Start([b](const std::string& cmd, const std::string& state) {
            return Player(cmd, state, b);
        })) {
        // The first turn that fails ends the match, so a breach that stops play leaves the later
        // turns unplayed.
        for (int i = 0; i < options.turns; ++i) {
            if (!engine.PlayTurn()) break;
        }
    }
    // Finish is called even when Start failed or the turns broke off, and the report is read only
    // after it, since the exit status and the breaches at the end belong to that last step.
    engine.Finish();
    return engine.report();
}

// Looks for a part of a violation rather than the whole, so that a test can leave out what varies,
// such as the measured time after "timed out: by ".
bool HasViolation(const Report& r, const std::string& part) {
    for (const std::string& v : r.violations) {
        if (v.find(part) != std::string::npos) return true;
    }
    return false;
}

// Three turns make four messages, because the -1 message that ends the match is counted as sent
// but expects no move.
TEST(BotcheckEngine, PlayerThatKeepsTheContractPasses) {
    const Report r = Play({});
    EXPECT_TRUE(r.Passed()) << r.Text();
    EXPECT_EQ(r.turnsPlayed, 3);
    EXPECT_EQ(r.messagesSent, 4);
    EXPECT_EQ(r.movesReceived, 3);
    EXPECT_EQ(r.times.Count(), 3u);
    EXPECT_EQ(r.playerExitStatus, 0);
}

TEST(BotcheckEngine, EveryBreachIsReported) {
    struct Case {
        Behaviour behaviour;
        std::string violation;
    };
    // The three times sort the breaches apart. An answer after 150 ms is over the 40 ms limit but
    // within the 1000 ms of grace, so it is reported as late by some amount. A player that sleeps
    // for 5 s passes the grace as well and is reported as giving no answer.
    Options quick;
    quick.limitMs = 40;
    quick.graceMs = 1000;
    quick.exitMs = 400;
    Behaviour late, malformed, answerEnd, silent, dies, twoLines, badEnd;
    late.lateTurn = 2;
    late.lateMs = 150;
    // The first number of "0 0 0 0 0" has no point, so the check stops at the blank after it,
    // which is character 2.
    malformed.malformed = true;
    answerEnd.answerEnd = true;
    silent.silentTurn = 2;
    dies.dieTurn = 2;
    twoLines.twoLinesTurn = 1;
    badEnd.endStatus = 5;
    const Case cases[] = {
        {late, "turn 2: timed out: by "},
        {malformed, "turn 1: invalid move: \"0 0 0 0 0\": character 2 (blank)"},
        {answerEnd, "answer to the -1 message"},
        {silent, "turn 2: timed out: no answer within 1000 ms (limit 40 ms)"},
        {dies, "turn 2: player ended early: exit status 3, before answering"},
        {twoLines, "turn 1: answered twice: more than one line answered"},
        {badEnd, "player ended with exit status 5 after the -1 message"},
    };
    // Each case plays its own match with a new engine and a new child, so one breach cannot colour
    // the next. The whole report is printed on a mismatch, as it shows what was found instead.
    for (const Case& c : cases) {
        const Report r = Play(c.behaviour, quick);
        EXPECT_FALSE(r.Passed()) << c.violation;
        EXPECT_TRUE(HasViolation(r, c.violation)) << c.violation << "\n" << r.Text();
    }
}

TEST(BotcheckEngine, SilentEngineLeavesThePlayerToEndByItself) {
    Options options;
    // Four is not the 20 that Play would cut to 3, so the count holds. With `silentAfter` at 1
    // only the first turn is answered, hence the single move expected below.
    options.turns = 4;
    options.silentAfter = 1;
    options.exitMs = 300;
    // This player waits 2 s for input before it gives up: longer than the engine waits.
    const Report r = Play({}, options);
    EXPECT_EQ(r.movesReceived, 1);
    EXPECT_TRUE(HasViolation(r, "player did not end within 300 ms")) << r.Text();
    EXPECT_EQ(r.playerStatus, "killed by signal 9");
}

// The state message that the record of turn file `number` holds.
std::string RecordedState(const std::string& dir, int number) {
    // The number is padded with zeros to six digits: message 1 is in "/000001.turn".
    char name[32];
    std::snprintf(name, sizeof name, "/%06d.turn", number);
    std::ifstream file(dir + name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    const size_t at = text.find("\nstate ");
    // A missing or unreadable file gives empty text and ends here too. The returned text can match
    // no real message, so the comparison fails and names the file.
    if (at == std::string::npos) return "<no state in " + std::string(name) + ">";
    const size_t start = text.find('\n', at + 1) + 1;
    // The 7 skips "\nstate " and the 8 also leaves out the line feed after the count. For "\nstate
    // 4\n" found at 0, `start` is 9 and the count has 9 - 0 - 8 = 1 digit. Taking the text by its
    // size matters because a message holds line feeds of its own.
    const size_t size = std::stoul(text.substr(at + 7, start - at - 8));
    return text.substr(start, size);
}

// The engine builds the next message while the player thinks about the current one; every
// message sent must still be the one its snapshots make, up to the -1 message, which
// repeats the last snapshot played, however the match ends.
TEST(BotcheckEngine, EachMessageIsTheOneItsSnapshotsMake) {
    const std::string trace = buildpaths::SourceDir() + "/tests/tools/data/tiny.trace";
    struct Case {
        const char* name;
        std::string tracePath;
        int turns;
        int played; // messages before the -1 message
    };
    // The three cases end a match in different ways: by the turn count with a source that could go
    // on, twice, and by a source that runs out. The last asks for 9 turns but expects 5, as the
    // trace holds no more.
    const Case cases[] = {
        {"synthetic match cut by the turn count", "", 4, 4},
        {"trace longer than the turn count", trace, 3, 3},
        {"trace that ends before the turn count", trace, 9, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir folder("botcheck-messages");
        Options options;
        options.tracePath = c.tracePath;
        options.turns = c.turns;
        options.recordDir = folder.File("record");
        // The report is not needed here; what counts is the record that the engine leaves in
        // `recordDir`.
        Play({}, options);
        // The snapshots as the source gives them.
        std::string error;
        // A second source is started from the beginning, apart from the one the engine used. The
        // comparison depends on both giving the same snapshots in the same order.
        SnapshotSource source = c.tracePath.empty() ? SyntheticMatch() : TraceSource(trace, error);
        ASSERT_TRUE(error.empty()) << error;
        // Each snapshot has its own allocation, so the pointers that `before` hands out do not
        // move when the vector grows.
        std::vector<std::unique_ptr<VantorSpecs::Snapshot>> snapshots;
        for (int i = 0; i < c.played; ++i) {
            snapshots.push_back(std::make_unique<VantorSpecs::Snapshot>());
            ASSERT_TRUE(source(*snapshots.back())) << "snapshot " << i + 1;
        }
        // The first message has no snapshot before it, which StateMessage takes as a null pointer.
        const auto before = [&](int i) { return i > 0 ? snapshots[i - 1].get() : nullptr; };
        for (int i = 0; i < c.played; ++i)
            EXPECT_EQ(RecordedState(options.recordDir, i + 1),
                      StateMessage(i + 1, *snapshots[i], before(i)))
                << "message " << i + 1;
        // The -1 message is recorded under the number after the last turn. With 3 turns played it
        // is in 000004.turn and is made from snapshots 3 and 2, the same pair as message 3, so the
        // velocities in it do not drop to zero.
        EXPECT_EQ(RecordedState(options.recordDir, c.played + 1),
                  StateMessage(-1, *snapshots[c.played - 1], before(c.played - 1)))
            << "the -1 message";
    }
}

TEST(BotcheckEngine, PlayerThatNeverConnectsIsReported) {
    Options options;
    // The child sleeps for 300 ms, three times the time allowed for the start, and opens no pipe
    // at all, so Start has to give up by its own clock.
    options.startMs = 100;
    Engine engine(options);
    EXPECT_FALSE(engine.Start([](const std::string&, const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    }));
    engine.Finish();
    EXPECT_TRUE(HasViolation(engine.report(), "player did not open its state pipe within 100 ms"));
    EXPECT_FALSE(engine.report().Passed());
}

TEST(BotcheckMessages, StateMessageReadsBackThroughThePlayerLibrary) {
    SnapshotSource match = SyntheticMatch();
    VantorSpecs::Snapshot first, second;
    ASSERT_TRUE(match(first));
    ASSERT_TRUE(match(second));
    MessageTweaks tweaks;
    // This replaces the whole first line. The player library must therefore read turn 17, although
    // StateMessage is given turn 2.
    tweaks.turnLine = "17 5 6";
    const std::string text = StateMessage(2, second, &first, tweaks);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), StateMessageLines);

    int fds[2];
    // The whole text is written before anything reads it, so it has to fit into the pipe's buffer;
    // otherwise write would block for good. Closing the write end afterwards lets the reader see
    // the end of the input.
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    PipeIO::PipeRec rec;
    // The read end is handed to the pipe service and closed through `rec.FH` below, so the test
    // does not close `fds[0]` itself.
    rec.FH = Service::Adopt(fds[0], Service::ModeOldFile);
    rec.Timeout = 0;
    PlayerLib::Init();
    int32_t turn = 0;
    PlayerLib::PlayerPucks pucks;
    PlayerLib::PlayerBumpers bumpers;
    PlayerLib::PlayerSleds sleds;
    PlayerLib::InGameState(&rec, turn, pucks, bumpers, sleds);
    PlayerLib::Term();
    DynStr3Policies::Init();
    Service::Close(rec.FH);

    EXPECT_EQ(turn, 17);
    // Velocities are the change per second between the two snapshots (40 ms apart).
    const float expected = (second.pucks[3].pos.x - first.pucks[3].pos.x) * 1000.0f / 40.0f;
    // Two decimals put a position off by at most 0.005. A velocity worked out from two rounded
    // positions could be off by 0.01 * 25 = 0.25, so the 0.01 allowed here expects it to come from
    // the unrounded ones.
    EXPECT_NEAR(pucks[3].vel.x, expected, 0.01f);
    EXPECT_NEAR(pucks[3].pos.x, second.pucks[3].pos.x, 0.005f);
    EXPECT_EQ(pucks[4].color, second.pucks[4].color);
    EXPECT_EQ(sleds[1].trailNumPoints, VantorSpecs::TrailSize);
    // The trail is sent in walk order, newest point first.
    EXPECT_NEAR(sleds[0].trail[0].x, VantorSpecs::TrailPoint(second.sleds[0], 0).x, 0.005f);
    EXPECT_NEAR(sleds[0].trail[174].y, VantorSpecs::TrailPoint(second.sleds[0], 174).y, 0.005f);
}

TEST(BotcheckMessages, ColourTokenCanBeReplaced) {
    SnapshotSource match = SyntheticMatch();
    VantorSpecs::Snapshot s;
    ASSERT_TRUE(match(s));
    MessageTweaks tweaks;
    tweaks.colorToken = "x";
    const std::string text = StateMessage(1, s, nullptr, tweaks);
    // Steps over two line feeds to the start of the third line, where the first puck is. Its
    // colour is the last token of that line, so the replaced token has to be the last character.
    const size_t puck0 = text.find('\n', text.find('\n') + 1) + 1;
    const std::string line = text.substr(puck0, text.find('\n', puck0) - puck0);
    EXPECT_EQ(line.back(), 'x');
    EXPECT_NE(line.find(" 0.00 0.00 x"), std::string::npos); // No previous snapshot: no velocity.
}

// The synthetic match's messages 2 and 1000 as botcheck has always sent them, pinned in
// data/synthetic_messages.txt: from one writer that went through the whole match (its kept
// trail texts must not change a byte) and from a writer of their own.
TEST(BotcheckMessages, SyntheticMessagesKeepTheirBytes) {
    std::ifstream file(buildpaths::SourceDir() + "/tests/tools/data/synthetic_messages.txt",
                       std::ios::binary);
    ASSERT_TRUE(file) << "cannot read tests/tools/data/synthetic_messages.txt";
    const std::string pinned{std::istreambuf_iterator<char>(file), {}};
    SnapshotSource match = SyntheticMatch();
    auto current = std::make_unique<VantorSpecs::Snapshot>();
    auto previous = std::make_unique<VantorSpecs::Snapshot>();
    // One writer serves all 1000 turns on purpose: whatever it keeps between messages must not
    // show in its output.
    MessageWriter writer;
    std::string written;
    for (int turn = 1; turn <= 1000; ++turn) {
        // The swap makes the last turn's snapshot the previous one and reuses the older buffer for
        // the new one. On turn 1 `previous` holds nothing from the match yet, so a null pointer is
        // passed instead.
        std::swap(current, previous);
        ASSERT_TRUE(match(*current));
        const std::string_view message =
            writer.Write(turn, *current, turn > 1 ? previous.get() : nullptr);
        // The skip comes after Write, so the writer goes through every turn although only two
        // messages are compared.
        if (turn != 2 && turn != 1000) continue;
        EXPECT_EQ(message, StateMessage(turn, *current, previous.get())) << "turn " << turn;
        // The message is a view, so its text is copied here, before the writer is called again.
        written += message;
    }
    // The first line that differs, rather than 16 KB of text.
    std::istringstream want(pinned), got(written);
    std::string wanted, had;
    for (int line = 1; std::getline(want, wanted); ++line) {
        ASSERT_TRUE(std::getline(got, had)) << "the messages end before line " << line;
        ASSERT_EQ(had, wanted) << "line " << line;
    }
    // The loop stops at the end of the pinned text and does not see line feeds, so this catches
    // extra text after it or a missing last line feed.
    EXPECT_EQ(written, pinned);
}

// Reals are written as "%.2f" writes them: std::to_chars with two decimals is the reference,
// for chosen values (ties go to the even digit, a negative value that rounds to zero keeps
// its sign) and for a sweep through every kind of float.
TEST(BotcheckMessages, RealsAreWrittenAsPrintfWritesThem) {
    // A float converts to double exactly, so the reference rounds the true value. The buffer has
    // ample room: the largest float has 39 digits before the point. std::to_chars writes no
    // terminating null, so the string is cut at `end.ptr`.
    const auto reference = [](float value) {
        char text[400];
        const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                       std::chars_format::fixed, 2);
        return std::string(text, end.ptr);
    };
    const auto written = [](float value) {
        char text[TwoDecimalsMax];
        return std::string(text, WriteTwoDecimals(text, value));
    };
    // 0.125 and 0.375 are exact in binary and so are real ties, going to the even digits 2 and 8.
    // 1.015f is not a tie: the nearest float lies just below 1.015, which gives "1.01".
    const std::pair<float, const char*> chosen[] = {
        {0.0f, "0.00"},
        {-0.0f, "-0.00"},
        {0.125f, "0.12"},
        {0.375f, "0.38"},
        {-0.625f, "-0.62"},
        {0.005f, "0.00"},
        {1.015f, "1.01"},
        {-0.004f, "-0.00"},
        {799.99f, "799.99"},
        {-25.0f, "-25.00"},
        {16777216.0f, "16777216.00"},
        {1e-40f, "0.00"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& [value, text] : chosen) {
        // The value is checked against the literal and the reference, so the literals also confirm
        // that the reference rounds as the table says.
        EXPECT_EQ(written(value), text) << value;
        EXPECT_EQ(written(value), reference(value)) << value;
    }
    for (const float value : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::quiet_NaN(), 1.8e16f, 3.6e16f})
        EXPECT_EQ(written(value), reference(value)) << value;
    // Counts the mismatches of both sweeps below. Only the first five are printed, so that a
    // broken writer does not flood the log; the check at the end still shows the full count.
    int differ = 0;
    // The counter has 64 bits because a 32-bit one could never reach 2^32, and the loop would not
    // end. One exponent spans 2^23 bit patterns, so a step of 65521 takes about 128 samples from
    // each exponent of either sign. The step is odd, so the low bits vary as well.
    for (uint64_t bits = 7; bits < (uint64_t{1} << 32); bits += 65521) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (written(value) != reference(value) && ++differ <= 5)
            ADD_FAILURE() << "bits " << bits << ": " << written(value) << " for "
                          << reference(value);
    }
    // Runs of floats one after the other: at two scales of the field, and where the short
    // way ends (999,999.5 hundredths) for values of either sign.
    for (const float start : {0.5f, 399.0f, 9999.9f, -9999.9f}) {
        // Adding 1 to the bits gives the next float away from zero, for either sign. Near 9999.9
        // floats are 1/1024 apart, so 50000 steps cover about 48.8 and cross 9999.995, which is
        // 999,999.5 hundredths.
        uint32_t bits = std::bit_cast<uint32_t>(start);
        for (int i = 0; i < 50000; ++i, ++bits) {
            const float value = std::bit_cast<float>(bits);
            if (written(value) != reference(value) && ++differ <= 5)
                ADD_FAILURE() << value << ": " << written(value) << " for " << reference(value);
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(BotcheckMessages, MoveLinesMustHaveTheirForm) {
    // The strict form is five numbers with one blank between them and nothing before or after.
    // Each has an optional minus sign, at least one digit, a point and two digits.
    const std::pair<const char*, bool> strict[] = {
        {"0.00 0.00 0.00 0.00 0.00", true},
        {"-0.40 12.50 3.00 -4.00 100.25", true},
        {"0.00 0.00 0.00 0.00", false},
        {"0.00 0.00 0.00 0.00 0.00 0.00", false},
        {"0 0 0 0 0", false},
        {"0.0 0.00 0.00 0.00 0.00", false},
        {".50 0.00 0.00 0.00 0.00", false},
        {"+0.50 0.00 0.00 0.00 0.00", false},
        {"0.00  0.00 0.00 0.00 0.00", false},
        {" 0.00 0.00 0.00 0.00 0.00", false},
        {"0.00 0.00 0.00 0.00 0.00 ", false},
        {"0.00 0.00 0.00 0.00 0.00\r", false},
        {"", false},
    };
    std::string why;
    for (const auto& [line, ok] : strict) {
        EXPECT_EQ(CheckMoveLine(line, MoveForm::Strict, why), ok) << line;
        if (!ok) {
            EXPECT_FALSE(why.empty()) << line;
        }
    }
    // The loose form forgives padding but not the count: the same line with four numbers is
    // refused.
    EXPECT_TRUE(CheckMoveLine("  0.00  -0.40  12.50  0.00  0.00", MoveForm::Loose, why));
    EXPECT_FALSE(CheckMoveLine("  0.00  -0.40  12.50  0.00", MoveForm::Loose, why));
}

// Both forms a player may write pass by default; a refused line names the character that
// broke a rule (its position from 1) and the rule.
TEST(BotcheckMessages, MoveLinesInEitherFormAndWhyOneIsRefused) {
    struct Case {
        const char* line;
        MoveForm form;
        const char* why; // empty: accepted
    };
    // A padded number must come to six characters, and one blank before numbers 2 to 5 is the
    // separator, not padding. "0.00    0.00" has four blanks, so three pad four characters and
    // make seven: refused at character 6, the first padding blank. "-100.00" is longer than six
    // and stands unpadded. Each number is judged alone, so a line may mix both forms.
    const Case cases[] = {
        // Unpadded, and right-aligned in six characters as "%6.2f" writes it.
        {"0.00 0.00 0.00 0.00 0.00", MoveForm::Either, ""},
        {"  0.00   0.00   0.00   0.00   0.00", MoveForm::Either, ""},
        {"  1.00   0.50  -0.40  -1.00   0.25", MoveForm::Either, ""},
        {"123.45 -12.50 -100.00  99.99   0.00", MoveForm::Either, ""},
        {"  0.00 -0.40 12.50   3.00 0.00", MoveForm::Either, ""},
        // Padding that no "%6.2f" writes.
        {" 0.00 0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 1 (blank): number 1 is padded to six characters or not at all "
         "(1 blanks before 4 characters)"},
        {"0.00    0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 6 (blank): number 2 is padded to six characters or not at all "
         "(3 blanks before 4 characters)"},
        {"  12.50 0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 1 (blank): number 1 is padded to six characters or not at all "
         "(2 blanks before 5 characters)"},
        // The form of each number.
        {"0 0 0 0 0", MoveForm::Either,
         "character 2 (blank): number 1 has a point after its whole part"},
        {"0.00 0.0 0.00 0.00 0.00", MoveForm::Either,
         "character 9 (blank): number 2 has two digits after its point"},
        {"0.00 0.00 0.000 0.00 0.00", MoveForm::Either,
         "character 15 ('0'): number 3 has exactly two digits after its point"},
        {".50 0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 1 ('.'): number 1 starts with a minus sign or a digit"},
        {"+0.50 0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 1 ('+'): number 1 starts with a minus sign or a digit"},
        {"0.00 -x.00 0.00 0.00 0.00", MoveForm::Either,
         "character 7 ('x'): number 2 has a digit after its minus sign"},
        {"0.00 0,00 0.00 0.00 0.00", MoveForm::Either,
         "character 7 (','): number 2 has a point after its whole part"},
        {"0.00\t0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 5 (tab): a single blank separates number 1 from number 2 (a move has 5)"},
        // The count of numbers and the line's end.
        {"0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 20 (end of line): a single blank separates number 4 from number 5 (a move "
         "has 5)"},
        {"0.00 0.00 0.00 0.00 0.00 0.00", MoveForm::Either,
         "character 25 (blank): nothing follows number 5 (a move has 5)"},
        {"0.00 0.00 0.00 0.00 0.00\r", MoveForm::Either,
         "character 25 (carriage return): the line ends with a line feed alone"},
        {"0.00 0.00 0.00 0.00 0.00\x01", MoveForm::Either,
         "character 25 (byte 0x01): nothing follows number 5 (a move has 5)"},
        {"", MoveForm::Either,
         "character 1 (end of line): number 1 starts with a minus sign or a digit"},
        // The strict form pads nothing; the loose one any amount.
        {"  0.00   0.00   0.00   0.00   0.00", MoveForm::Strict,
         "character 1 (blank): the strict form pads no number with blanks"},
        {"0.00  0.00 0.00 0.00 0.00", MoveForm::Strict,
         "character 6 (blank): the strict form pads no number with blanks"},
        {" 0.00    0.00 0.00 0.00 0.00", MoveForm::Loose, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        const bool accepted = CheckMoveLine(c.line, c.form, why);
        EXPECT_EQ(accepted, *c.why == '\0') << "\"" << c.line << "\": " << why;
        if (!accepted) {
            // The whole reason is compared, so a change to the wording in CheckMoveLine has to be
            // made here as well.
            EXPECT_EQ(why, c.why) << "\"" << c.line << "\"";
        }
    }
}

// Leading blanks are skipped and what follows the first token is ignored. A line without a number
// gives no value, which keeps it apart from the valid turn -1.
TEST(BotcheckMessages, TurnOfLineTakesTheFirstToken) {
    EXPECT_EQ(TurnOfLine("17 5 6"), 17);
    EXPECT_EQ(TurnOfLine("  -1"), -1);
    EXPECT_EQ(TurnOfLine("x"), std::nullopt);
    EXPECT_EQ(TurnOfLine(""), std::nullopt);
}

TEST(BotcheckReport, PercentilesAndVerdict) {
    Report r;
    for (int i = 1; i <= 101; ++i) r.AddAnswer(i, i);
    // The percentile is a value that was measured, found by its rank rounded up. Of 101 answers,
    // 0.5 gives 50.5 and so the 51st, and 0.99 gives 99.99 and so the 100th.
    EXPECT_DOUBLE_EQ(r.Percentile(0.5), 51.0);
    EXPECT_DOUBLE_EQ(r.Percentile(0.99), 100.0);
    EXPECT_DOUBLE_EQ(r.MaxLatency(), 101.0);
    // The verdict is taken step by step: a nonzero exit status fails the player, an injected fault
    // excuses that status, but a violation fails it even then.
    r.playerExitStatus = 0;
    EXPECT_TRUE(r.Passed());
    r.playerExitStatus = 1;
    EXPECT_FALSE(r.Passed());
    r.faultInjected = true;
    EXPECT_TRUE(r.Passed());
    r.violations.push_back("x");
    EXPECT_FALSE(r.Passed());
    EXPECT_NE(r.Text().find("violation: x\n"), std::string::npos);
}

TEST(BotcheckCli, OptionsAndTheCommand) {
    Options o;
    std::vector<std::string> command;
    std::string error;
    // The value of --turn-line is split at its first colon into the turn and the text, which may
    // hold blanks. After "--" everything belongs to the command, so "-x" is not read as an option.
    ASSERT_TRUE(ParseOptions({"--turns", "0", "--prefix", "--turn-line", "2:17 5 6",
                              "--color-token", "3:x", "--die-at", "4", "--", "./idlebot", "-x"},
                             o, command, error))
        << error;
    EXPECT_EQ(o.turns, 0);
    EXPECT_TRUE(o.prefix);
    EXPECT_EQ(o.turnLines.at(2), "17 5 6");
    EXPECT_EQ(o.colorTokens.at(3), "x");
    EXPECT_EQ(o.dieAt, 4);
    EXPECT_EQ(command, (std::vector<std::string>{"./idlebot", "-x"}));

    // Most cases end with the command "p", so that they are refused for the option and not for a
    // missing command. The line feed in "2:1\n2" would add a line to a message whose length the
    // player knows only by its count of lines.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--turns"},
        {"--turns", "-1", "p"},
        {"--turn-line", "x", "p"},
        {"--cmd-name", "a b", "p"},
        {"--state-name", "a/b", "p"},
        {"--frobnicate", "p"},
        {"--turn-line", "2:1\n2", "p"},
        {"--reader", "fast", "p"},
    };
    for (const auto& args : bad) {
        Options ignored;
        error.clear();
        EXPECT_FALSE(ParseOptions(args, ignored, command, error));
        EXPECT_FALSE(error.empty());
    }
}

// The contract allows pipe names of up to 32 characters, a PIPE: prefix not counted; longer
// ones are refused before any player is started, with the option, the name and the limit.
TEST(BotcheckCli, PipeNamesLongerThanTheContractAreRefused) {
    const std::string name32(32, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string error; // empty: accepted
    };
    // The accepted names sit exactly on the limit. "PIPE:" and 32 characters make 37 in all, yet
    // pass because the prefix, in either case, is not counted; one character more is refused. The
    // error quotes the name as it was given, with its prefix.
    const Case cases[] = {
        {{"--cmd-name", name32, "p"}, ""},
        {{"--state-name", "PIPE:" + name32, "p"}, ""},
        {{"--prefix", "--state-name", "pipe:" + name32, "p"}, ""},
        {{"--cmd-name", name32 + "c", "p"},
         "--cmd-name: the pipe name \"" + name32 +
             "c\" has 33 characters; the engine contract allows at most 32 (a PIPE: prefix not "
             "counted)"},
        {{"--state-name", "pipe:" + name32 + "s", "p"},
         "--state-name: the pipe name \"pipe:" + name32 +
             "s\" has 33 characters; the engine contract allows at most 32 (a PIPE: prefix not "
             "counted)"},
    };
    for (const Case& c : cases) {
        Options o;
        std::vector<std::string> command;
        std::string error;
        EXPECT_EQ(ParseOptions(c.args, o, command, error), c.error.empty()) << c.args[1];
        EXPECT_EQ(error, c.error);
    }
}

} // namespace

namespace {

// The budget: the five slowest turns in order and a warning for every turn over the share.
TEST(BotcheckReport, BudgetNamesTheSlowestTurnsAndWarnsAboveTheShare) {
    Report r;
    r.limitMs = 100;
    r.budgetPercent = 50;
    // Turn i + 1 gets `times[i]`. In order they are 1, 5, 10, 49.5, 50, 51, 60 and 80: the median
    // is the fourth, 49.5, and 0.99 of 8 is 7.92, which rounds up to the eighth, 80.
    const double times[] = {10, 60, 5, 50, 80, 49.5, 51, 1};
    for (int i = 0; i < 8; ++i) {
        r.AddAnswer(i + 1, times[i]);
    }
    r.startMs = 12.5;
    r.endMs = 3.25;
    const std::string text = r.BudgetText();
    // The median by the nearest rank is the fourth of the eight, a time a turn had.
    EXPECT_NE(text.find("budget: 8 turns answered; median 49.500 ms, p99 80.000 ms"),
              std::string::npos)
        << text;
    // The line feed after turn 6 is part of the text looked for, so a sixth entry in the list
    // would fail the test.
    EXPECT_NE(text.find("slowest: turn 5 80.000 ms; turn 2 60.000 ms; turn 7 51.000 ms; turn 4 "
                        "50.000 ms; turn 6 49.500 ms\n"),
              std::string::npos)
        << text;
    // Over 50 ms: turns 2, 5 and 7; exactly 50 is within the budget.
    EXPECT_NE(text.find("warning: turn 2 took 60.000 ms, 60% of the 100 ms limit\n"),
              std::string::npos);
    EXPECT_NE(text.find("warning: turn 5 took 80.000 ms, 80% of the 100 ms limit\n"),
              std::string::npos);
    EXPECT_NE(text.find("warning: turn 7 took 51.000 ms, 51% of the 100 ms limit\n"),
              std::string::npos);
    // Counting the warnings shows that there are no others, above all none for turn 4, which took
    // exactly 50 ms.
    size_t warnings = 0;
    for (size_t at = text.find("warning:"); at != std::string::npos;
         at = text.find("warning:", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 3u) << text;
    EXPECT_NE(text.find("player start: 12.500 ms until its pipes were open; end: 3.250 ms after "
                        "the -1 message\n"),
              std::string::npos)
        << text;
}

TEST(BotcheckCli, WrapTextIsSplitIntoWordsWithoutAShell) {
    struct Case {
        const char* text;
        std::vector<std::string> words; // empty: refused
    };
    // Quotes and backslashes only group characters: quoted and plain parts that touch join into
    // one word, so y"z" gives yz, and '' gives an empty word. Signs such as $( ), ; and | stay
    // plain text, since no shell sees them. An open quote or a text with no words is refused.
    const Case cases[] = {
        {"gdb --args", {"gdb", "--args"}},
        {"  valgrind   --leak-check=full ", {"valgrind", "--leak-check=full"}},
        {"'/my tools/wrap' \"a b\" c\\ d", {"/my tools/wrap", "a b", "c d"}},
        {"env X='$HOME;rm' y\"z\"", {"env", "X=$HOME;rm", "yz"}},
        {"a \"q\\\"uote\" ''", {"a", "q\"uote", ""}},
        {"echo $(id) `id` ; |", {"echo", "$(id)", "`id`", ";", "|"}},
        {"gdb 'unended", {}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_EQ(SplitWords(c.text, words, error), !c.words.empty()) << c.text;
        // This holds for refused texts too: `words` must be empty then, even though "gdb" was
        // complete before the open quote.
        EXPECT_EQ(words, c.words) << c.text;
        if (c.words.empty()) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// The player starts with no display and with every requester answered; --display keeps both.
TEST(BotcheckEngine, PlayerRunsUnattendedUnlessTheDisplayIsWanted) {
    // Both variables are put into a known state in the parent, since the child inherits them and
    // an earlier Play leaves VANTOR_ANSWERS set.
    setenv("DISPLAY", ":77", 1);
    unsetenv("VANTOR_ANSWERS");
    for (const bool display : {false, true}) {
        Options options;
        options.display = display;
        options.startMs = 2000;
        Engine engine(options);
        // The player ends at once with a status that tells what it saw.
        EXPECT_FALSE(engine.Start([](const std::string&, const std::string&) {
            const bool hasDisplay = std::getenv("DISPLAY") != nullptr;
            const bool answered = std::getenv("VANTOR_ANSWERS") != nullptr;
            // The function runs in the child, so its exit status is the only way to tell the test
            // what it saw. Without --display it sees only the answers, 0 + 1 = 1; with it only the
            // display, 10 + 0 = 10. Start returns false because no pipe was opened.
            return (hasDisplay ? 10 : 0) + (answered ? 1 : 0);
        }));
        engine.Finish();
        EXPECT_EQ(engine.report().playerExitStatus, display ? 10 : 1) << engine.report().Text();
    }
    // Removes the made-up display so that later tests do not inherit it.
    unsetenv("DISPLAY");
}

// A record's turn file is read byte for byte or refused whole; an index that names a file
// other than a turn file of the folder is refused.
TEST(BotcheckRecordReader, TurnFilesAndTheNamesAnIndexMayGive) {
    const std::string head = "botcheck turn\nmessage 3 turn 3 ms 0.412 status answered\n";
    struct Case {
        std::string text;
        bool read;
    };
    // Each block is its byte count, that many bytes and one more line feed. "state 4" takes
    // "1\n\n\n" and the fourth line feed closes the block. With "state 5" that line feed is taken
    // as data and "received" stands where the closing one must be, so the file is refused. The
    // count of twenty nines does not fit in 64 bits.
    const Case cases[] = {
        {head + "state 4\n1\n\n\n\nreceived 3\nab\n\n", true},
        {head + "state 0\n\nreceived 0\n\n", true},
        {head + "state 5\n1\n\n\n\nreceived 3\nab\n\n", false}, // a count beyond its bytes
        {head + "state 4\n1\n\n\n\nreceived 3\nab\n", false},   // cut before the last line feed
        {head + "state 4\n1\n\n\n\nreceived 3\nab\n\nmore", false},
        {head + "state -4\n1\n\n\n\nreceived 3\nab\n\n", false},
        {head + "state 99999999999999999999\n", false},
        {"botcheck turn\nmessage x turn 3 ms 0.4 status answered\nstate 0\n\nreceived 0\n\n",
         false},
        {"", false},
    };
    for (const Case& c : cases) {
        RecordedTurn turn;
        EXPECT_EQ(ParseTurnFile(c.text, turn), c.read) << c.text;
        if (c.read && c.text.find("state 4") != std::string::npos) {
            EXPECT_EQ(turn.state, "1\n\n\n");
            EXPECT_EQ(turn.received, "ab\n");
            EXPECT_EQ(turn.message, 3);
            EXPECT_EQ(turn.status, "answered");
        }
    }

    TempDir dir("botcheck-record");
    ASSERT_FALSE(dir.Path().empty());
    std::filesystem::create_directories(dir.File("record"));
    // A valid turn file lies just outside the record folder, so "../000001.turn" must be refused
    // for its name, not because the file is missing. These streams are temporaries that close at
    // the end of their statement, so the files are complete before they are read.
    std::ofstream(dir.File("000001.turn")) << head << "state 0\n\nreceived 0\n\n";
    std::ofstream(dir.File("record/000001.turn")) << head << "state 0\n\nreceived 0\n\n";
    for (const char* name : {"../000001.turn", "/etc/passwd", "x.turn", ".turn"}) {
        // Opening the index again empties it, so each round tests one name alone.
        std::ofstream(dir.File("record/index")) << name << " message 1 turn 1 ms 0.1 answered\n";
        std::vector<RecordedTurn> turns;
        std::string error;
        EXPECT_FALSE(ReadRecord(dir.File("record"), turns, error)) << name;
        EXPECT_NE(error.find(std::string("cannot read the turn file \"") + name + "\""),
                  std::string::npos)
            << error;
    }
}

// The usage text and the parser come from one table: every option the help lists is one
// the parser knows, listed once.
TEST(BotcheckCli, EveryOptionInTheHelpIsOneTheParserKnows) {
    std::istringstream help(UsageText());
    std::vector<std::string> names;
    for (std::string line; std::getline(help, line);) {
        // An option's line starts with two blanks and two dashes, and its name runs to the next
        // blank. For "  --turns N" that blank is at 9, so 9 - 2 = 7 characters give "--turns".
        if (line.rfind("  --", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    // Guards the loop below: if the layout of the help changed and no name was found, the loop
    // would check nothing and still pass.
    ASSERT_GE(names.size(), 25u) << UsageText();
    for (const std::string& name : names) {
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
        Options options;
        std::vector<std::string> command;
        std::string error;
        (void)ParseOptions({name, "1:x", "player"}, options, command, error);
        // The value "1:x" does not suit every option, so parsing may well fail. Only the complaint
        // that the option is unknown counts as a mismatch here.
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
    Options options;
    std::vector<std::string> command;
    std::string error;
    // Shows that the parser does report unknown options in the very words searched for above; if
    // they changed, the loop would no longer notice anything.
    EXPECT_FALSE(ParseOptions({"--help-me", "player"}, options, command, error));
    EXPECT_EQ(error, "unknown option --help-me");
}

} // namespace
