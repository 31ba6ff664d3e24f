#pragma once
// The performance scenarios of `rungs bench`. Each bench/*.cpp registers its scenarios with a
// static Register; the command runs them in order and prints every figure as one line,
// "name value unit".
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Figure {
    std::string name;
    double value;
    std::string unit;
};

struct Options {
    int steps = 2000;   // measured steps (or frames) after warm-up
    int warmup = -1;    // steps run before measuring; -1: the scenario's own choice
};

struct Scenario {
    std::string name;
    std::string summary;
    std::function<std::vector<Figure>(const Options&)> run;
};

std::vector<Scenario>& Scenarios();

struct Register {
    explicit Register(Scenario s) { Scenarios().push_back(std::move(s)); }
};

// A measured span in microseconds and in milliseconds.
inline double Micros(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
inline double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Median of the samples (which it sorts).
double Median(std::vector<double>& samples);

// Heap allocations made on this thread so far (always 0 in the sanitizer build, whose allocator
// is its own).
std::size_t AllocationCount();

}  // namespace bench
