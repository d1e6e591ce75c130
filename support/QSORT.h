#pragma once
// Quicksort with an insertion-sort finish. Ranges of more than nine elements are
// partitioned around a median-of-three pivot until the pieces are small; one insertion
// pass over the whole array then puts every element in its place.

#include <cstddef>
#include <cstdint>
#include <span>

namespace QSORT {

// Positive when `a` orders after `b`, zero when equal, negative when before.
using WordCompareProc = int32_t (*)(uint32_t a, uint32_t b);
using PtrCompareProc = int32_t (*)(const void* a, const void* b);
// Receives the addresses of two elements.
using SizedCompareProc = int32_t (*)(const void* a, const void* b);

// Sorts the first n elements ascending; n larger than the array fails an assertion.
void QuickSort(std::span<uint32_t> array, uint32_t n, WordCompareProc compare);
void QuickSortPtrs(std::span<void*> array, uint32_t n, PtrCompareProc compare);

// Sorts n elements of `size` bytes each held in `block`, exchanging them byte by byte;
// it needs no element-sized work area.
void QuickSortSized(std::span<std::byte> block, uint32_t n, uint32_t size,
                    SizedCompareProc compare);

} // namespace QSORT
