#pragma once
// The character's and the camera's positions at an interval of game time, one JSON line each:
// {"t":3.000,"level":0,"x":24.1,"y":0.0,"z":-1.5,"camera":[17.2,5.9,-1.4]}. `play` and `sim` write
// it with --trace; the character and the camera are found again on every sample, since each
// level's load makes new ones. A sample is left out while either is missing.
#include <cstdio>
#include <string>

#include "engine/World.h"

namespace app {

class RunTrace {
public:
    RunTrace() = default;
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;
    ~RunTrace();

    // False (errno set) when the file cannot be written.
    bool Open(const std::string& path, double every);
    bool open() const { return file_ != nullptr; }
    // Writes a line when the interval has passed since the last one (the first at once).
    void Sample(engine::World& world);

private:
    std::FILE* file_ = nullptr;
    double every_ = 1.0;
    double next_ = 0;
};

// Seconds between trace lines: a finite number from one frame's worth up. False otherwise.
bool TraceIntervalIsValid(double seconds);

}  // namespace app
