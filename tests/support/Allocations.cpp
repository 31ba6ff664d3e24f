/*
 * Forwards the tests' allocation count to the counter in `allocations`.
 */
#include "support/Allocations.h"

#include "allocations/AllocationCount.h"

namespace testing_support {
std::size_t AllocationCount() { return allocations::Count(); }
}  // namespace testing_support
