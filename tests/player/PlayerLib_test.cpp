/*
 * Feeds state messages to PlayerLib::InGameState and checks the records it fills, then checks
 * number conversion in both directions and the text PlayerLib writes. GoodMessage builds a valid
 * message as a list of lines, a test swaps single lines by index, Join makes it one text, and
 * PlayerLibTest::Read runs it through a pipe and gives the outcome as a string. The write fixture
 * is the mirror image, with the test reading what PlayerLib wrote. PlayerLib keeps state between
 * messages (line caches and a string policy), which is why the reading fixture pairs Init with
 * Term.
 */
#include "player/PlayerLib.h"

#include "platform/PipeService.h"
#include "support/Assertions.h"
#include "support/Debugging.h"
#include "support/DynStr3Policies.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace Service = platform::PipeService;
using PlayerLib::Point;

namespace {

// The 124 lines of a well-formed state message; tests change single lines.
std::vector<std::string> GoodMessage(int turn = 7) {
    // The tests rely on these line numbers: 0 is the turn, 1 the puck count, 2 to 113 the pucks,
    // 114 the bumper count, 115 to 118 the bumpers, 119 the sled count, then position and trail
    // lines for sled 0 (120, 121) and sled 1 (122, 123).
    std::vector<std::string> lines{std::to_string(turn), "112"};
    for (int i = 0; i < 112; ++i)
        lines.push_back(std::to_string(i) + ".5 " + std::to_string(2 * i) + " -1.25 0.5 " +
                        std::to_string(i % 3));
    lines.push_back("4");
    for (int i = 0; i < 4; ++i)
        lines.push_back("10 20 " + std::to_string(i) + " -" + std::to_string(i));
    lines.push_back("2");
    lines.push_back("100 200 1.5");
    lines.push_back("3 1 2 3 4 5 6");
    lines.push_back("700\t600   -0.75");
    lines.push_back("0");
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its line feed too; without it the reader would wait for the rest.
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

class PlayerLibTest : public testing::Test {
  protected:
    void SetUp() override {
        setenv("VANTOR_ANSWERS", "", 1);
        PlayerLib::Init();
    }
    // PlayerLib::Init puts its own string policy in force for the whole program, so the policy
    // module is set up afresh for later tests.
    void TearDown() override {
        PlayerLib::Term();
        DynStr3Policies::Init();
    }

    // Runs InGameState over an anonymous pipe holding `text`; the write end is closed, so
    // a message that is cut short ends in the time-out. Returns the assertion message, ""
    // when the message was read.
    std::string Read(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // The message is written before anything reads, so it has to fit in the pipe's buffer or
        // this call would block.
        EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fds[1]);
        // The record is built by hand and not by OpenPipe, hence its handle is closed with
        // Service::Close instead of ClosePipe. With Timeout 0 a lacking line is noticed without
        // delay.
        PipeIO::PipeRec rec;
        rec.FH = Service::Adopt(fds[0], Service::ModeOldFile);
        rec.Timeout = 0;
        PipeIO::Pipe p = &rec;
        testing::internal::CaptureStderr();
        std::string failure;
        try {
            PlayerLib::InGameState(p, turn, pucks, bumpers, sleds);
        } catch (const Assertions::AssertException&) {
            failure = "assert";
        } catch (const PipeIO::PipeIOTimeOut&) {
            failure = "PipeIOTimeOut";
        }
        const std::string err = testing::internal::GetCapturedStderr();
        Service::Close(rec.FH);
        if (failure == "assert") {
            // The assertion's line on the error output names the message.
            const size_t colon = err.find(": ");
            const size_t end = err.find('\n', colon);
            return err.substr(colon + 2, end - colon - 2);
        }
        return failure;
    }

    int32_t turn = 0;
    PlayerLib::PlayerPucks pucks{};
    PlayerLib::PlayerBumpers bumpers{};
    PlayerLib::PlayerSleds sleds{};
};

TEST_F(PlayerLibTest, GoodMessageFillsTheRecords) {
    ASSERT_EQ(Read(Join(GoodMessage())), "");
    EXPECT_EQ(turn, 7);
    EXPECT_FLOAT_EQ(pucks[5].pos.x, 5.5f);
    EXPECT_FLOAT_EQ(pucks[5].pos.y, 10.0f);
    EXPECT_FLOAT_EQ(pucks[5].vel.x, -1.25f);
    EXPECT_FLOAT_EQ(pucks[5].vel.y, 0.5f);
    // The colour digit is i % 3, with 0 red, 1 blue and 2 neutral: puck 5 has 2, puck 111 has 0.
    EXPECT_EQ(pucks[5].color, VantorSpecs::Color::Neutral);
    EXPECT_EQ(pucks[111].color, VantorSpecs::Color::Red);
    EXPECT_FLOAT_EQ(bumpers[3].vel.x, 3.0f);
    EXPECT_FLOAT_EQ(bumpers[3].vel.y, -3.0f);
    EXPECT_FLOAT_EQ(sleds[0].dir, 1.5f);
    ASSERT_EQ(sleds[0].trailNumPoints, 3);
    EXPECT_FLOAT_EQ(sleds[0].trail[0].x, 1.0f);
    EXPECT_FLOAT_EQ(sleds[0].trail[2].y, 6.0f);
    EXPECT_FLOAT_EQ(sleds[1].pos.y, 600.0f);
    EXPECT_FLOAT_EQ(sleds[1].dir, -0.75f);
    EXPECT_EQ(sleds[1].trailNumPoints, 0);
}

TEST_F(PlayerLibTest, AcceptedVariants) {
    struct Case {
        int line; // index into the message's lines
        std::string text;
    } cases[] = {
        {0, "17 5 6"},          // extra tokens after the turn number
        {0, "  +17"},           // leading blanks and a plus sign
        {2, "1 2 3 4 0 extra"}, // extra tokens after the colour
        {2, "1e2 2E-1 3. -4 1"},
        {121, "-2 3 4 5 6"}, // a negative count reads no points
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = GoodMessage();
        lines[static_cast<size_t>(c.line)] = c.text;
        EXPECT_EQ(Read(Join(lines)), "") << c.text;
    }
    std::vector<std::string> lines = GoodMessage();
    // An exponent in either case and a point with no digits after it are valid, so 3. reads as 3.
    lines[2] = "1e2 2E-1 3. -4 1";
    ASSERT_EQ(Read(Join(lines)), "");
    EXPECT_FLOAT_EQ(pucks[0].pos.x, 100.0f);
    EXPECT_FLOAT_EQ(pucks[0].pos.y, 0.2f);
    EXPECT_FLOAT_EQ(pucks[0].vel.x, 3.0f);
    EXPECT_EQ(pucks[0].color, VantorSpecs::Color::Blue);
    lines[0] = "17 5 6";
    ASSERT_EQ(Read(Join(lines)), "");
    EXPECT_EQ(turn, 17);
}

// Each case spoils one line, and the expected text is the assertion of the step that meets it. A
// carriage return is no blank: 7 followed by one is not a number. The colour must be a single
// digit from 0 to 2, so 3 and 00 fail alike. A coordinate that is absent is named by its axis, as
// Vec[Y] when a bumper line stops after three numbers.
TEST_F(PlayerLibTest, MalformedMessagesNameTheirProblem) {
    struct Case {
        int line;
        std::string text;
        std::string message;
    } cases[] = {
        {0, "12abc", "ReadInt?"},       {0, "", "ReadInt?"},          {0, "7\r", "ReadInt?"},
        {0, "99999999999", "ReadInt?"}, {1, "111", "NumPucksSent?"},  {2, "1 2 3 4", "color?"},
        {2, "1 2 3 4 3", "color?"},     {2, "1 2 3 4 00", "color?"},  {2, "1 2 3 4 0\r", "color?"},
        {2, "1.5x 2 3 4 0", "Vec[X]?"}, {2, "1 .5 3 4 0", "Vec[Y]?"}, {2, "1 2 nan 4 0", "Vec[X]?"},
        {2, "1e99 2 3 4 0", "Vec[X]?"}, {2, "1 2 3 4e 0", "Vec[Y]?"}, {114, "5", "NumBumpersSent?"},
        {115, "1 2 3", "Vec[Y]?"},      {119, "3", "NumSledsSent?"},  {120, "1 2 x", "ReadReal?"},
        {120, "1 2 1.5x", "ReadReal?"}, {121, "2 1 2 3", "Vec[Y]?"},  {121, "2 1 2 x 3", "Vec[X]?"},
        {121, "two", "ReadInt?"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = GoodMessage();
        lines[static_cast<size_t>(c.line)] = c.text;
        EXPECT_EQ(Read(Join(lines)), c.message) << "line " << c.line << ": " << c.text;
    }
}

TEST_F(PlayerLibTest, MessageCutShortEndsInTheTimeOut) {
    std::vector<std::string> lines = GoodMessage();
    // Turn, count and 58 of the 112 pucks remain, so the reader runs out in the middle of the
    // pucks.
    lines.resize(60);
    EXPECT_EQ(Read(Join(lines)), "PipeIOTimeOut");
}

TEST_F(PlayerLibTest, FinalMessageIsReadToItsEnd) {
    // Turn -1 comes with a full message; sled 1 sits near its end, and its position shows that
    // reading did not stop at the turn.
    std::string text = Join(GoodMessage(-1));
    ASSERT_EQ(Read(text), "");
    EXPECT_EQ(turn, -1);
    EXPECT_FLOAT_EQ(sleds[1].pos.x, 700.0f);
}

TEST_F(PlayerLibTest, LongTrailsKeepTheFirstPointsOnly) {
    // Exactly full, one too many and far too many. Points beyond 175 are skipped without failing,
    // and the last one kept is index 174, (174, -174).
    for (int count : {175, 176, 400}) {
        std::vector<std::string> lines = GoodMessage();
        std::string trail = std::to_string(count);
        for (int i = 0; i < count; ++i)
            trail.append(" ").append(std::to_string(i)).append(" ").append(std::to_string(-i));
        lines[123] = trail;
        // Cleared so that points from the previous count cannot pass for this one's.
        sleds[1] = PlayerLib::PlayerSled{};
        ASSERT_EQ(Read(Join(lines)), "") << count;
        EXPECT_EQ(sleds[1].trailNumPoints, 175) << count;
        EXPECT_FLOAT_EQ(sleds[1].trail[174].x, 174.0f) << count;
        EXPECT_FLOAT_EQ(sleds[1].trail[174].y, -174.0f) << count;
    }
}

// A trail line of `count` and the points, the numbers joined by `gap`.
std::string Trail(const std::vector<std::string>& points, const std::string& gap = " ",
                  int count = -1) {
    // Two numbers make a point, so four numbers write the count 2 unless a count is given.
    std::string line = std::to_string(count < 0 ? static_cast<int>(points.size() / 2) : count);
    for (const std::string& p : points) line += gap + p;
    return line;
}

// Points "x.25 y.50" for the numbers from..to (two per point).
std::vector<std::string> Points(int from, int to) {
    std::vector<std::string> numbers;
    for (int i = from; i <= to; ++i) {
        numbers.push_back(std::to_string(i) + ".25");
        // The sign is put on as text in front of the decimals: 2 gives 2.25 and -2.50, -2 gives
        // -2.25 and 2.50.
        numbers.push_back(std::to_string(-i) + ".50");
    }
    return numbers;
}

// The trail points of a message read after the ones before it (its trail lines repeat
// theirs in part) equal the points a reader that has read nothing before takes from it.
TEST_F(PlayerLibTest, TrailsReadAfterEarlierMessagesMatchAFreshRead) {
    const auto with = [](std::vector<std::string> points, std::vector<std::string> more) {
        points.insert(points.end(), more.begin(), more.end());
        return points;
    };
    // The order of the steps matters, since a step is read by a reader that remembers the one
    // before. After the single point 5 6 comes a line with 5 66: the repeated text ends inside a
    // token, and reusing the old 6 would be wrong. Other steps shift the points back by one or
    // two, change the separators or vary the length.
    struct Step {
        const char* what;
        std::string trail0;
        std::string trail1;
        const char* failure; // "" for a good message
    } steps[] = {
        {"full trails", Trail(Points(1, 175)), Trail(Points(500, 674)), ""},
        {"a point in front, the last dropped", Trail(Points(0, 174)), Trail(Points(499, 673)), ""},
        {"the same lines again", Trail(Points(0, 174)), Trail(Points(499, 673)), ""},
        {"two points in front", Trail(with({"7.00", "8.00", "9.00", "1.00"}, Points(0, 172))),
         Trail(Points(497, 671)), ""},
        {"a point in the middle changed",
         Trail(with(with({"7.00", "8.00"}, Points(100, 120)),
                    with({"5.5", "5.5"}, Points(121, 272)))),
         Trail(Points(497, 671)), ""},
        {"blanks become tabs", Trail(Points(0, 174), "\t"), Trail(Points(496, 670), " \t "), ""},
        {"short trails", Trail(Points(1, 3)), Trail(Points(1, 1)), ""},
        {"short trails growing", Trail(Points(0, 3)), Trail(Points(0, 1)), ""},
        {"one point", Trail({"5", "6"}), Trail({"7", "8.5"}), ""},
        {"a repeated token runs on", Trail({"1", "2", "5", "66"}), Trail({"0", "0", "7", "8.50"}),
         ""},
        {"more points than the trail holds", Trail(Points(0, 199)), Trail(Points(1, 200)), ""},
        {"a count below the points", Trail(Points(0, 199), " ", 3), Trail({}, " ", -3), ""},
        {"a bad point after repeated ones", Trail(with(Points(0, 2), {"x", "1"})), "0", "Vec[X]?"},
        {"good again", Trail(Points(-1, 2)), Trail(Points(0, 1)), ""},
        {"a blank after the last point", Trail(Points(-2, 2)) + " ", Trail(Points(-1, 1)), ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<std::string> lines = GoodMessage();
        lines[121] = step.trail0;
        lines[123] = step.trail1;
        const std::string text = Join(lines);
        ASSERT_EQ(Read(text), step.failure);
        // A message that fails leaves nothing to compare. It skips the reset too, so the next step
        // follows right on the failed one.
        if (*step.failure != '\0') continue;
        const PlayerLib::PlayerSleds after = sleds;
        // A fresh reader: its caches forget every line read before.
        PlayerLib::Term();
        PlayerLib::Init();
        sleds = PlayerLib::PlayerSleds{};
        // This read also leaves the caches holding the current step's lines, which the next step
        // is then measured against.
        ASSERT_EQ(Read(text), "");
        for (size_t s = 0; s < sleds.size(); ++s) {
            ASSERT_EQ(after[s].trailNumPoints, sleds[s].trailNumPoints) << "sled " << s;
            for (int32_t i = 0; i < sleds[s].trailNumPoints; ++i) {
                const auto k = static_cast<size_t>(i);
                ASSERT_EQ(after[s].trail[k].x, sleds[s].trail[k].x) << "sled " << s << ", " << i;
                ASSERT_EQ(after[s].trail[k].y, sleds[s].trail[k].y) << "sled " << s << ", " << i;
            }
        }
    }
    // The last step's values, read fresh, as a check of the fresh reader itself.
    EXPECT_EQ(sleds[0].trail[0].x, -2.25f);
    EXPECT_EQ(sleds[0].trail[4].y, -2.5f);
}

TEST(PlayerLibFormat, RealsHaveTwoDecimalsAndNoPlus) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.00"},   {-0.0f, "0.00"},        {-0.25f, "-0.25"}, {12.5f, "12.50"},
        {-0.4f, "-0.40"}, {1234.567f, "1234.57"}, {0.004f, "0.00"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(PlayerLib::FormatReal(value, 2), text);
    EXPECT_EQ(PlayerLib::FormatReal(1.5f, 3), "1.500");
}

// Apart from -0, the text is printf's "%.*f", exact halves (0.125) included: random reals
// of every size, with 2 and 3 decimals.
TEST(PlayerLibFormat, RealsMatchPrintf) {
    // The fixed seed gives the same numbers in each run. The list includes -1e-30, where the sign
    // stays and the text is -0.00: the exception is for a true -0 alone.
    std::mt19937 random(5);
    std::vector<float> values = {0.125f, -0.125f, 0.375f, 2.675f,  -0.005f,     0.0625f, 1e11f,
                                 -1e13f, 3.4e38f, 1e-30f, -1e-30f, 16777216.0f, 0.5f};
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = random();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
        values.push_back(static_cast<float>(static_cast<int>(random() % 2000000) - 1000000) /
                         1000.0f);
    }
    for (const float value : values) {
        for (const int decimals : {2, 3}) {
            // The largest float has 39 digits before the point; with sign, point, three decimals
            // and terminator that makes 45.
            char expected[80];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
            ASSERT_EQ(PlayerLib::FormatReal(value, decimals), expected) << value;
        }
    }
}

class PlayerLibWriteTest : public testing::Test {
  protected:
    void SetUp() override {
        setenv("VANTOR_ANSWERS", "", 1);
        ASSERT_EQ(pipe(fds), 0);
        rec.FH = Service::Adopt(fds[1], Service::ModeNewFile);
        rec.ReadMode = false;
    }
    void TearDown() override {
        Service::Close(rec.FH);
        // The write end belongs to rec.FH, so just the read end is closed directly, and not when a
        // test has done so and put -1 here.
        if (fds[0] >= 0) close(fds[0]);
    }
    // One read takes what is waiting. The write end is still open, so calling this with nothing
    // written would block.
    std::string Written() {
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    int fds[2] = {-1, -1};
    PipeIO::PipeRec rec;
};

// The move is two points and one real, x before y, separated by single blanks. WriteInt and
// WriteString add nothing around their text, so a line needs its blanks and WriteLn from the
// caller.
TEST_F(PlayerLibWriteTest, MoveIsOneLineOfFiveNumbers) {
    PlayerLib::OutGameMove(&rec, Point{0, 0}, Point{0, 0}, 0.0f);
    EXPECT_EQ(Written(), "0.00 0.00 0.00 0.00 0.00\n");
    PlayerLib::OutGameMove(&rec, Point{-0.25f, 12.5f}, Point{3, -4}, -0.4f);
    EXPECT_EQ(Written(), "-0.25 12.50 3.00 -4.00 -0.40\n");
    PlayerLib::WriteInt(&rec, -42);
    PlayerLib::WriteString(&rec, " x");
    PlayerLib::WriteLn(&rec);
    EXPECT_EQ(Written(), "-42 x\n");
}

TEST_F(PlayerLibWriteTest, FailedWritesFailTheirAssertions) {
    close(fds[0]);
    fds[0] = -1;
    testing::internal::CaptureStderr();
    EXPECT_THROW(PlayerLib::WriteString(&rec, "0.00"), Assertions::AssertException);
    EXPECT_THROW(PlayerLib::WriteLn(&rec), Assertions::AssertException);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WriteString FAIL"), std::string::npos);
    EXPECT_NE(err.find("WriteLn FAIL"), std::string::npos);
}

TEST(PlayerLibDebug, DebugRealsShowTheirValues) {
    setenv("VANTOR_ANSWERS", "", 1);
    testing::internal::CaptureStderr();
    PlayerLib::DebugReal("speed", 1.5f, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // The switch is off.
    testing::internal::CaptureStderr();
    Debugging::DebugOn(0);
    // The last argument sets the decimals: 3 shows 1.50, while 4 below shows 1.000 and -2.250.
    PlayerLib::DebugReal("speed", 1.5f, 3);
    Debugging::DebugOn(0);
    PlayerLib::DebugReal2("pos", 1.0f, -2.25f, 4);
    Debugging::DebugOn(0);
    PlayerLib::DebugReal(std::string(100, 'm'), 1.0f, 5);
    Debugging::DebugOff();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("speed 1.50"), std::string::npos);
    EXPECT_NE(err.find("pos 1.000,-2.250"), std::string::npos);
    // The long name is cut to 82 characters: a run of 82 is found and one of 83 is not.
    EXPECT_NE(err.find(std::string(82, 'm')), std::string::npos);
    EXPECT_EQ(err.find(std::string(83, 'm')), std::string::npos);
}

TEST(PlayerLibConversions, WholeTokenMustBeTheNumber) {
    int32_t i = 0;
    EXPECT_TRUE(PlayerLib::ParseInt("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_TRUE(PlayerLib::ParseInt("+5", i));
    EXPECT_EQ(i, 5);
    // Nothing around the number is skipped here, not even a blank in front, which the message
    // tests accept; 2147483648 is one more than an int32_t holds.
    for (const char* bad : {"", "+", "-", "+-5", "2147483648", "1.0", "0x10", " 1"})
        EXPECT_FALSE(PlayerLib::ParseInt(bad, i)) << bad;
    float r = 0;
    EXPECT_TRUE(PlayerLib::ParseReal("-1.5e+2", r));
    EXPECT_FLOAT_EQ(r, -150.0f);
    EXPECT_TRUE(PlayerLib::ParseReal("1e-60", r)); // Too small for a float: zero.
    EXPECT_EQ(r, 0.0f);
    // A digit is needed before the point and after e. 1e39 is beyond the largest float, about
    // 3.4e38, and fails, unlike a number too small.
    for (const char* bad :
         {"", ".5", "1.5x", "e5", "1e", "1e+", "inf", "nan", "0x1p3", "--1", "1e39"})
        EXPECT_FALSE(PlayerLib::ParseReal(bad, r)) << bad;
}

// The digits with a point before the last `decimals` of them (none for 0), zeros put in
// front where the digits are too few. It only appends: GCC 12 at -O3 wrongly reports
// overlapping copies (-Wrestrict) in std::string::insert.
std::string WithPoint(const std::string& digits, size_t decimals) {
    if (decimals == 0) return digits;
    // One digit must stay before the point. 5 with three decimals is padded to 0005 and gives
    // 0.005; 1234 with two needs no zeros and gives 12.34. The comparison keeps the unsigned
    // subtraction from wrapping.
    std::string padded(decimals + 1 > digits.size() ? decimals + 1 - digits.size() : 0, '0');
    padded += digits;
    std::string text = padded.substr(0, padded.size() - decimals);
    text += '.';
    text.append(padded, padded.size() - decimals);
    return text;
}

// The conversion has quick paths for short decimal numbers; every token, quick or not, must
// give the correctly rounded 32-bit real, as from_chars does. Random numbers with 0 to 10
// decimals and up to 9 digits, then whole numbers near the edge of the quick path.
TEST(PlayerLibConversions, RealsRoundLikeFromChars) {
    std::mt19937_64 random(11);
    const auto check = [](const std::string& text) {
        float expected = 0.0f;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(result.ec, std::errc{}) << text;
        float parsed = 0.0f;
        ASSERT_TRUE(PlayerLib::ParseReal(text, parsed)) << text;
        // Compared as bits, so that -0 and 0 differ, which == would not show.
        ASSERT_EQ(std::bit_cast<uint32_t>(parsed), std::bit_cast<uint32_t>(expected))
            << text << ": " << parsed << " instead of " << expected;
    };
    for (int i = 0; i < 400000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 9);
        uint64_t limit = 1;
        for (int d = 0; d < digits; ++d) limit *= 10;
        const std::string whole = std::to_string(random() % limit);
        const std::string number = WithPoint(whole, random() % 11);
        check(random() % 2 == 0 ? "-" + number : number);
    }
    // Above 1 << 24, 16777216, a float can no longer hold every whole number: 16777217 falls
    // between two floats and has to be rounded. The loop runs 2000 to both sides.
    for (uint64_t m = (1u << 24) - 2000; m <= (1u << 24) + 2000; ++m) {
        const std::string digits = std::to_string(m);
        for (const size_t decimals : {1, 7}) check(WithPoint(digits, decimals));
        for (const char* exponent : {"e0", "e-1", "e-7", "e-8", "e-10", "e3", "e10"})
            check(digits + exponent);
    }
}

TEST(PlayerLibPolicy, InitInstallsTheLineBufferPolicy) {
    PlayerLib::Init();
    int32_t kind = 0;
    uint8_t flags = 0;
    // slack starts at 99 because the expected 0 could otherwise be there already.
    uint32_t low = 0, high = 0, slack = 99;
    DynStr3Policies::GetEmbeddedDynStrPolicy(kind, flags, low, high, slack);
    EXPECT_EQ(kind, DynStr3Policies::ExpectedRangePolicy);
    EXPECT_EQ(flags, DynStr3Policies::NoShrink);
    EXPECT_EQ(low, 2100u);
    EXPECT_EQ(high, 2100u);
    EXPECT_EQ(slack, 0u);
    PlayerLib::Term();
    DynStr3Policies::Init();
}

} // namespace
