/*
 * Checks the DynStr routines by what they leave in text, length and capacity. Edits that keep the
 * capacity cut the text to fit, while those of DynStr3 let the active policy choose a new
 * capacity. That policy is shared by the whole process, so the fixture resets it around each test.
 * Make builds the strings and ExpectString checks them; many tests run one table of cases through
 * several sibling routines. The last test compares the tokenizer with a simple splitter on random
 * lines.
 */
#include "support/Assertions.h"
#include "support/DynStr.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
namespace P = DynStr3Policies;

// Resets the policy before and after each test, so settings made by one test do not reach the
// next. The starting state is the expected-range policy from 20 to 80 with no slack, which
// explains the capacities 20 and 80 in the tests that set no policy.
class DynStrTest : public testing::Test {
  protected:
    void SetUp() override {
        setenv("VANTOR_ANSWERS", "", 1); // Requesters answer at once.
        P::Init();
        P::UnSetCustomDynStrPolicy();
    }
    void TearDown() override {
        P::UnSetCustomDynStrPolicy();
        P::Init();
    }
};

// A created string of `capacity` holding `text` (cut to the capacity).
DynStr Make(uint32_t capacity, std::string_view text) {
    DynStr d;
    DynStr0::dStrCreate(d, capacity);
    DynStr0::dStrInE(text, d);
    return d;
}

// The text, its terminator and the bookkeeping agree.
void ExpectString(const DynStr& d, uint32_t capacity, std::string_view text) {
    // ASSERT leaves just this helper, before the checks below read through a null pointer; the
    // calling test goes on.
    ASSERT_NE(d.text, nullptr);
    EXPECT_EQ(d.capacity, capacity);
    EXPECT_EQ(d.view(), text);
    // The terminator comes on top of the capacity: a full string of capacity 5 has it at text[5].
    EXPECT_EQ(d.text[d.length], '\0');
}

TEST_F(DynStrTest, CreateAndDispose) {
    DynStr d;
    EXPECT_EQ(d.view(), "");
    EXPECT_STREQ(d.c_str(), "");
    // Capacity 0 still makes a created string, with a text pointer and a terminator. A disposed
    // string has a null pointer, though both read as "".
    DynStr0::dStrCreate(d, 0);
    ExpectString(d, 0, "");
    bool ok = false;
    DynStr0::dStrCreateCheck(d, DynStr0::MaxCapacity, ok);
    EXPECT_TRUE(ok);
    ExpectString(d, DynStr0::MaxCapacity, "");
    DynStr0::dStrDispose(d);
    EXPECT_EQ(d.text, nullptr);
    EXPECT_EQ(d.capacity, 0u);
    EXPECT_EQ(d.length, 0u);
    // MaxCapacity itself is allowed, as shown above; one more raises the assertion.
    EXPECT_THROW(DynStr0::dStrCreate(d, DynStr0::MaxCapacity + 1), Assertions::AssertException);
}

TEST_F(DynStrTest, AssignmentsCutOrResize) {
    const std::string thirty(30, 'x');
    const DynStr source = Make(40, thirty);
    DynStr fixedRoom = Make(20, "old");
    // The target keeps its capacity of 20, so the last 10 of the 30 characters are lost.
    DynStr0::dStrAsgE(source, fixedRoom);
    ExpectString(fixedRoom, 20, thirty.substr(0, 20));

    DynStr sized = Make(20, "old");
    // The same assignment through DynStr3 needs 30, which is over 20 but within 80, so the
    // capacity becomes 80.
    DynStr3::dStrAsgE(source, sized);
    ExpectString(sized, 80, thirty);

    DynStr copy;
    // The new capacity is the length of the source, 30, and not its capacity of 40.
    DynStr0::dStrAsgC(source, copy);
    ExpectString(copy, 30, thirty);
    DynStr0::dStrInC("hello", copy);
    ExpectString(copy, 5, "hello");
    // Source and target are the same string, so its text has to survive the assignment.
    DynStr0::dStrAsgC(copy, copy);
    ExpectString(copy, 5, "hello");

    std::array<char, 4> out{};
    // Four places cannot hold five letters, so the output is cut and has no terminator.
    DynStr0::dStrOut(copy, out);
    EXPECT_EQ(std::string(out.data(), 4), "hell");
    std::array<char, 8> roomy;
    roomy.fill('#');
    DynStr0::dStrOut(copy, roomy);
    // The two '#' left at the end show that nothing is written after the terminator. The s suffix
    // keeps the '\0' inside the expected string.
    EXPECT_EQ(std::string(roomy.data(), 8), "hello\0##"s);
    EXPECT_EQ(DynStr0::dStrLen(copy), 5u);
}

