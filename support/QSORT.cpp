#include "support/QSORT.h"

#include "support/Assertions.h"

#include <string>
#include <utility>

namespace QSORT {

namespace {

// Ranges of at most this many elements are left to the insertion pass.
constexpr int64_t SmallRange = 9;

// The quicksort shared by the sorters: partition, then sort the smaller piece by recursion
// and the larger one by the loop, which keeps the stack shallow whatever the input.
template <typename Sorter>
void QuickLoop(Sorter& sorter, int64_t lo, int64_t hi) {
    while (hi > lo) {
        const auto [i, j] = sorter.Partition(lo, hi);
        const bool lower = j - 1 - lo >= SmallRange;
        const bool upper = hi - i >= SmallRange;
        if (lower && upper) {
            if (j - 1 - lo < hi - i) {
                QuickLoop(sorter, lo, j - 1);
                lo = i;
            } else {
                QuickLoop(sorter, i, hi);
                hi = j - 1;
            }
        } else if (lower) {
            hi = j - 1;
        } else if (upper) {
            lo = i;
        } else {
            return;
        }
    }
}

// Arrays of values: words or references.
template <typename T, typename Compare>
class ValueSorter {
  public:
    ValueSorter(T* a, Compare compare) : a_(a), compare_(compare) {}

    void Quick(int64_t lo, int64_t hi) { QuickLoop(*this, lo, hi); }

    void Isort(int64_t n) {
        for (int64_t i = n - 2; i >= 0; --i) {
            if (compare_(a_[i], a_[i + 1]) <= 0) continue;
            const T moving = a_[i];
            int64_t k = i + 1;
            while (k < n && compare_(a_[k], moving) < 0) {
                a_[k - 1] = a_[k];
                ++k;
            }
            a_[k - 1] = moving;
        }
    }

  private:
    template <typename Sorter>
    friend void QuickLoop(Sorter& sorter, int64_t lo, int64_t hi);

    // Partitions lo .. hi around the median of three and returns where the scans met.
    std::pair<int64_t, int64_t> Partition(int64_t lo, int64_t hi) {
        std::swap(a_[lo], a_[(lo + hi) / 2]);
        if (compare_(a_[lo + 1], a_[hi]) > 0) std::swap(a_[lo + 1], a_[hi]);
        if (compare_(a_[lo], a_[hi]) > 0) std::swap(a_[lo], a_[hi]);
        if (compare_(a_[lo + 1], a_[lo]) > 0) std::swap(a_[lo + 1], a_[lo]);
        const T pivot = a_[lo];
        int64_t i = lo;
        int64_t j = hi;
        for (;;) {
            // The bounds only matter for a compare procedure that is not a consistent
            // order; otherwise the elements at lo and hi stop the scans.
            do ++i;
            while (i < hi && compare_(a_[i], pivot) < 0);
            do --j;
            while (j > lo && compare_(a_[j], pivot) > 0);
            if (j < i) break;
            std::swap(a_[i], a_[j]);
        }
        std::swap(a_[lo], a_[j]);
        return {i, j};
    }

    T* a_;
    Compare compare_;
};

template <typename T, typename Compare>
void SortValues(std::span<T> array, uint32_t n, Compare compare, const char* op) {
    // The messages are built only when a check fails.
    if (n > array.size()) [[unlikely]]
        Assertions::Fail(std::string("QSORT: n exceeds the array in ") + op);
    if (compare == nullptr && n >= 2) [[unlikely]]
        Assertions::Fail(std::string("QSORT: no compare procedure in ") + op);
    ValueSorter<T, Compare> sorter(array.data(), compare);
    if (n > SmallRange) sorter.Quick(0, int64_t{n} - 1);
    sorter.Isort(n);
}

// Blocks of elements of a given size, exchanged byte by byte.
class SizedSorter {
  public:
    SizedSorter(std::byte* block, int64_t size, SizedCompareProc compare)
        : block_(block), size_(size), compare_(compare) {}

    void Quick(int64_t lo, int64_t hi) { QuickLoop(*this, lo, hi); }

    // The moving element changes places with its right-hand neighbour step by step.
    void Isort(int64_t n) {
        for (int64_t i = n - 2; i >= 0; --i) {
            if (Compare(i, i + 1) <= 0) continue;
            int64_t k = i;
            do {
                Swap(k, k + 1);
                ++k;
            } while (k + 1 < n && Compare(k + 1, k) < 0);
        }
    }

  private:
    template <typename Sorter>
    friend void QuickLoop(Sorter& sorter, int64_t lo, int64_t hi);
    const std::byte* At(int64_t index) const { return block_ + index * size_; }
    int32_t Compare(int64_t a, int64_t b) const { return compare_(At(a), At(b)); }

    void Swap(int64_t a, int64_t b) {
        if (a == b) return;
        std::byte* x = block_ + a * size_;
        std::byte* y = block_ + b * size_;
        for (int64_t k = 0; k < size_; ++k) std::swap(x[k], y[k]);
    }

    // As for values, but the pivot stays at lo during the scans and is compared in place.
    std::pair<int64_t, int64_t> Partition(int64_t lo, int64_t hi) {
        Swap(lo, (lo + hi) / 2);
        if (Compare(lo + 1, hi) > 0) Swap(lo + 1, hi);
        if (Compare(lo, hi) > 0) Swap(lo, hi);
        if (Compare(lo + 1, lo) > 0) Swap(lo + 1, lo);
        int64_t i = lo;
        int64_t j = hi;
        for (;;) {
            do ++i;
            while (i < hi && Compare(i, lo) < 0);
            do --j;
            while (j > lo && Compare(j, lo) > 0);
            if (j < i) break;
            Swap(i, j);
        }
        Swap(lo, j);
        return {i, j};
    }

    std::byte* block_;
    int64_t size_;
    SizedCompareProc compare_;
};

} // namespace

void QuickSort(std::span<uint32_t> array, uint32_t n, WordCompareProc compare) {
    SortValues(array, n, compare, "QuickSort");
}

void QuickSortPtrs(std::span<void*> array, uint32_t n, PtrCompareProc compare) {
    SortValues(array, n, compare, "QuickSortPtrs");
}

void QuickSortSized(std::span<std::byte> block, uint32_t n, uint32_t size,
                    SizedCompareProc compare) {
    Assertions::Assert(uint64_t{n} * size <= block.size(),
                       "QSORT: n exceeds the array in QuickSortSized");
    Assertions::Assert(compare != nullptr || n < 2,
                       "QSORT: no compare procedure in QuickSortSized");
    SizedSorter sorter(block.data(), size, compare);
    if (n > SmallRange) sorter.Quick(0, int64_t{n} - 1);
    sorter.Isort(n);
}

} // namespace QSORT
