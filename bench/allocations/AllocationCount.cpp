/*
 * Replaces the global allocation operators with malloc and free, counting each allocation per
 * thread for Count to read.
 */
#include "allocations/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t tAllocations = 0;
}

namespace allocations {
std::size_t Count() { return tAllocations; }
}  // namespace allocations

#if !defined(__SANITIZE_ADDRESS__)
// One thread-local increment per allocation.
void* operator new(std::size_t n) {
    ++tAllocations;
    // malloc(0) may return null, which would pass for a failure here, so zero bytes ask for one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, so an array counts once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
