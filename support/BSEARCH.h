#pragma once
// Binary search on arrays sorted ascending. Each search returns whether the key was
// found and gives an index: the key's position when found, otherwise the position where
// it would be inserted.

#include <cstddef>
#include <cstdint>
#include <span>

namespace BSEARCH {

// Compares the element at `element` with `key`: negative when the element orders
// before the key, zero when equal, positive when after.
using SearchCompareProc = int32_t (*)(const void* element, const void* key);

// n elements of `size` bytes each in `base`; n elements beyond the block fail an assertion.
bool BinarySearch(const void* key, std::span<const std::byte> base, uint32_t n, uint32_t size,
                  SearchCompareProc compare, uint32_t& index);
bool BinarySearchInts(int32_t key, std::span<const int32_t> array, uint32_t n, uint32_t& index);
bool BinarySearchCards(uint32_t key, std::span<const uint32_t> array, uint32_t n, uint32_t& index);
// The array holds references to NUL-terminated texts (a null reference counts as the
// empty text); they are compared with Str1::StrCmp, element first.
bool BinarySearchStrings(std::span<const char> key, std::span<const char* const> array, uint32_t n,
                         uint32_t& index);

} // namespace BSEARCH
