#pragma once
// Counts every allocation made through operator new while the program runs. The header
// replaces the global operators, so exactly one source of a test program includes it.

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements below hand out malloc'd memory and free it again, which g++ takes for a
// mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace CountingAllocator {

inline std::atomic<long> allocations{0};

inline void* Allocate(std::size_t size) {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

// The allocations made so far.
inline long Count() {
    return allocations.load();
}

} // namespace CountingAllocator

void* operator new(std::size_t size) {
    if (void* p = CountingAllocator::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountingAllocator::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountingAllocator::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountingAllocator::Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
