/*
 * Finds a key in a sorted array by halving the range that can still hold it. Each public search
 * first checks its count against the array, then gives the shared loop a callback that compares
 * one element with the key. The callback's sign picks the half to keep, so an array that is not in
 * ascending order gives a meaningless result.
 */
#include "support/BSEARCH.h"

#include "support/Assertions.h"
#include "support/Str1.h"

#include <string>
#include <string_view>

namespace BSEARCH {

namespace {

// The search shared by all four: `order(mid)` compares element mid with the key.
template <typename Order>
bool Search(uint32_t n, Order order, uint32_t& index) {
    // Signed 64-bit bounds let hi be -1 for n = 0, which skips the loop, and keep lo + hi from
    // overflowing.
    int64_t lo = 0;
    int64_t hi = int64_t{n} - 1;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        const int32_t c = order(mid);
        if (c < 0) {
            lo = mid + 1;
        } else if (c == 0) {
            // Among duplicates the first one probed wins: in {5, 5, 5} the key 5 gives index 1.
            index = static_cast<uint32_t>(mid);
            return true;
        } else {
            hi = mid - 1;
        }
    }
    // In {10, 20, 30} the key 25 probes 20, then 30, and ends with lo = 2, its insertion place.
    index = static_cast<uint32_t>(lo);
    return false;
}

// Every search checks its count; the message is built only when the check fails.
void CheckCount(bool fits, const char* op) {
    if (!fits) [[unlikely]]
        Assertions::Fail(std::string("BSEARCH: n exceeds the array in ") + op);
}

template <typename T>
int32_t Sign(T a, T b) {
    // Comparing avoids a subtraction, which could overflow or wrap.
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

bool BinarySearch(const void* key, std::span<const std::byte> base, uint32_t n, uint32_t size,
                  SearchCompareProc compare, uint32_t& index) {
    // The product is formed in 64 bits, so it cannot wrap and pass the check.
    CheckCount(uint64_t{n} * size <= base.size(), "BinarySearch");
    Assertions::Assert(compare != nullptr || n == 0,
                       "BSEARCH: no compare procedure in BinarySearch");
    return Search(
        n, [&](int64_t mid) { return compare(base.data() + mid * size, key); }, index);
}

bool BinarySearchInts(int32_t key, std::span<const int32_t> array, uint32_t n, uint32_t& index) {
    CheckCount(n <= array.size(), "BinarySearchInts");
    return Search(
        n, [&](int64_t mid) { return Sign(array[mid], key); }, index);
}

bool BinarySearchCards(uint32_t key, std::span<const uint32_t> array, uint32_t n, uint32_t& index) {
    CheckCount(n <= array.size(), "BinarySearchCards");
    return Search(
        n, [&](int64_t mid) { return Sign(array[mid], key); }, index);
}

bool BinarySearchStrings(std::span<const char> key, std::span<const char* const> array, uint32_t n,
                         uint32_t& index) {
    CheckCount(n <= array.size(), "BinarySearchStrings");
    return Search(
        n,
        [&](int64_t mid) {
            const char* text = array[mid];
            return Str1::StrCmp(text != nullptr ? std::string_view(text) : std::string_view(), key);
        },
        index);
}

} // namespace BSEARCH