TEST_F(DynStrTest, GrowingOneCharacterAtATime) {
    DynStr d; // Not created: DynStr3 creates it.
    std::vector<uint32_t> capacities;
    for (int i = 1; i <= 85; ++i) {
        // The first character is 'a' + 1, which is why the text begins with "bcd".
        DynStr3::dChrCat(static_cast<char>('a' + i % 26), d);
        capacities.push_back(d.capacity);
        ASSERT_EQ(d.length, static_cast<uint32_t>(i));
    }
    // Index i holds the capacity at length i + 1. Lengths 1 to 20 fit in 20, lengths 21 to 80 in
    // 80, and from 81 on the capacity equals the length.
    EXPECT_EQ(capacities[0], 20u);
    EXPECT_EQ(capacities[19], 20u);
    EXPECT_EQ(capacities[20], 80u);
    EXPECT_EQ(capacities[79], 80u);
    EXPECT_EQ(capacities[80], 81u);
    EXPECT_EQ(capacities[84], 85u);
    EXPECT_EQ(d.view().substr(0, 3), "bcd");
}

TEST_F(DynStrTest, PolicyDecisions) {
    // One question to a policy: given this capacity and this needed length, should the capacity
    // change, and to what? StdPolicy rows leave low, high and slack at 0, yet give the capacities
    // 20 and 80. A need above the upper bound is met exactly: 200 with 100 needed becomes 100.
    struct Case {
        int32_t kind;
        uint8_t flags;
        // Slack is the surplus tolerated before shrinking. With high 50 and slack 30, capacity 60
        // stays because it is not over 80, while 90 shrinks to 50. For exact fit with slack 5,
        // capacity 10 stays for 7 needed (limit 12) but becomes 4 for 4 needed (limit 9).
        uint32_t low, high, slack, capacity, needed;
        bool changes;
        // Equals the old capacity where nothing changes. NoShrink keeps a capacity that is too
        // large, but together with ReleaseEmpty a need of 0 still brings it down to 0.
        uint32_t expected;
    } cases[] = {
        {P::StdPolicy, 0, 0, 0, 0, 0, 5, true, 20},
        {P::StdPolicy, 0, 0, 0, 0, 20, 21, true, 80},
        {P::StdPolicy, 0, 0, 0, 0, 80, 81, true, 81},
        {P::StdPolicy, 0, 0, 0, 0, 200, 10, true, 20},
        {P::StdPolicy, 0, 0, 0, 0, 80, 50, false, 80},
        {P::StdPolicy, 0, 0, 0, 0, 200, 100, true, 100},
        {P::StdPolicy, 0, 0, 0, 0, 0, 0, false, 0},
        {P::ExpectedRangePolicy, 0, 10, 50, 30, 60, 40, false, 60}, // Within the slack.
        {P::ExpectedRangePolicy, 0, 10, 50, 30, 90, 40, true, 50},
        {P::ExpectedRangePolicy, P::NoShrink, 2100, 2100, 0, 2100, 3, false, 2100},
        {P::ExpectedRangePolicy, P::NoShrink, 2100, 2100, 0, 0, 3, true, 2100},
        {P::ExpectedRangePolicy, P::NoShrink | P::ReleaseEmpty, 20, 80, 0, 80, 0, true, 0},
        {P::ExpectedRangePolicy, P::NoShrink, 20, 80, 0, 80, 0, false, 80},
        {P::ExactFitPolicy, 0, 0, 0, 0, 10, 33, true, 33},
        {P::ExactFitPolicy, 0, 0, 0, 5, 10, 7, false, 10},
        {P::ExactFitPolicy, 0, 0, 0, 5, 10, 4, true, 4},
        {P::ExactFitPolicy, P::NoShrink, 0, 0, 0, 10, 4, false, 10},
        {P::ExactFitPolicy, P::NoShrink | P::ReleaseEmpty, 0, 0, 0, 10, 0, true, 0},
    };
    for (const Case& c : cases) {
        // The procedure receives just the capacity and the need, so the bounds, slack and flags
        // must be set before it is called.
        P::SetEmbeddedDynStrPolicy(c.kind, c.flags, c.low, c.high, c.slack);
        // No row expects 12345, so a policy that answers "no change" without writing the result
        // fails too.
        uint32_t result = 12345;
        EXPECT_EQ(P::ActivePolicy()(c.capacity, c.needed, result), c.changes)
            << "kind " << c.kind << " " << c.capacity << " -> " << c.needed;
        EXPECT_EQ(result, c.expected)
            << "kind " << c.kind << " " << c.capacity << " -> " << c.needed;
    }
}

