// `rungs bench`: runs the performance scenarios (bench/*.cpp registers them) and prints every
// figure as one line, "name value unit".
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/NumberChecks.h"
#include "bench/Scenarios.h"

namespace {

struct BenchOptions {
    std::vector<std::string> only;
    bool list = false;
    bench::Options run;
};

int Run(const BenchOptions& o) {
    const auto& scenarios = bench::Scenarios();
    if (o.list) {
        for (const auto& s : scenarios) std::printf("%-12s %s\n", s.name.c_str(), s.summary.c_str());
        return 0;
    }
    for (const std::string& name : o.only) {
        bool known = false;
        for (const auto& s : scenarios) known = known || s.name == name;
        if (!known) {
            std::fprintf(stderr, "rungs bench: no scenario named \"%s\" (see rungs bench --list)\n", name.c_str());
            return 2;
        }
    }
    for (const auto& s : scenarios) {
        bool wanted = o.only.empty();
        for (const std::string& name : o.only) wanted = wanted || s.name == name;
        if (!wanted) continue;
        for (const bench::Figure& f : s.run(o.run)) {
            std::printf("%s %.6g %s\n", f.name.c_str(), f.value, f.unit.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}

const app::RegisterCommand kBench([](CLI::App& root, int& status) {
    auto options = std::make_shared<BenchOptions>();
    CLI::App* cmd = root.add_subcommand("bench", "run the performance scenarios and print their figures");
    cmd->add_option("--scenario", options->only, "run only these scenarios (default: all)");
    cmd->add_flag("--list", options->list, "list the scenarios and stop");
    cmd->add_option("--steps", options->run.steps, "measured steps per scenario")
        ->check(app::WholeNumber(1, 1000000))
        ->capture_default_str();
    cmd->add_option("--warmup", options->run.warmup, "steps run before measuring (default: each scenario's own)")
        ->check(app::WholeNumber(0, 1000000));
    cmd->callback([options, &status] { status = Run(*options); });
});

}  // namespace
