#pragma once
// Counts heap allocations on the calling thread, so a test can show that a per-frame path
// allocates nothing in steady state.
#include <cstddef>

namespace testing_support {
std::size_t AllocationCount();

class AllocationCounter {
public:
    AllocationCounter() : start_(AllocationCount()) {}
    std::size_t count() const { return AllocationCount() - start_; }
private:
    std::size_t start_;
};
}  // namespace testing_support