TEST_F(DynStrTest, ReleaseEmptyThroughInE) {
    P::SetEmbeddedDynStrPolicy(P::ExpectedRangePolicy, P::NoShrink | P::ReleaseEmpty, 20, 80, 0);
    DynStr d = Make(80, "something");
    // Assigning nothing takes the capacity from 80 to 0, but the string stays created:
    // ExpectString requires a text pointer.
    DynStr3::dStrInE("", d);
    ExpectString(d, 0, "");
    P::SetEmbeddedDynStrPolicy(P::ExpectedRangePolicy, P::NoShrink, 20, 80, 0);
    DynStr e = Make(80, "something");
    DynStr3::dStrInE("", e);
    ExpectString(e, 80, "");
    // A disposed string assigned nothing stays disposed.
    DynStr none;
    DynStr3::dStrInE("", none);
    EXPECT_EQ(none.text, nullptr);
}

TEST_F(DynStrTest, PolicySettingsAndCustomPolicy) {
    int32_t kind;
    uint8_t flags;
    uint32_t low, high, slack;
    P::GetEmbeddedDynStrPolicy(kind, flags, low, high, slack);
    EXPECT_EQ(kind, P::ExpectedRangePolicy);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(low, 20u);
    EXPECT_EQ(high, 80u);
    EXPECT_EQ(slack, 0u);

    // Deliberately odd numbers: the settings are stored and handed back as given.
    P::SetEmbeddedDynStrPolicy(P::ExactFitPolicy, 5, 1, 2, 3);
    P::GetEmbeddedDynStrPolicy(kind, flags, low, high, slack);
    EXPECT_EQ(kind, P::ExactFitPolicy);
    EXPECT_EQ(flags, 5);
    EXPECT_EQ(high, 2u);
    EXPECT_EQ(P::ActivePolicy(), &P::EmbeddedExactFitPolicy);

    // A policy procedure writes the capacity in both cases and returns whether it differs from the
    // old one. Here a new string that needs 3 gets 2 * 3 = 6.
    const P::DynStrPolicyProc doubling = [](uint32_t c, uint32_t n, uint32_t& out) {
        out = c;
        if (n > c) out = 2 * n;
        return out != c;
    };
    P::SetCustomDynStrPolicy(doubling);
    EXPECT_TRUE(P::IsSetCustomPolicy());
    DynStr d;
    DynStr3::dStr0Cat("abc", d);
    ExpectString(d, 6, "abc");
    // Choosing an embedded policy replaces the procedure, the flag stays.
    P::SetEmbeddedDynStrPolicy(P::StdPolicy, 0, 0, 0, 0);
    // StdPolicy has no procedure of its own; it runs the one for expected ranges.
    EXPECT_EQ(P::ActivePolicy(), &P::EmbeddedExpectedRangePolicy);
    EXPECT_TRUE(P::IsSetCustomPolicy());
    P::UnSetCustomDynStrPolicy();
    EXPECT_FALSE(P::IsSetCustomPolicy());
    // Kind 3 is not a known policy and is refused by an assertion.
    EXPECT_THROW(P::SetEmbeddedDynStrPolicy(3, 0, 0, 0, 0), Assertions::AssertException);
}

TEST_F(DynStrTest, SelfSizingEditsKeepEverything) {
    DynStr d;
    DynStr3::dStr0Cat("world", d);
    DynStr3::dStr0Pre("hello ", d);
    DynStr3::dChrPre('>', d);
    DynStr3::dChrCat('!', d);
    ExpectString(d, 20, ">hello world!");
    // Source and target are one string that must also grow: 13 + 13 = 26 characters no longer fit
    // in 20. The appended part has to be the text as it was before the call.
    DynStr3::dStrCat(d, d);
    ExpectString(d, 80, ">hello world!>hello world!");
    DynStr3::dStrPre(d, d);
    EXPECT_EQ(d.length, 52u);
    EXPECT_EQ(d.view(), ">hello world!>hello world!>hello world!>hello world!");
    DynStr big = Make(200, std::string(150, 'q') + "TAIL");
    // The segment of a string into itself comes from the old text, even when the string
    // shrinks below the segment's old position.
    DynStr3::dStrSeg(big, 150, 153, big);
    ExpectString(big, 20, "TAIL");
    // The last argument says whether the text is kept. A need of 100 is over 80 and is met
    // exactly.
    DynStr3::SizeCheck(100, big, true);
    ExpectString(big, 100, "TAIL");
    // With false the text is dropped, and a need of 5 is raised to the lower bound of 20.
    DynStr3::SizeCheck(5, big, false);
    ExpectString(big, 20, "");
}

