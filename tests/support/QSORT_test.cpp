/*
 * Runs the sorts of words, of references and of records of a given byte size against std::sort,
 * over several input shapes and sizes. Compare functions that record or count their calls show how
 * the sort went about its work. They write to globals, so a test clears these before each sort it
 * measures. Further tests cover equal elements in a short array, a compare function that
 * contradicts itself and a count larger than the array.
 */
#include "support/QSORT.h"

#include "support/Assertions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set during static initialisation, so it holds before the first test runs.
[[maybe_unused]] const bool answered = (setenv("VANTOR_ANSWERS", "Ok", 1), true);

// Subtracting would go wrong for large words: 0xFFFFFFF0 minus 1, read as signed, is negative
// although the first word is the larger.
int32_t CompareWords(uint32_t a, uint32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t ComparePtrs(const void* a, const void* b) {
    return CompareWords(*static_cast<const uint32_t*>(a), *static_cast<const uint32_t*>(b));
}

// A record of an odd size, ordered by its key only.
struct Rec {
    // Only the key takes part in the ordering. The serial and the tag travel along and tell which
    // input record this was.
    uint32_t key;
    uint16_t serial;
    char tag;
};

// Copies both records out, because a void pointer promises no alignment that would suit a Rec.
int32_t CompareRecs(const void* a, const void* b) {
    Rec x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return CompareWords(x.key, y.key);
}

enum class Pattern { Sorted, Reversed, Equal, Random, FewValues, OrganPipe };

std::vector<uint32_t> Make(Pattern pattern, size_t n) {
    std::vector<uint32_t> v(n);
    // Seeded with the size, so the same pattern and size give the same values on each call and
    // each run, and a failure can be repeated.
    std::mt19937 random(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        switch (pattern) {
        case Pattern::Sorted: v[i] = static_cast<uint32_t>(i); break;
        // Counts down from n to 1, so for n = 3 the values are 3, 2, 1.
        case Pattern::Reversed: v[i] = static_cast<uint32_t>(n - i); break;
        case Pattern::Equal: v[i] = 7; break;
        case Pattern::Random: v[i] = random(); break;
        case Pattern::FewValues: v[i] = random() % 3; break;
        // Rises to the middle and falls again: for n = 10 the values are 0 1 2 3 4 5 4 3 2 1.
        case Pattern::OrganPipe: v[i] = static_cast<uint32_t>(std::min(i, n - i)); break;
        }
    }
    // Values above the signed range check that words are not compared as signed numbers.
    if (pattern == Pattern::Random && n > 2) v[1] = 0xFFFFFFF0u;
    return v;
}

TEST(QSORT, EveryVariantSortsEveryPatternAndSize) {
    const Pattern patterns[] = {Pattern::Sorted, Pattern::Reversed,  Pattern::Equal,
                                Pattern::Random, Pattern::FewValues, Pattern::OrganPipe};
    // Nine elements are only insertion sorted and ten are partitioned first, so the sizes lie
    // close around that switch, besides the empty and the single-element array.
    const size_t sizes[] = {0, 1, 2, 3, 9, 10, 11, 19, 20, 21, 100, 1000};
    for (Pattern pattern : patterns) {
        for (size_t n : sizes) {
            const std::vector<uint32_t> input = Make(pattern, n);
            std::vector<uint32_t> expected = input;
            std::sort(expected.begin(), expected.end());
            const std::string where =
                "pattern " + std::to_string(static_cast<int>(pattern)) + " n " + std::to_string(n);

            std::vector<uint32_t> words = input;
            // No word is smaller than 0, so a sort that took in one element too many would carry
            // it forward past the larger ones.
            words.push_back(0); // Beyond n: must stay where it is.
            QSORT::QuickSort(words, static_cast<uint32_t>(n), CompareWords);
            EXPECT_EQ(words.back(), 0u) << where;
            words.pop_back();
            EXPECT_EQ(words, expected) << "QuickSort " << where;

            std::vector<uint32_t> cells = input;
            std::vector<void*> ptrs;
            ptrs.reserve(cells.size());
            for (uint32_t& c : cells) ptrs.push_back(&c);
            QSORT::QuickSortPtrs(ptrs, static_cast<uint32_t>(n), ComparePtrs);
            std::vector<uint32_t> viaPtrs;
            viaPtrs.reserve(ptrs.size());
            for (void* p : ptrs) viaPtrs.push_back(*static_cast<uint32_t*>(p));
            EXPECT_EQ(viaPtrs, expected) << "QuickSortPtrs " << where;
            // Sorting by address brings repeated references together. Comparing values alone would
            // miss one reference lost and another doubled when both cells hold the same number.
            std::sort(ptrs.begin(), ptrs.end());
            EXPECT_EQ(std::adjacent_find(ptrs.begin(), ptrs.end()), ptrs.end())
                << "every reference kept once " << where;

            std::vector<Rec> recs;
            for (size_t i = 0; i < n; ++i) {
                recs.push_back(
                    {input[i], static_cast<uint16_t>(i), static_cast<char>('a' + i % 26)});
            }
            QSORT::QuickSortSized(std::as_writable_bytes(std::span(recs)), static_cast<uint32_t>(n),
                                  sizeof(Rec), CompareRecs);
            std::vector<uint32_t> keys;
            // The serial is the index in the input, so it leads back to the original key and tag,
            // and marking it here exposes a record that appears twice.
            std::vector<bool> seen(n);
            for (const Rec& r : recs) {
                keys.push_back(r.key);
                ASSERT_LT(r.serial, n);
                EXPECT_FALSE(seen[r.serial]) << where;
                seen[r.serial] = true;
                EXPECT_EQ(r.key, input[r.serial]) << "record moved whole " << where;
                EXPECT_EQ(r.tag, static_cast<char>('a' + r.serial % 26)) << where;
            }
            EXPECT_EQ(keys, expected) << "QuickSortSized " << where;
        }
    }
}

// Filled by RecordingCompare in the order of the calls, and never emptied by it.
std::vector<std::pair<uint32_t, uint32_t>> calls;

int32_t RecordingCompare(uint32_t a, uint32_t b) {
    calls.emplace_back(a, b);
    return CompareWords(a, b);
}

TEST(QSORT, NineElementsOnlyInsertTenArePartitionedFirst) {
    std::vector<uint32_t> nine = Make(Pattern::Sorted, 9);
    calls.clear();
    QSORT::QuickSort(nine, 9, RecordingCompare);
    // One pass over a sorted array: each neighbour pair once, from the right.
    ASSERT_EQ(calls.size(), 8u);
    // In this input each value equals its index, so the pair names positions as well: the last two
    // places are compared first and the first two last.
    EXPECT_EQ(calls.front(), std::make_pair(7u, 8u));
    EXPECT_EQ(calls.back(), std::make_pair(0u, 1u));

    std::vector<uint32_t> ten = Make(Pattern::Sorted, 10);
    calls.clear();
    QSORT::QuickSort(ten, 10, RecordingCompare);
    // The middle element moves to the front, then the median of three: 1 against 9 first.
    ASSERT_GT(calls.size(), 9u);
    // The pair 1 and 9 stands for the second and the last place, which a pure insertion pass would
    // not compare with each other first.
    EXPECT_EQ(calls.front(), std::make_pair(1u, 9u));
    EXPECT_EQ(ten, Make(Pattern::Sorted, 10));
}

// Shared by the two counting functions below, so it has to be zeroed before each sort.
size_t compareCount = 0;

int32_t CountingWords(uint32_t a, uint32_t b) {
    ++compareCount;
    return CompareWords(a, b);
}

int32_t CountingRecs(const void* a, const void* b) {
    ++compareCount;
    return CompareRecs(a, b);
}

TEST(QSORT, PartitioningLeavesLittleForTheInsertionPass) {
    // An insertion pass alone needs about n*n/2 comparisons on reversed or random input;
    // with the partitioning it stays near n*log2(n) (about 22000 here).
    constexpr size_t n = 2000;
    // Equal keys and few distinct values are included because a partitioning that handles ties
    // badly falls back to quadratic work on them.
    for (Pattern pattern : {Pattern::Reversed, Pattern::Random, Pattern::Equal, Pattern::OrganPipe,
                            Pattern::FewValues}) {
        std::vector<uint32_t> words = Make(pattern, n);
        compareCount = 0;
        QSORT::QuickSort(words, n, CountingWords);
        // For 2000 elements n*n/2 is 2000000, so the limit is 25 times lower, yet nearly four
        // times the n*log2(n) estimate.
        EXPECT_LT(compareCount, 80000u) << static_cast<int>(pattern);
        EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));

        std::vector<Rec> recs;
        // Only the number of comparisons is checked here, so the serial and the tag can be the
        // same throughout.
        for (uint32_t key : Make(pattern, n)) recs.push_back({key, 0, 'x'});
        compareCount = 0;
        QSORT::QuickSortSized(std::as_writable_bytes(std::span(recs)), n, sizeof(Rec),
                              CountingRecs);
        EXPECT_LT(compareCount, 80000u) << static_cast<int>(pattern);
    }
}

