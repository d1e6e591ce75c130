// The lists, the sort and the binary search allocate nothing while their checks hold: list
// records come from pools that stop growing, and no failure message is built in advance.
// This program counts every allocation made through operator new while it runs.

#include "support/BSEARCH.h"
#include "support/ListV2Processor.h"
#include "support/QSORT.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

using namespace ListV2Processor;

namespace {

constexpr int Items = 1000;

int32_t CompareInts(const void* item, const void* key) {
    const int a = *static_cast<const int*>(item);
    const int b = *static_cast<const int*>(key);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t CompareWords(uint32_t a, uint32_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::array<int, Items> values = [] {
    std::array<int, Items> v{};
    for (int i = 0; i < Items; ++i) v[i] = (i * 7919) % Items; // Every value once, shuffled.
    return v;
}();

// One full round of a list's life: every item added, read forwards and backwards, found,
// referenced, replaced by itself, deleted, and the list destroyed. Returns how many items
// the reads delivered, so that the round is known to have done its work.
int ListRound() {
    ListHandle list = NilList();
    ListCreate(list, CompareInts, false);
    for (int& v : values) ListAddition(list, &v);
    ListSetReadMode(list);
    int delivered = 0;
    ListItem item = nullptr;
    for (ListRead(list, item); ListOpDone(list); ListRead(list, item)) ++delivered;
    ListEndset(list);
    for (ListReadRev(list, item); ListOpDone(list); ListReadRev(list, item)) ++delivered;
    for (const int& v : values) {
        if (OnList(list, &v, item)) ++delivered;
        ListRef(list, item);
    }
    ListReset(list);
    ListSetWriteMode(list);
    for (int& v : values) {
        ListItem old = nullptr;
        ListUpdate(list, &v, old);
    }
    for (const int& v : values) ListDeletion(list, &v);
    ListDestroy(list, false, 0);
    return delivered;
}

// The allocations `action` makes.
long AllocationsOf(const std::function<void()>& action) {
    const long before = CountingAllocator::Count();
    action();
    return CountingAllocator::Count() - before;
}

TEST(ListAllocations, AFullRoundAllocatesNothingOnceThePoolsHoldEnough) {
    Init();
    int delivered = 0;
    // The first round fills the pools.
    AllocationsOf([&] { delivered = ListRound(); });
    ASSERT_EQ(delivered, 3 * Items);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(AllocationsOf([&] { delivered = ListRound(); }), 0) << "round " << round;
        EXPECT_EQ(delivered, 3 * Items);
    }
    Term();
}

TEST(ListAllocations, ReadingAThousandItemsAllocatesNothing) {
    Init();
    ListHandle list = NilList();
    ListCreate(list, CompareInts, false);
    for (int& v : values) ListAddition(list, &v);
    ListSetReadMode(list);
    int read = 0;
    const long made = AllocationsOf([&] {
        ListItem item = nullptr;
        for (ListRead(list, item); ListOpDone(list); ListRead(list, item)) ++read;
    });
    EXPECT_EQ(read, Items);
    EXPECT_EQ(made, 0);
    ListDestroy(list, false, 0);
    Term();
}

TEST(SortAndSearchAllocations, NothingIsAllocatedWhileTheChecksHold) {
    std::array<uint32_t, Items> words{};
    for (int i = 0; i < Items; ++i) words[i] = static_cast<uint32_t>(values[i]);
    std::array<int32_t, Items> ints{};
    for (int i = 0; i < Items; ++i) ints[i] = 2 * i;
    int hits = 0;
    const long made = AllocationsOf([&] {
        QSORT::QuickSort(words, Items, CompareWords);
        for (int32_t key = 0; key < 2 * Items; ++key) {
            uint32_t index = 0;
            if (BSEARCH::BinarySearchInts(key, ints, Items, index)) ++hits;
        }
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(hits, Items);
    for (int i = 0; i < Items; ++i) ASSERT_EQ(words[i], static_cast<uint32_t>(i));
}

} // namespace
