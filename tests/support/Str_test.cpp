/*
 * Checks the fixed-array string functions of Str0, Str1 and Str2, for which a text ends at its
 * first NUL or, in a full array, at the array's end. Make lays out the array, the function under
 * test changes it, and Raw shows its whole content where StrView shows just the text. The tests
 * share no state, so their order does not matter.
 */
#include "support/Str0.h"
#include "support/Str1.h"
#include "support/Str2.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

// The whole array as a string, NULs included, so that a missing or misplaced
// terminator shows in a failure.
template <size_t N>
std::string Raw(const std::array<char, N>& a) {
    return std::string(a.data(), N);
}

// An array of N places holding `text`, the rest filled with '#' so that stray writes show.
template <size_t N>
std::array<char, N> Make(std::string_view text) {
    std::array<char, N> a;
    a.fill('#');
    for (size_t i = 0; i < text.size() && i < N; ++i) a[i] = text[i];
    // A text of N or more characters gets no terminator: Make<4>("abcd") is a full array.
    if (text.size() < N) a[text.size()] = '\0';
    return a;
}

using namespace std::string_literals;

TEST(Str0, AsgCutsAndLeavesNoTerminatorWhenFull) {
    std::array<char, 4> four = Make<4>("");
    Str0::StrAsg("abcdefghij", four);
    EXPECT_EQ(Raw(four), "abcd");
    EXPECT_EQ(Str0::StrLen(four), 4u);

    std::array<char, 6> six = Make<6>("zzzzz");
    Str0::StrAsg("ab", six);
    // Bytes behind the new terminator keep their old values. The s suffix keeps the literal from
    // ending at its first NUL.
    EXPECT_EQ(Raw(six), "ab\0zz\0"s);
    EXPECT_EQ(Str0::StrLen(six), 2u);

    // A source without a terminator ends at its array's end.
    const char unterminated[3] = {'x', 'y', 'z'};
    Str0::StrAsg(unterminated, six);
    EXPECT_EQ(Str0::StrView(six), "xyz");
}

TEST(Str0, SetOnlyInsideTheArray) {
    std::array<char, 4> a = Make<4>("abcd");
    // Place 4 is one past the end, so nothing is written; a NUL at place 2 cuts the text and
    // leaves the d behind it.
    Str0::StrSet(a, 4);
    EXPECT_EQ(Raw(a), "abcd");
    Str0::StrSet(a, 2);
    EXPECT_EQ(Raw(a), "ab\0d"s);
    EXPECT_EQ(Str0::StrLen(std::span<const char>()), 0u);
}

TEST(Str1, CatPreAndChr) {
    std::array<char, 3> three = Make<3>("ab");
    Str1::StrCat("cd", three);
    EXPECT_EQ(Raw(three), "abc");
    Str1::StrCat("x", three); // No room: unchanged.
    EXPECT_EQ(Raw(three), "abc");

    std::array<char, 4> four = Make<4>("abc");
    // The c would move to place 4, which does not exist, so it is lost and no terminator remains.
    Str1::StrPre("xy", four);
    EXPECT_EQ(Raw(four), "xyab");

    std::array<char, 6> six = Make<6>("abc");
    Str1::StrPre("xy", six);
    EXPECT_EQ(Raw(six), "xyabc\0"s);
    // A source longer than the array keeps only its own beginning.
    Str1::StrPre("0123456789", six);
    EXPECT_EQ(Raw(six), "012345");

    std::array<char, 3> c = Make<3>("ab");
    Str1::ChrPre('z', c);
    EXPECT_EQ(Raw(c), "zab");
    Str1::ChrPre('y', c);
    EXPECT_EQ(Raw(c), "yza");
    Str1::ChrCat('q', c);
    EXPECT_EQ(Raw(c), "yza");
    Str1::ChrAsg('k', c);
    EXPECT_EQ(Raw(c), "k\0a"s);
    // The append must write its own terminator over the leftover a, or the text would read kma.
    Str1::ChrCat('m', c);
    EXPECT_EQ(Raw(c), "km\0"s);
    Str1::ChrAsg('\0', c);
    EXPECT_EQ(Str0::StrLen(c), 0u);
}

// Source and target share storage here. Moving abcd right by two puts ab where the source cd
// stood, and appending c to itself overwrites the NUL that ends the source, so neither may be read
// naively while writing.
TEST(Str1, PrefixingATextWithItself) {
    std::array<char, 5> a = Make<5>("abc");
    Str1::StrPre(a, a);
    EXPECT_EQ(Raw(a), "abcab");
    std::array<char, 8> b = Make<8>("abcd");
    Str1::StrPre(std::span<const char>(b).subspan(2), b); // "cd" in front of "abcd".
    EXPECT_EQ(Str0::StrView(b), "cdabcd");
    std::array<char, 8> c = Make<8>("abc");
    Str1::StrCat(c, c);
    EXPECT_EQ(Str0::StrView(c), "abcabc");
}

