#include "levels/TargetSpawner.h"

#include "engine/Random.h"
#include "engine/World.h"

void TargetSpawner::Start() {
    if (!Target) throw engine::MissingReferenceError("TargetSpawner has no Target template");
    auto& random = engine::Random::Current();
    for (int i = 0; i < 100; ++i) {
        // A fresh spacing per target, not a running sum: target i sits at i times its own spacing.
        const float r = random.Range(0.0f, 11.0f);
        world().Instantiate(*Target, {0, 0, (targetDistance + r) * static_cast<float>(i)});
    }
}
