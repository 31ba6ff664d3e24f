#pragma once
// The landing triggers beyond the end slope: each slab of the multiplier row, and the catch-all
// trigger past the row. The first entry lands the character and wins the level; the marker
// `MultiplierPositioner` names the object shifted to bring the chest onto the diamond path.
#include <cstdint>

#include "engine/Callback.h"
#include "engine/Component.h"

namespace engine {
class Collider;
}
class AnimationHandler;

// What the slab and the fail-safe trigger share.
class LandingTrigger : public engine::Component {
public:
    engine::ResponseList<> OnSlabHit;
    int32_t slb_value = 0;
    engine::Ref<AnimationHandler> animHandler;  // the first in the scene, before the first frame
    bool completed = false;

    int32_t SlabValue() const { return slb_value; }
    void SlabValue(int32_t value) { slb_value = value; }

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    virtual const char* LandingReason() const = 0;
};

class MultiplierSlab : public LandingTrigger {
protected:
    const char* LandingReason() const override { return "SlabLanding"; }
};

class FailSafeTrigger : public LandingTrigger {
public:
    void Start() override;

protected:
    const char* LandingReason() const override { return "FailSafeLanding"; }
};

class MultiplierPositioner : public engine::Component {};