// Code C8 is negative where char is signed, and a signed comparison would put it before A. A text
// that is the beginning of the other one is the smaller.
TEST(Str1, CompareOnUnsignedCodes) {
    struct Case {
        std::string a, b;
        int32_t expected;
    } cases[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abd", -1}, {"abc", "abc", 0},
        {"", "", 0},       {"", "a", -1},    {"\xC8", "A", 1},   {"A", "\xC8", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str1::StrCmp(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Positions count from the text's beginning, not from start, and a negative start counts as 0. An
// empty pattern is found at start itself, but only while start lies inside the text: 2 in "abc"
// gives 2, 3 gives -1.
TEST(Str1, Positions) {
    struct Case {
        std::string text, pattern;
        int32_t start, expected;
    } cases[] = {
        {"abcabc", "bc", 0, 1},  {"abcabc", "bc", 2, 4}, {"abcabc", "bc", -5, 1},
        {"abcabc", "bd", 0, -1}, {"abc", "", 3, -1},     {"abc", "", 2, 2},
        {"abc", "", -1, 0},      {"abc", "abcd", 0, -1}, {"abc", "bc", 2, -1},
        {"", "", 0, -1},         {"aaa", "aa", 1, 1},    {"abc", "c", 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str1::StrPos(c.text, c.pattern, c.start), c.expected)
            << c.text << " / " << c.pattern << " @" << c.start;
    EXPECT_EQ(Str1::ChrPos("hello", 'l', 0), 2);
    EXPECT_EQ(Str1::ChrPos("hello", 'l', 4), -1);
}

// Both ends are inclusive and are clamped to the text: -3..1 gives places 0 and 1, "ab". A range
// that is reversed or wholly outside gives an empty text.
TEST(Str1, Segments) {
    struct Case {
        int32_t from, to;
        std::string expected;
    } cases[] = {
        {2, 99, "cdef"}, {0, 5, "abcdef"}, {-3, 1, "ab"}, {3, 1, ""},
        {6, 9, ""},      {0, -1, ""},      {5, 5, "f"},   {1, 3, "bcd"},
    };
    for (const Case& c : cases) {
        std::array<char, 10> d = Make<10>("zzzz");
        Str1::StrSeg("abcdef", c.from, c.to, d);
        EXPECT_EQ(Str0::StrView(d), c.expected) << c.from << ".." << c.to;
    }
    std::array<char, 3> small = Make<3>("");
    Str1::StrSeg("abcdef", 1, 5, small);
    EXPECT_EQ(Raw(small), "bcd");
}

TEST(Str1, CaseFillPadCut) {
    std::array<char, 8> a = Make<8>("aZ\xE4q9");
    Str1::StrCap(a);
    EXPECT_EQ(Str0::StrView(a), "AZ\xE4Q9");
    Str1::StrLower(a);
    EXPECT_EQ(Str0::StrView(a), "az\xE4q9");

    std::array<char, 5> pad = Make<5>("ab");
    // Padding runs from the terminator to the array's end and leaves no terminator.
    Str1::StrPad('.', pad);
    EXPECT_EQ(Raw(pad), "ab...");
    Str1::StrFill('*', pad);
    EXPECT_EQ(Raw(pad), "*****");

    std::array<char, 6> cut = Make<6>("ab   ");
    Str1::StrCut(cut);
    EXPECT_EQ(Raw(cut), "ab\0  \0"s);
    std::array<char, 3> full = Make<3>("a  ");
    Str1::StrCut(full);
    EXPECT_EQ(Str0::StrView(full), "a");
    Str1::StrClr(full);
    EXPECT_EQ(Str0::StrLen(full), 0u);
}

TEST(Str2, CollapseAndLeading) {
    std::array<char, 16> a = Make<16>("a  b   c d");
    Str2::StrCollapse(a, " ");
    EXPECT_EQ(Str0::StrView(a), "a b c d");

    std::array<char, 16> b = Make<16>("x,;,y;z");
    // A run of delimiters becomes the first character of the set, and so does a single one: the
    // lone ';' turns into ','.
    Str2::StrCollapse(b, ",;");
    EXPECT_EQ(Str0::StrView(b), "x,y,z");

    std::array<char, 8> c = Make<8>("  x y");
    Str2::StrLeading(c, " ", '-');
    EXPECT_EQ(Str0::StrView(c), "--x y");
    std::array<char, 8> d = Make<8>(" \t x");
    // With NUL as the replacement the leading characters are removed, not overwritten.
    Str2::StrLeading(d, " \t", '\0');
    EXPECT_EQ(Str0::StrView(d), "x");
    std::array<char, 4> e = Make<4>("    ");
    Str2::StrLeading(e, " ", '\0');
    EXPECT_EQ(Str0::StrLen(e), 0u);
}

TEST(Str2, TokensAndSkips) {
    const std::string line = "  12\t-3.5  end";
    int32_t pos = 0;
    std::array<char, 3> token{};
    std::string seen;
    // An empty token marks the end of the line. For "-3.5" the position passes the whole token
    // although just "-3." fits, so the 5 does not come back as a token of its own.
    for (;;) {
        Str2::NextToken(line, static_cast<int32_t>(line.size()), " \t", token, pos);
        if (Str0::StrLen(token) == 0) break;
        seen += std::string(Str0::StrView(token)) + "|";
    }
    EXPECT_EQ(seen, "12|-3.|end|"); // Tokens are cut at the token array's size.
    EXPECT_EQ(pos, static_cast<int32_t>(line.size()));

    // A length beyond the array is clamped; a negative position counts as 0.
    const char text[4] = {'a', ' ', 'b', 'c'};
    // The skips stop at the blank in place 1, at the b in place 2, and at 4, the array's size,
    // since no NUL ends this text.
    pos = -7;
    Str2::SkipNonDelims(text, 100, " ", pos);
    EXPECT_EQ(pos, 1);
    Str2::SkipDelims(text, 100, " ", pos);
    EXPECT_EQ(pos, 2);
    Str2::SkipNonDelims(text, 100, " ", pos);
    EXPECT_EQ(pos, 4);
    // The given length ends the text even inside the array.
    pos = 0;
    std::array<char, 8> tok{};
    Str2::NextToken("abc def", 2, " ", tok, pos);
    EXPECT_EQ(Str0::StrView(tok), "ab");
    EXPECT_EQ(pos, 2);
}

} // namespace
