/*
 * Holds the scenario list that registrations fill and the command reads, plus two measuring
 * helpers.
 */
#include "Scenarios.h"

#include "allocations/AllocationCount.h"

#include <algorithm>

namespace bench {

std::vector<Scenario>& Scenarios() {
    // Made on the first call, so a static Register in another file can run at any point of
    // start-up.
    static std::vector<Scenario> list;
    return list;
}

double Median(std::vector<double>& samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
}

std::size_t AllocationCount() { return allocations::Count(); }

}  // namespace bench
