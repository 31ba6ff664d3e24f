#include "support/Allocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t tAllocations = 0;
}

namespace testing_support {
std::size_t AllocationCount() { return tAllocations; }
}  // namespace testing_support

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer build has its own allocator; there the counts read zero and the tests that use
// them only check the release build.
void* operator new(std::size_t n) {
    ++tAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
