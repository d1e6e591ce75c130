// The dice player's message library: tokens, lenient conversions, colours, whole state
// messages read from a pipe and move lines written to one.

#include "dicebot/ZERNPlayerLib.h"
#include "tests/dicebot/PipeFixture.h"
#include "tests/dicebot/StateMessage.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Dicebot;
using namespace Dicebot::ZERNPlayerLib;
using dicebot_test::EngineEnd;
using dicebot_test::StateMessage;

TEST(NextToken, SkipsBlanksAndTabsAndMovesPastOneDelimiter) {
    // The word "one" fills positions 3 to 5 and its delimiter is at 6, so reading goes on at 7. Of
    // the two tabs after "two", the first is passed with that token and the second is skipped as a
    // leading blank of the next.
    SetLine("  \tone two\t\tthree ");
    int32_t pos = 0;
    NextToken(pos);
    EXPECT_STREQ(Token(), "one");
    EXPECT_EQ(pos, 7);
    NextToken(pos);
    EXPECT_STREQ(Token(), "two");
    NextToken(pos);
    EXPECT_STREQ(Token(), "three");
    for (int i = 0; i < 2; ++i) { // At and beyond the end: empty tokens.
        NextToken(pos);
        EXPECT_STREQ(Token(), "");
    }
    EXPECT_EQ(CurrentLine(), "  \tone two\t\tthree "); // Reading leaves the line alone.
    // Far beyond the 18 characters of the line: a position past the end must give an empty token
    // without the line being read there.
    pos = 5000;
    NextToken(pos);
    EXPECT_STREQ(Token(), "");
}

TEST(NextToken, TakesATokenWholeHoweverLong) {
    const std::string fits(99, 'a');
    const std::string longer(250, 'b');
    // The number at the end shows that the position is still right after the long tokens: it
    // starts at 99 + 1 + 250 + 1 = 351.
    SetLine((fits + " " + longer + " 17").c_str());
    int32_t pos = 0;
    NextToken(pos);
    EXPECT_EQ(std::string(Token()), fits);
    NextToken(pos);
    EXPECT_EQ(std::string(Token()), longer);
    EXPECT_EQ(ReadInt(pos), 17);
}

// A number padded with zeros to `width` characters.
std::string ZeroPadded(const std::string& number, size_t width) {
    // The width must be at least the number's length, or the unsigned subtraction wraps to a huge
    // count. A sign would end up behind the zeros, so callers put it in front of the result.
    return std::string(width - number.size(), '0') + number;
}

struct IntCase {
    std::string token;
    int32_t value;
};

// Test names show control characters escaped.
std::string Visible(const char* text) {
    std::string shown = "\"";
    // Only carriage returns and tabs are replaced; other characters are shown as they are.
    for (const char* t = text; *t != '\0'; ++t)
        shown += *t == '\r'   ? std::string("\\r")
                 : *t == '\t' ? std::string("\\t")
                              : std::string(1, *t);
    return shown + "\"";
}

void PrintTo(const IntCase& c, std::ostream* out) {
    *out << Visible(c.token.c_str());
}

class ReadIntLeniently : public testing::TestWithParam<IntCase> {};

// A token without leading digits is not a failure but reads as 0. Only a missing token is one,
// which ReaderFails covers.
TEST_P(ReadIntLeniently, UsesLeadingDigits) {
    SetLine(GetParam().token.c_str());
    int32_t pos = 0;
    EXPECT_EQ(ReadInt(pos), GetParam().value);
}

// Values out of range stop at the nearest limit. Cutting 99999999999 down to 32 bits would give
// 1215752191 instead. The padded numbers of 99 and 100 characters lie on either side of what 100
// bytes hold together with the closing NUL.
INSTANTIATE_TEST_SUITE_P(Tokens, ReadIntLeniently,
                         testing::Values(IntCase{"12abc", 12}, IntCase{"abc", 0}, IntCase{"-1", -1},
                                         IntCase{"+42", 42}, IntCase{"3.9", 3},
                                         IntCase{"17 5 6", 17}, IntCase{"99999999999", INT32_MAX},
                                         IntCase{"-99999999999", INT32_MIN},
                                         // Numbers longer than the token buffer starts with.
                                         IntCase{ZeroPadded("901", 99), 901},
                                         IntCase{ZeroPadded("901", 100), 901},
                                         IntCase{ZeroPadded("12345", 400), 12345},
                                         IntCase{"-" + ZeroPadded("7", 150), -7}));

