/*
 * Checks the binary searches over signed and unsigned integers, strings and elements of a given
 * size. They share one contract: the result says whether the key is there, and index receives its
 * position or, when it is absent, the place where it would be inserted, which is n for a key
 * behind the last element. The arrays must be in ascending order.
 */
#include "support/BSEARCH.h"

#include "support/Assertions.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs during static initialisation, before the tests, so the requester of the assertion in the
// last test finds its answer. The comma expression yields true whatever setenv returns.
[[maybe_unused]] const bool answered = (setenv("VANTOR_ANSWERS", "Ok", 1), true);

struct IntCase {
    std::vector<int32_t> array;
    int32_t key;
    bool found;
    uint32_t index;
};

TEST(BSEARCH, IntsFoundOrInsertionPoint) {
    const IntCase cases[] = {
        {{1, 3, 7}, 5, false, 2},
        {{1, 3, 7}, 7, true, 2},
        {{1, 3, 7}, 1, true, 0},
        {{1, 3, 7}, 0, false, 0},
        {{1, 3, 7}, 8, false, 3},
        {{}, 5, false, 0},
        {{-5, -1, 0, 4}, -1, true, 1},
        {{-5, -1, 0, 4}, -3, false, 1},
        {{INT32_MIN, 0, INT32_MAX}, INT32_MAX, true, 2},
        {{INT32_MIN, 0, INT32_MAX}, INT32_MIN, true, 0},
    };
    for (const IntCase& c : cases) {
        // 99 is no possible result for these arrays, so a search that leaves index unset is
        // caught.
        uint32_t index = 99;
        EXPECT_EQ(
            BSEARCH::BinarySearchInts(c.key, c.array, static_cast<uint32_t>(c.array.size()), index),
            c.found)
            << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST(BSEARCH, CardsCompareUnsigned) {
    // Read as signed, the last two would be negative and the array out of order. 0x80000001
    // belongs between positions 2 and 3, which gives 3.
    const std::vector<uint32_t> array = {1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    uint32_t index = 99;
    EXPECT_TRUE(BSEARCH::BinarySearchCards(0xFFFFFFFFu, array, 4, index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(BSEARCH::BinarySearchCards(0x80000001u, array, 4, index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(BSEARCH::BinarySearchCards(0, array, 4, index));
    EXPECT_EQ(index, 0u);
    // Only the first n elements count.
    EXPECT_FALSE(BSEARCH::BinarySearchCards(0xFFFFFFFFu, array, 2, index));
    EXPECT_EQ(index, 2u);
}

TEST(BSEARCH, StringsOfAnySize) {
    const char* const words[] = {"apple", "apricot", "banana", "cherry", "date", "fig",  "grape",
                                 "kiwi",  "lemon",   "mango",  "olive",  "pear", "plum", "quince"};
    const uint32_t all = sizeof words / sizeof words[0];
    for (uint32_t n = 0; n <= all; ++n) {
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t index = 99;
            EXPECT_TRUE(BSEARCH::BinarySearchStrings(std::string_view(words[k]), words, n, index))
                << words[k] << " in " << n;
            EXPECT_EQ(index, k);
        }
        // Keys between the words, before them and after them.
        uint32_t index = 99;
        EXPECT_FALSE(BSEARCH::BinarySearchStrings(std::string_view("aa"), words, n, index));
        EXPECT_EQ(index, 0u);
        EXPECT_FALSE(BSEARCH::BinarySearchStrings(std::string_view("zz"), words, n, index));
        EXPECT_EQ(index, n);
        if (n >= 3) {
            // A prefix orders first: "ban" goes before "banana".
            EXPECT_FALSE(BSEARCH::BinarySearchStrings(std::string_view("ban"), words, n, index));
            EXPECT_EQ(index, 2u);
        }
    }
    // A fixed text key without a terminator.
    const char key[4] = {'d', 'a', 't', 'e'};
    // The key's length has to come from its array type, four characters, as no zero marks the end.
    uint32_t index = 99;
    EXPECT_TRUE(BSEARCH::BinarySearchStrings(key, words, all, index));
    EXPECT_EQ(index, 4u);
}

struct Entry {
    uint32_t address;
    const char* name;
};

// Gets the element first and the key second, and the sign orders the element against the key. It
// compares rather than subtracts, as the difference of two uint32_t values need not fit in
// int32_t.
int32_t CompareEntry(const void* element, const void* key) {
    const uint32_t a = static_cast<const Entry*>(element)->address;
    const uint32_t k = *static_cast<const uint32_t*>(key);
    return a < k ? -1 : (a > k ? 1 : 0);
}

TEST(BSEARCH, GenericSearchPassesElementAddressAndKey) {
    const std::vector<Entry> table = {{0x100, "a"}, {0x200, "b"}, {0x300, "c"}, {0x400, "d"}};
    const auto bytes = std::as_bytes(std::span(table));
    uint32_t index = 99;
    uint32_t key = 0x300;
    EXPECT_TRUE(BSEARCH::BinarySearch(&key, bytes, 4, sizeof(Entry), CompareEntry, index));
    EXPECT_EQ(index, 2u);
    key = 0x250;
    EXPECT_FALSE(BSEARCH::BinarySearch(&key, bytes, 4, sizeof(Entry), CompareEntry, index));
    EXPECT_EQ(index, 2u);
    // The byte span holds four elements of this size, so a count of five is refused by an
    // assertion.
    EXPECT_THROW(BSEARCH::BinarySearch(&key, bytes, 5, sizeof(Entry), CompareEntry, index),
                 Assertions::AssertException);
}

} // namespace
