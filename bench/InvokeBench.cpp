// Methods scheduled by name in steady state: 200 knocked-down characters each cancel and
// reschedule their recovery, under a name longer than any small-string buffer, every frame.
#include <algorithm>
#include <string>
#include <vector>

#include "Scenarios.h"
#include "engine/Component.h"
#include "engine/World.h"

namespace {

using namespace engine;

struct KnockedDown final : Component {
    int recovered = 0;
    void RegisterInvokables() override {
        RegisterInvokable("RecoverFromTheKnockDownOnceTheHitHasPassed", [this] { ++recovered; });
    }
    void Update() override {
        CancelInvoke("RecoverFromTheKnockDownOnceTheHitHasPassed");
        Invoke("RecoverFromTheKnockDownOnceTheHitHasPassed", 0.25f);
    }
};

std::vector<bench::Figure> RunInvokes(const bench::Options& options) {
    World world;
    for (int i = 0; i < 200; ++i) world.CreateObject("Knocked").AddComponent<KnockedDown>();
    world.StepFrames(options.warmup >= 0 ? options.warmup : 30);
    const std::size_t before = bench::AllocationCount();
    world.StepFrames(options.steps);
    const std::size_t allocations = bench::AllocationCount() - before;
    return {{"invoke_allocs_per_frame", static_cast<double>(allocations) / std::max(1, options.steps), "count"}};
}

const bench::Register invokes{{
    "invoke",
    "200 components cancelling and rescheduling a long-named method every frame",
    RunInvokes,
}};

}  // namespace