TEST_F(DynStrTest, EditsWithinCapacityCut) {
    DynStr d = Make(5, "abc");
    // "abcdefg" does not fit in 5, so the end of the added text is lost.
    DynStr1::dStr0Cat("defg", d);
    ExpectString(d, 5, "abcde");
    // Text put in front pushes the old end out: "XY" and "abcde" become "XYabc".
    DynStr1::dStr0Pre("XY", d);
    ExpectString(d, 5, "XYabc");
    DynStr1C::dChrCat('z', d);
    ExpectString(d, 5, "XYabc");
    DynStr1C::dChrPre('<', d);
    ExpectString(d, 5, "<XYab");
    // Doubling a full string in place changes nothing, since its first five characters are the
    // string itself.
    DynStr1::dStrPre(d, d);
    ExpectString(d, 5, "<XYab");
    DynStr1::dStr0Pre("0123456789", d);
    ExpectString(d, 5, "01234");
    DynStr1::dStrCap(d);
    DynStr1::dStrClr(d);
    ExpectString(d, 5, "");
    DynStr1C::dChrAsgE('q', d);
    ExpectString(d, 5, "q");
    // The character '\0' stands for no character and gives an empty string, not one of length 1.
    DynStr1C::dChrAsgE('\0', d);
    ExpectString(d, 5, "");
    DynStr c;
    // This form also sets the capacity: 1 for a character and, below, 0 for '\0'.
    DynStr1C::dChrAsgC('k', c);
    ExpectString(c, 1, "k");
    DynStr1C::dChrAsgC('\0', c);
    ExpectString(c, 0, "");
    DynStr e = Make(10, "aBc1Z");
    DynStr1::dStrCap(e);
    EXPECT_EQ(e.view(), "ABC1Z");
    DynStr1::dStrLower(e);
    EXPECT_EQ(e.view(), "abc1z");
    // Writing to a string that was never created changes nothing.
    DynStr none;
    DynStr1::dStr0Cat("x", none);
    DynStr2::dStrFill('x', none);
    EXPECT_EQ(none.text, nullptr);
    EXPECT_EQ(none.length, 0u);
}

TEST_F(DynStrTest, Compare) {
    // Results are exactly -1, 0 or 1, and a string sorts after its own beginning. Bytes compare as
    // unsigned, so "\xC8" comes after "A". The pair "a" and "B" changes sign when case is ignored,
    // because capital letters have the smaller codes.
    struct Case {
        std::string a, b;
        int32_t exact, folded;
    } cases[] = {
        {"ab", "abc", -1, -1}, {"abc", "abd", -1, -1}, {"abc", "abc", 0, 0},
        {"ABC", "abc", -1, 0}, {"\xC8", "A", 1, 1},    {"", "", 0, 0},
        {"b", "A", 1, 1},      {"a", "B", 1, -1},      {"abc", "ab", 1, 1},
    };
    for (const Case& c : cases) {
        const DynStr a = Make(10, c.a), b = Make(10, c.b);
        EXPECT_EQ(DynStr1::dStrCmp(a, b), c.exact) << c.a << " vs " << c.b;
        EXPECT_EQ(DynStr1::dStr0Cmp(c.a, b), c.exact) << c.a << " vs " << c.b;
        EXPECT_EQ(DynStr1NC::dStrCmpNC(a, b), c.folded) << c.a << " vs " << c.b;
        EXPECT_EQ(DynStr1NC::dStr0CmpNC(c.a, b), c.folded) << c.a << " vs " << c.b;
    }
}

