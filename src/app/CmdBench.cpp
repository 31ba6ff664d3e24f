// `rungs bench`: runs the performance scenarios (bench/*.cpp registers them) and prints every
// figure as one line, "name value unit".
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "bench/Scenarios.h"

int app::RunBench(const BenchOptions& o) {
    const auto& scenarios = bench::Scenarios();
    if (o.list) {
        for (const auto& s : scenarios) std::printf("%-12s %s\n", s.name.c_str(), s.summary.c_str());
        return 0;
    }
    // Every name is checked before anything runs, so a misspelt one does not surface after minutes
    // of measuring.
    for (const std::string& name : o.only) {
        bool known = false;
        for (const auto& s : scenarios) known = known || s.name == name;
        if (!known) {
            std::fprintf(stderr, "rungs bench: no scenario named \"%s\" (see rungs bench --list)\n", name.c_str());
            return 2;
        }
    }
    // Going through the scenarios and not the names keeps the registered order and runs a scenario
    // once even if it is named twice. No names means all of them.
    for (const auto& s : scenarios) {
        bool wanted = o.only.empty();
        for (const std::string& name : o.only) wanted = wanted || s.name == name;
        if (!wanted) continue;
        for (const bench::Figure& f : s.run(o.run)) {
            std::printf("%s %.6g %s\n", f.name.c_str(), f.value, f.unit.c_str());
            // Flushed per figure, so finished results get through a pipe while later scenarios
            // still run.
            std::fflush(stdout);
        }
    }
    return 0;
}