struct RealCase {
    std::string token;
    float value;
};

void PrintTo(const RealCase& c, std::ostream* out) {
    *out << Visible(c.token.c_str());
}

class ReadRealLeniently : public testing::TestWithParam<RealCase> {};

TEST_P(ReadRealLeniently, UsesTheLeadingNumber) {
    SetLine(GetParam().token.c_str());
    int32_t pos = 0;
    EXPECT_EQ(ReadReal(pos), GetParam().value);
}

// A carriage return does not separate tokens, so it stays at the end of "7\r" and is ignored like
// any other trailing text. In the last case the 1 is the 121st decimal, and the exponent 121
// brings it back to exactly 1.
INSTANTIATE_TEST_SUITE_P(Tokens, ReadRealLeniently,
                         testing::Values(RealCase{"1e2", 100.0f}, RealCase{"1.5x", 1.5f},
                                         RealCase{"x", 0.0f}, RealCase{"-0.25", -0.25f},
                                         RealCase{"7\r", 7.0f}, RealCase{"1e999", INFINITY},
                                         RealCase{ZeroPadded("2.75", 100), 2.75f},
                                         RealCase{"0." + std::string(120, '0') + "1e121", 1.0f}));

// Every token ReadReal reads gives the value strtof gives for it, to the bit, whether the
// quick reading of the usual token takes it or strtof itself: random numbers of every
// length the quick reading takes and beyond, signs, and tokens strtof reads only in part.
TEST(ReadRealLeniently, MatchesStrtofToTheBit) {
    // The fixed seed gives the same tokens on every run, so a failure can be repeated.
    std::mt19937_64 random(29);
    std::vector<std::string> tokens = {"+5",    "-0.00", "0.00",  "3.",  ".5",    "-.5",
                                       "1e5",   "1.5x",  "0x1p3", "inf", "-nan",  "7\r",
                                       "1.2.3", "--1",   "-",     "+",   "00012", "9999999"};
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 9);
        std::string number;
        for (int d = 0; d < digits; ++d) number += static_cast<char>('0' + random() % 10);
        // Runs from 0 to the number of digits. With 3, "12345" becomes "12.345"; with 0 or all of
        // them no point is put in, so forms such as ".5" come only from the fixed list.
        const auto decimals = static_cast<size_t>(random() % (digits + 1));
        if (decimals > 0 && decimals < number.size()) number.insert(number.size() - decimals, ".");
        tokens.push_back(random() % 2 == 0 ? "-" + number : number);
    }
    for (const std::string& t : tokens) {
        // The token is tried at the end of the line, before a blank with another token, and before
        // a tab, since a quick reading has to recognise each of these as its end.
        for (const char* after : {"", " 1", "\t"}) {
            SetLine((t + after).c_str());
            int32_t pos = 0;
            const float got = ReadReal(pos);
            const float expected = std::strtof(t.c_str(), nullptr);
            // Compared as bits, because == takes "-0.00" and "0.00" for equal and finds the NaN of
            // "-nan" unequal to itself.
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
                << '"' << t << "\": " << got << " instead of " << expected;
            // Reading goes on past the one delimiter after the token, as NextToken leaves it.
            ASSERT_EQ(pos, static_cast<int32_t>(t.size() + (*after != '\0' ? 1 : 0))) << t;
        }
    }
}

TEST(ReadVector, ReadsTwoReals) {
    SetLine("3.5 -4");
    int32_t pos = 0;
    Vector v;
    // Both reads share the position, so y starts where x ended.
    ReadVector(pos, v);
    EXPECT_EQ(v.x, 3.5f);
    EXPECT_EQ(v.y, -4.0f);
}

TEST(ReadColor, SetsOneCharacterColoursAndLeavesOtherLengthsAlone) {
    const struct {
        const char* line;
        int32_t expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"12", 9}, {"", 9}, {"01", 9}, {"red", 9}};
    for (const auto& c : cases) {
        SetLine(c.line);
        int32_t pos = 0;
        // Starts at 9, which no accepted colour has, so a colour left alone can be told from one
        // that was set. "01" stays at 9 although its number would be 1: the length of the token
        // decides, not its value.
        int32_t color = 9;
        ReadColor(pos, color);
        EXPECT_EQ(color, c.expected) << '"' << c.line << '"';
    }
}

// The number in `what` chooses the reader that is run on the line, and the message is what it must
// report before it aborts.
struct FailCase {
    const char* line;
    int what; // 0 integer, 1 real, 2 colour, 3 vector
    const char* message;
};