TEST_F(DynStrTest, Search) {
    struct Case {
        std::string s, p;
        // A negative start counts as 0, and the result is counted from the beginning of the
        // string, not from the start. The start must lie inside the string even for an empty
        // pattern: in "abc" it is found at 2 but not at 3.
        int32_t start, exact, folded;
    } cases[] = {
        {"abc", "", 3, -1, -1},     {"abc", "", 2, 2, 2},       {"abc", "bcd", 0, -1, -1},
        {"abc", "bc", 2, -1, -1},   {"abcabc", "CA", 0, -1, 2}, {"abcabc", "bc", 2, 4, 4},
        {"abcabc", "ab", -4, 0, 0}, {"xAbAB", "ab", 0, -1, 1},  {"", "a", 0, -1, -1},
    };
    for (const Case& c : cases) {
        const DynStr s = Make(10, c.s), p = Make(10, c.p);
        // The six calls differ in which operand is plain text and in whether case matters;
        // siblings must agree.
        EXPECT_EQ(DynStr1::dStrPos(s, p, c.start), c.exact) << c.s << "/" << c.p;
        EXPECT_EQ(DynStr1::dStr0Pos(s, c.p, c.start), c.exact) << c.s << "/" << c.p;
        EXPECT_EQ(DynStr1::dStrPos0(c.s, p, c.start), c.exact) << c.s << "/" << c.p;
        EXPECT_EQ(DynStr1NC::dStrPosNC(s, p, c.start), c.folded) << c.s << "/" << c.p;
        EXPECT_EQ(DynStr1NC::dStr0PosNC(s, c.p, c.start), c.folded) << c.s << "/" << c.p;
        EXPECT_EQ(DynStr1NC::dStrPos0NC(c.s, p, c.start), c.folded) << c.s << "/" << c.p;
    }
    const DynStr s = Make(10, "hello");
    // The search includes its start: the 'l' at 2 is passed over and the one at 3 is found.
    EXPECT_EQ(DynStr1C::dChrPos(s, 'l', 3), 3);
    EXPECT_EQ(DynStr1C::dChrPos(s, 'z', 0), -1);
}

TEST_F(DynStrTest, Segments) {
    struct Case {
        // Both ends are included and are limited to the text: -2 to 1 gives "ab", and 2 to 99
        // gives "cdefgh". Crossed ends, or a start after the last character, give "". The target's
        // capacity cuts last: 1 to 6 is six characters, of which a capacity of 3 keeps "bcd".
        int32_t from, to;
        uint32_t capacity;
        std::string expected;
    } cases[] = {
        {5, 2, 10, ""},  {2, 99, 10, "cdefgh"}, {-2, 1, 10, "ab"}, {8, 9, 10, ""},
        {0, -1, 10, ""}, {1, 6, 3, "bcd"},      {7, 7, 10, "h"},
    };
    const DynStr source = Make(10, "abcdefgh");
    for (const Case& c : cases) {
        // The old "zz" must disappear even when the segment is empty.
        DynStr d = Make(c.capacity, "zz");
        DynStr1::dStrSeg(source, c.from, c.to, d);
        ExpectString(d, c.capacity, c.expected);
    }
}

TEST_F(DynStrTest, FillPadCut) {
    DynStr d = Make(5, "x");
    // Fill overwrites the text up to the capacity, whereas Pad below keeps the text and fills just
    // the room behind it.
    DynStr2::dStrFill('*', d);
    ExpectString(d, 5, "*****");
    DynStr e = Make(4, "ab");
    DynStr2::dStrPad('.', e);
    ExpectString(e, 4, "ab..");
    DynStr f = Make(8, "ab  c   ");
    // Blanks at the end go; those between "ab" and "c" stay.
    DynStr2::dStrCut(f);
    ExpectString(f, 8, "ab  c");
}

TEST_F(DynStrTest, DelimitersAndLeading) {
    struct Case {
        std::string text, delims;
        // For dStrLeading, '\0' removes the leading delimiters, while another character replaces
        // them one for one: two blanks become "--". Collapsing turns a run into the first
        // delimiter of the set, so with ",;" the run ";;" becomes ",". An empty set leaves the
        // text as it is.
        char replacement; // '\1' stands for dStrCollapseLeading, '\2' for dStrCollapse.
        std::string expected;
    } cases[] = {
        {"a,,b,,,c", ",", '\2', "a,b,c"}, {"  x", " ", '\0', "x"},
        {"  x", " ", '-', "--x"},         {"\t \tx y", WhiteSpaceDelims, '\1', " x y"},
        {"x  y", " ", '\1', "x  y"},      {"   ", " ", '\0', ""},
        {";,a;;b", ",;", '\2', ",a,b"},   {"abc", "", '\2', "abc"},
    };
    for (const Case& c : cases) {
        DynStr d = Make(20, c.text);
        if (c.replacement == '\1')
            DynStr2A::dStrCollapseLeading(d, c.delims);
        else if (c.replacement == '\2')
            DynStr2A::dStrCollapse(d, c.delims);
        else
            DynStr2A::dStrLeading(d, c.delims, c.replacement);
        ExpectString(d, 20, c.expected);
    }
}

