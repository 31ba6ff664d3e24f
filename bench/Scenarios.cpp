#include "Scenarios.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace bench {

std::vector<Scenario>& Scenarios() {
    static std::vector<Scenario> list;
    return list;
}

double Median(std::vector<double>& samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
}

namespace {
thread_local std::size_t tAllocations = 0;
}
std::size_t AllocationCount() { return tAllocations; }

}  // namespace bench

#if !defined(__SANITIZE_ADDRESS__)
// Counting allocations for the figures costs one thread-local increment per allocation.
void* operator new(std::size_t n) {
    ++bench::tAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