TEST(QSORT, InsertionPassKeepsEqualElementsInOrder) {
    // Five elements: only the insertion pass runs, which is stable.
    std::vector<Rec> recs = {{2, 0, 'a'}, {1, 1, 'b'}, {2, 2, 'c'}, {1, 3, 'd'}, {0, 4, 'e'}};
    QSORT::QuickSortSized(std::as_writable_bytes(std::span(recs)), 5, sizeof(Rec), CompareRecs);
    std::string tags;
    for (const Rec& r : recs) tags += r.tag;
    // The keys 2a 1b 2c 1d 0e become 0e 1b 1d 2a 2c, with b still before d and a before c.
    EXPECT_EQ(tags, "ebdac");
}

// Ignores its arguments and returns -1, 0 or 1, so even the same pair can get different answers. A
// scan that trusts an earlier comparison to stop it could then run off the array.
int32_t Erratic(uint32_t, uint32_t) {
    return (std::rand() % 3) - 1;
}

TEST(QSORT, InconsistentCompareStaysInsideTheArray) {
    // The sanitizer build checks the accesses; the values must survive as a permutation.
    std::srand(1);
    for (int round = 0; round < 50; ++round) {
        // The input is the same in each round, since the size is the seed. What varies is the
        // sequence of answers, as rand carries on between rounds.
        std::vector<uint32_t> v = Make(Pattern::Random, 200);
        std::vector<uint32_t> before = v;
        QSORT::QuickSort(v, 200, Erratic);
        // No order can be expected from such a compare, so both arrays are sorted properly and
        // must then hold the same values equally often.
        std::sort(v.begin(), v.end());
        std::sort(before.begin(), before.end());
        ASSERT_EQ(v, before);
    }
}

TEST(QSORT, CountBeyondTheArrayFailsAnAssertion) {
    std::vector<uint32_t> v = {3, 2, 1};
    // The array has three elements and the count says four. The check has to come before any
    // element moves, which the comparison at the end confirms.
    EXPECT_THROW(QSORT::QuickSort(v, 4, CompareWords), Assertions::AssertException);
    std::vector<Rec> recs(3);
    EXPECT_THROW(
        QSORT::QuickSortSized(std::as_writable_bytes(std::span(recs)), 4, sizeof(Rec), CompareRecs),
        Assertions::AssertException);
    EXPECT_EQ(v, (std::vector<uint32_t>{3, 2, 1}));
}

} // namespace
