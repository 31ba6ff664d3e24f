#pragma once
// Counts heap allocations per thread by replacing the global operator new, for the benchmark
// figures and the tests that show a per-frame path allocates nothing. Linking this library is
// what installs the counter; the sanitizer build keeps its own allocator and reads 0.
#include <cstddef>

namespace allocations {
// Heap allocations made on the calling thread so far.
std::size_t Count();
}  // namespace allocations
