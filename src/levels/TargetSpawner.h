#pragma once
// Lays out a row of 100 targets along z before its first frame, each at its index times its own
// randomly widened spacing.
#include "engine/Component.h"

namespace engine {
struct Template;  // engine/World.h
}

class TargetSpawner : public engine::Component {
public:
    const engine::Template* Target = nullptr;
    float targetDistance = 0;

    void Start() override;
};