void PrintTo(const FailCase& c, std::ostream* out) {
    *out << Visible(c.line) << " as " << c.what << ", " << c.message;
}

class ReaderFails : public testing::TestWithParam<FailCase> {};

TEST_P(ReaderFails, WithItsMessage) {
    const FailCase& c = GetParam();
    // The block runs in a child process, as the reader aborts it. Its variables are declared one
    // by one because a comma outside parentheses would split the macro's arguments.
    EXPECT_EXIT(
        {
            SetLine(c.line);
            int32_t pos = 0;
            int32_t color = 0;
            Vector v;
            switch (c.what) {
            case 0: ReadInt(pos); break;
            case 1: ReadReal(pos); break;
            case 2: ReadColor(pos, color); break;
            default: ReadVector(pos, v); break;
            }
        },
        testing::KilledBySignal(SIGABRT), dicebot_test::Report(c.message));
}

// A line of blanks fails like an empty one, as neither holds a token. For the vector "1.5", x is
// read and the failure comes from the missing y. An empty line is not listed for the colour, which
// accepts it and changes nothing.
INSTANTIATE_TEST_SUITE_P(Tokens, ReaderFails,
                         testing::Values(FailCase{"", 0, "ReadInt?"},
                                         FailCase{" \t ", 0, "ReadInt?"},
                                         FailCase{"", 1, "ReadReal?"}, FailCase{"7", 2, "color?"},
                                         FailCase{"x", 2, "color?"},
                                         FailCase{"1.5", 3, "ReadReal?"}));

// Holds both ends of both pipes: the player's, opened through PipeIO, and the engine's, through
// which a test sends states and collects moves.
class MessageTest : public testing::Test {
  protected:
    void SetUp() override {
        dicebot_test::PipeDir();
        testing::internal::CaptureStdout();
        int32_t result = 1;
        // On each pipe the reading end is opened before the writing one, so a writer finds a
        // reader there. The player's "zstate/8192" and the engine's "PIPE:ZSTATE" must lead to the
        // same pipe, whatever the case, prefix or ending of the name.
        state = PipeIO::OpenPipe("zstate/8192", false, result);
        engineState.OpenForWriting("PIPE:ZSTATE");
        engineCmd.OpenForReading("PIPE:ZCMD");
        cmd = PipeIO::OpenPipe("zcmd", true, result);
        testing::internal::GetCapturedStdout();
        // Checked only after the capture of the output has ended, so that a failure is visible. A
        // failed assertion here keeps the test body from running.
        ASSERT_NE(state, PipeIO::InvalidPipe());
        ASSERT_NE(cmd, PipeIO::InvalidPipe());
    }
    void TearDown() override {
        // This runs even when SetUp has failed, so either pipe may still be the invalid one.
        PipeIO::ClosePipe(state);
        PipeIO::ClosePipe(cmd);
    }

    // The whole message is in the pipe before reading starts. The results go into the members,
    // which keep their values from one read to the next; the colour test depends on that.
    void Read(const StateMessage& message) {
        engineState.Write(message.Text());
        InGameState(state, turn, pucks, bumpers, sleds);
    }

    PipeIO::Pipe state = PipeIO::InvalidPipe();
    PipeIO::Pipe cmd = PipeIO::InvalidPipe();
    EngineEnd engineState;
    EngineEnd engineCmd;
    // No test expects turn 99, so a turn that was never read shows up.
    int32_t turn = 99;
    Pucks pucks{};
    Bumpers bumpers{};
    Sleds sleds{};
};

