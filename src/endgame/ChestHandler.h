#pragma once
// The chest at the end of the row: bursts extra diamonds that collect themselves, and its landing
// area, a landing trigger like the slabs.
#include <cstdint>

#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Collider;
struct Template;
}  // namespace engine
class AnimationHandler;

class ChestHandler : public engine::Component {
public:
    const engine::Template* diamond = nullptr;  // a diamond with a collectable crystal among its children
    int32_t numberOfDiamonds = 10;

    // Wired to a response list (the chest opening).
    void SpawnDiamonds();
};

class ChestSlab : public engine::Component {
public:
    engine::ResponseList<> OnSlabHit;
    bool completed = false;
    engine::Ref<AnimationHandler> animHandler;  // the first in the scene, before the first frame

    void SetPosition(const engine::Vector3& point);

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