TEST_F(DynStrTest, Tokens) {
    const DynStr line = Make(100, "\t snapshot  12 \t-3.5   xxxxxxxxxxxxxxxxxxxxxxxxx ");
    DynStr token;
    int32_t pos = 0;
    std::vector<std::string> tokens;
    for (;;) {
        // The position is both input and output: each call reads on from where the last one
        // stopped.
        DynStr2A::dNextToken(line, WhiteSpaceDelims, token, pos);
        // An empty token means that the line is used up; delimiters at the end produce no further
        // token.
        if (token.length == 0) break;
        tokens.emplace_back(token.view());
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"snapshot", "12", "-3.5", std::string(25, 'x')}));
    EXPECT_EQ(pos, static_cast<int32_t>(line.length));
    // A negative position counts as 0. The tab and the blank are skipped to reach 2, and the eight
    // letters of "snapshot" then lead to 10.
    pos = -3;
    DynStr2A::dSkipDelims(line, WhiteSpaceDelims, pos);
    EXPECT_EQ(pos, 2);
    DynStr2A::dSkipNonDelims(line, WhiteSpaceDelims, pos);
    EXPECT_EQ(pos, 10);
}

// Lines long enough for the 16-byte scan, with tokens and delimiter runs across its block
// edges and in the last bytes and stale bytes after the text, split with several delimiter
// sets and compared with a byte-by-byte splitter.
TEST_F(DynStrTest, TokensMatchAPlainSplitterOnLongLines) {
    // Each token with the position after it; the last entry is the empty token at the end.
    const auto plainTokens = [](std::string_view line, std::string_view set) {
        std::vector<std::pair<std::string, size_t>> tokens;
        size_t at = 0;
        for (;;) {
            while (at < line.size() && set.find(line[at]) != std::string_view::npos) ++at;
            const size_t start = at;
            while (at < line.size() && set.find(line[at]) == std::string_view::npos) ++at;
            tokens.emplace_back(line.substr(start, at - start), at);
            if (at == start) return tokens;
        }
    };
    // A fixed seed repeats the same sequence on each run with the same library, so a failure can
    // be reproduced.
    std::srand(7);
    // The eight entries must match the "% 8" below. The last is a byte above 127, negative where
    // char is signed.
    const char alphabet[] = {' ', '\t', ',', 'a', '7', '-', '.', '\xe9'};
    for (const char* set : {" ", " \t", " \t,", ",", "a"}) {
        for (int round = 0; round < 300; ++round) {
            // Lengths run from 0 to 89, so the text fits in the capacity of 100 and is not cut.
            std::string text(static_cast<size_t>(std::rand() % 90), ' ');
            for (char& c : text) c = alphabet[std::rand() % 8];
            // The bytes after the text are stale blanks, tabs and letters of a longer text
            // held before, which a block scan must not take for part of the line.
            std::string before(100, ' ');
            for (char& c : before) c = alphabet[std::rand() % 8];
            DynStr line = Make(100, before);
            DynStr0::dStrInE(text, line);
            DynStr token;
            int32_t pos = 0;
            std::vector<std::pair<std::string, size_t>> tokens;
            for (;;) {
                DynStr2A::dNextToken(line, std::string_view(set), token, pos);
                // Stored before the test for the end, unlike in the Tokens test, so that the final
                // empty token and its position are compared as well.
                tokens.emplace_back(token.view(), static_cast<size_t>(pos));
                if (token.length == 0) break;
            }
            ASSERT_EQ(tokens, plainTokens(text, set))
                << "set \"" << set << "\" line \"" << text << '"';
            int32_t skip = 0;
            DynStr2A::dSkipNonDelims(line, std::string_view(set), skip);
            // Without a delimiter find_first_of gives npos, which the minimum turns into the
            // length of the text, where the skip must stop.
            ASSERT_EQ(static_cast<size_t>(skip), std::min(text.find_first_of(set), text.size()));
        }
    }
}

} // namespace