TEST_F(MessageTest, ReadsAWholeMessageWithFullTrails) {
    StateMessage message;
    message.turn = 17;
    message.trailPoints = TrailSize; // Each trail line is longer than 1000 characters.
    // What follows the known values on a puck line has to be skipped, or it would be taken for the
    // start of the next line.
    message.extraOnPuckLines = " 5 extra tokens";
    ASSERT_GT(message.Text().size(), 2 * 1000u);
    Read(message);
    EXPECT_EQ(turn, 17);
    for (int i = 0; i < NumPucks; ++i) {
        EXPECT_EQ(pucks[i].pos.x, static_cast<float>(i) + 0.5f);
        EXPECT_EQ(pucks[i].pos.y, static_cast<float>(2 * i));
        EXPECT_EQ(pucks[i].vel.x, -0.25f);
        EXPECT_EQ(pucks[i].vel.y, 10.0f);
        EXPECT_EQ(pucks[i].color, i % 3);
    }
    EXPECT_EQ(bumpers[3].pos.x, 300.0f);
    EXPECT_EQ(bumpers[3].vel.y, -0.5f);
    EXPECT_EQ(sleds[1].pos.x, 301.0f);
    EXPECT_EQ(sleds[0].dir, 1.5f);
    EXPECT_EQ(sleds[1].dir, -3.0f);
    for (const PlayerSled& sled : sleds) {
        ASSERT_EQ(sled.trailNumPoints, TrailSize);
        EXPECT_EQ(sled.trail[0].x, 0.125f);
        // The last point's index is 174, and its x is that plus the 0.125 of the first point, so a
        // point skipped or read twice would show here.
        EXPECT_EQ(sled.trail[TrailSize - 1].x, 174.125f);
        EXPECT_EQ(sled.trail[TrailSize - 1].y, 625.875f);
    }
}

TEST_F(MessageTest, ALongTurnTokenIsReadWhole) {
    StateMessage message;
    message.turnToken = ZeroPadded("901", 100);
    Read(message);
    EXPECT_EQ(turn, 901);
}

TEST_F(MessageTest, AColourTokenOfTwoCharactersLeavesThePucksColour) {
    StateMessage message;
    Read(message);
    // The first read has to leave 2, that is 5 % 3, in puck 5; otherwise the second could not show
    // that the value was kept.
    ASSERT_EQ(pucks[5].color, 2);
    message.colorOfPuck5 = "12";
    testing::internal::CaptureStderr();
    Read(message);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pucks[5].color, 2);
    // Puck 6 comes after the odd token and still gets 6 % 3 = 0, so reading has stayed in step
    // with the lines.
    EXPECT_EQ(pucks[6].color, 0);
}

TEST_F(MessageTest, ATrailLongerThanTheArrayKeepsItsFirstPoints) {
    StateMessage message;
    // The line holds 25 points more than the array. The count is cut to TrailSize and the surplus
    // at the end is dropped, so the last point kept is still number 174.
    message.trailPoints = TrailSize + 25;
    Read(message);
    EXPECT_EQ(sleds[0].trailNumPoints, TrailSize);
    EXPECT_EQ(sleds[1].trail[TrailSize - 1].x, 174.125f);
    message.trailPoints = 0;
    message.trailCount = "-4";
    Read(message);
    // A negative count is stored as it was sent and no points are read. Code that walks a trail
    // must therefore treat any count below 1 as empty.
    EXPECT_EQ(sleds[0].trailNumPoints, -4);
}

TEST_F(MessageTest, TheLastMessageIsReadToItsEnd) {
    StateMessage last;
    last.turn = -1;
    StateMessage after;
    after.turn = 8;
    // Both messages wait in the pipe together. If the one with turn -1 were left after its first
    // line, the second call would take its remaining lines for a new message and not find turn 8.
    engineState.Write(last.Text() + after.Text());
    InGameState(state, turn, pucks, bumpers, sleds);
    EXPECT_EQ(turn, -1);
    InGameState(state, turn, pucks, bumpers, sleds);
    EXPECT_EQ(turn, 8);
}

struct BadMessage {
    StateMessage message;
    const char* failure;
};

void PrintTo(const BadMessage& c, std::ostream* out) {
    *out << c.failure;
}

// Takes the parameter through WithParamInterface because MessageTest is already a test class;
// TestWithParam would bring in the test base a second time.
class MessageFails : public MessageTest, public testing::WithParamInterface<BadMessage> {};

TEST_P(MessageFails, WithItsMessage) {
    EXPECT_EXIT(Read(GetParam().message), testing::KilledBySignal(SIGABRT),
                dicebot_test::Report(GetParam().failure));
}

// Builds a valid message and spoils one thing in it, so the failure can only come from that
// change. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
BadMessage With(const char* failure, void (*change)(StateMessage&)) {
    StateMessage message;
    change(message);
    return {message, failure};
}

// The wrong counts are refused by name, while an empty count already fails as a missing integer. A
// trail count of 9 promises more points than the line holds, so the reader runs out of tokens and
// reports a missing real.
INSTANTIATE_TEST_SUITE_P(
    Counts, MessageFails,
    testing::Values(With("NumPucksSent?", [](StateMessage& m) { m.pucksCount = "111"; }),
                    With("NumBumpersSent?", [](StateMessage& m) { m.bumpersCount = "5"; }),
                    With("NumSledsSent?", [](StateMessage& m) { m.sledsCount = "1"; }),
                    With("color?", [](StateMessage& m) { m.colorOfPuck5 = "7"; }),
                    With("ReadInt?", [](StateMessage& m) { m.pucksCount = ""; }),
                    With("ReadReal?", [](StateMessage& m) { m.trailCount = "9"; })));

TEST_F(MessageTest, AMessageThatStopsHalfWayTimesOut) {
    // The engine's end stays open after half a message, so the reader waits for the rest until its
    // time is up instead of meeting a closed pipe.
    const std::string text = StateMessage{}.Text();
    EXPECT_EXIT(
        {
            engineState.Write(text.substr(0, text.size() / 2));
            InGameState(state, turn, pucks, bumpers, sleds);
        },
        testing::KilledBySignal(SIGABRT), "^PipeIO:read timeout\n");
}

// The trail points of a message read after the ones before it (its trail lines repeat
// theirs in part) equal the points a reader that takes no points from earlier lines gets:
// ReadSled itself, on the same lines.
TEST_F(MessageTest, TrailsReadAfterEarlierMessagesMatchAFreshRead) {
    // A trail line of `count` points from `first` on, with `gap` between the numbers.
    const auto trail = [](int first, int count, const std::string& gap = " ") {
        // The line for first 1 and count 2 is "2 1.25 -1.50 2.25 -2.50", so each value tells which
        // point it belongs to.
        std::string line = std::to_string(count);
        for (int i = first; i < first + count; ++i)
            line.append(gap)
                .append(std::to_string(i))
                .append(".25")
                .append(gap)
                .append(std::to_string(-i))
                .append(".50");
        return line;
    };
    // The order matters, since each step is shaped against the lines just before it. For two
    // points in front, substr(3) drops the "173" and leaves 173 points behind the new pairs 7 8
    // and 9 1, which makes 175. In the step where a token runs on, the earlier "5 6" is also the
    // start of "5 66", so matching text alone must not let the old 6 be used.
    struct Step {
        const char* what;
        std::string trail0;
        std::string trail1;
    } steps[] = {
        {"full trails", trail(1, 175), trail(500, 175)},
        {"a point in front, the last dropped", trail(0, 175), trail(499, 175)},
        {"the same lines again", trail(0, 175), trail(499, 175)},
        {"two points in front", "175 7 8 9 1" + trail(0, 173).substr(3), trail(497, 175)},
        {"blanks become tabs", trail(0, 175, "\t"), trail(496, 175, " \t")},
        {"one point", "1 5 6", "1 7 8.5"},
        {"a repeated token runs on", "2 1 2 5 66", "2 0 0 7 8.50"},
        {"more points than the trail holds", trail(0, 200), trail(1, 200)},
        {"a count below the points", "3" + trail(0, 200).substr(3), "-3"},
        {"a blank after the last point", trail(-2, 5) + " ", trail(-1, 3) + "\t"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The message's own sled lines, then the same sled lines once more, for ReadSled.
        std::string sledLines;
        for (const std::string* t : {&step.trail0, &step.trail1})
            sledLines += "300 400 1.5\n" + *t + "\n";
        std::string text = StateMessage{}.Text();
        // Cuts the message right after the sled count, keeping "2" and its line end, so that the
        // step's own sled lines can follow. The default message must contain that text, as a
        // search without a result would leave one character.
        text.resize(text.rfind("2\n300 400") + 2);
        text.append(sledLines).append(sledLines);
        engineState.Write(text);
        InGameState(state, turn, pucks, bumpers, sleds);
        // ReadSled is given no pipe and goes on where InGameState stopped, at the second copy of
        // the lines. The sleds must be taken in order, since each call uses up the lines of one.
        for (const PlayerSled& after : sleds) {
            PlayerSled fresh;
            ReadSled(fresh);
            ASSERT_EQ(after.trailNumPoints, fresh.trailNumPoints);
            // With the count of -3 the loop does not run, and only the counts are compared.
            for (int32_t i = 0; i < fresh.trailNumPoints; ++i) {
                ASSERT_EQ(after.trail[i].x, fresh.trail[i].x) << i;
                ASSERT_EQ(after.trail[i].y, fresh.trail[i].y) << i;
            }
        }
    }
    // The last step's values, as a check of the fresh reading itself.
    EXPECT_EQ(sleds[0].trail[0].x, -2.25f);
    // The trail starts at -2, so point 4 is number 2, written as "2.25 -2.50".
    EXPECT_EQ(sleds[0].trail[4].y, -2.5f);
}

// The quick formatting of move numbers writes what "%6.2f" writes: random reals of every
// size, halves that round to even, minus zero and what rounds to it.
TEST(FormatReal, MatchesPrintf) {
    std::mt19937 random(31);
    // 0.125 and 0.375 are exact halves and become 0.12 and 0.38. 2.675 has no exact float; the
    // nearest lies just below it and gives 2.67. The minus sign stays even when -0.004 becomes
    // -0.00.
    std::vector<float> values = {0.125f,   -0.125f,  0.375f,   2.675f,    -0.004f, -0.0f,
                                 0.0f,     1e11f,    -1e13f,   3.4e38f,   1e-30f,  -1e-30f,
                                 999.995f, -99.995f, INFINITY, -INFINITY, NAN};
    for (int i = 0; i < 200000; ++i) {
        // Any 32 bits are taken as a float, which reaches every exponent as well as infinities and
        // NaNs.
        const uint32_t bits = random();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        // Random bits seldom give numbers of the size of a move, so thousandths from -200 to
        // 199.999 are added, where the third decimal decides the rounding. The cast to int comes
        // before the subtraction, which would wrap in unsigned arithmetic.
        values.push_back(static_cast<float>(static_cast<int>(random() % 400000) - 200000) /
                         1000.0f);
    }
    for (const float value : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%6.2f", static_cast<double>(value));
        // The longest result is a negative number of 39 digits with its point and two decimals, 43
        // characters, so 64 are enough.
        char got[64];
        FormatReal(value, got);
        ASSERT_STREQ(got, expected) << value;
    }
}

TEST_F(MessageTest, MovesArePaddedToSixCharacters) {
    // Six characters is the least width, not a limit: 1000.00 takes seven and pushes the rest
    // along, and the blank between the fields still keeps them apart.
    const struct {
        Vector bump1, bump2;
        float sledTurn;
        const char* line;
    } cases[] = {
        {{1.0f, 0.5f}, {-0.4f, -1.0f}, 0.25f, "  1.00   0.50  -0.40  -1.00   0.25\n"},
        {{0, 0}, {0, 0}, 0.0f, "  0.00   0.00   0.00   0.00   0.00\n"},
        {{123.45f, -12.5f}, {1000.0f, 0.004f}, -0.006f, "123.45 -12.50 1000.00   0.00  -0.01\n"},
    };
    for (const auto& c : cases) {
        OutGameMove(cmd, c.bump1, c.bump2, c.sledTurn);
        EXPECT_EQ(engineCmd.ReadWaiting(), c.line);
    }
}

TEST_F(MessageTest, WritePiecesUseTheirFormats) {
    WriteInt(cmd, -42);
    WriteString(cmd, "|");
    WriteReal(cmd, 3.14159f);
    WriteString(cmd, "|");
    // The vector puts one blank between its two padded numbers; the second blank before -2.00 is
    // padding.
    WriteVector(cmd, {2.0f, -2.0f});
    WriteLn(cmd);
    EXPECT_EQ(engineCmd.ReadWaiting(), "-42|  3.14|  2.00  -2.00\n");
}

TEST_F(MessageTest, AMoveThatCannotBeWrittenFails) {
    engineCmd.Close(); // The engine has gone: no reader is left on the command pipe.
    // The process must end by its own abort, not by the signal for a broken pipe, so the failed
    // write has to come back as an error. The two reports follow each other without a line end
    // between them.
    EXPECT_EXIT(OutGameMove(cmd, {1, 1}, {1, 1}, 1), testing::KilledBySignal(SIGABRT),
                "^WriteStringPipe: Write blocked or FAIL -?[0-9]+WriteString FAIL\n");
    EXPECT_EXIT(WriteLn(cmd), testing::KilledBySignal(SIGABRT),
                "^WritePipe: iRes not 1 -?[0-9]+ioerr [0-9]+WriteLn FAIL\n");
}

TEST(DebugReal, WritesPaddedValuesWithoutALineEnd) {
    testing::internal::CaptureStderr();
    DebugReal("speed", 1.5f, 7);
    DebugReal2("pos", -0.4f, 12.345f, -3);
    // Each real is a blank and then at least six characters, while the whole number follows three
    // blanks without padding, so -3 takes one place more than 7.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "speed   1.50   7pos  -0.40  12.35   -3");
}

} // namespace
