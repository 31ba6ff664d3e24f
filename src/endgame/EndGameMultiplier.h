#pragma once
// The multiplier row: set up at each activation (dropped to its height, slab widths, slab values),
// blips a slab when the end climb is reached, and tells the multiplier for a position along x.
#include <cstdint>
#include <vector>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/Transform.h"

namespace engine {
struct Template;
}
class ThePlayer;

class EndGameMultiplier : public engine::Component {
public:
    // Settings.
    std::vector<int32_t> multiplierValues;
    std::vector<float> multiplierHeights;  // thresholds along x, ascending
    DataSystem::IntValue* maxMultiplier = nullptr;
    DataSystem::FloatValue* requestedDistance = nullptr;
    int32_t MultiplierNumber = 10;
    engine::AnimationCurve multiplierScaleCurve;
    const engine::Template* multiplierSlab = nullptr;
    std::vector<engine::Ref<engine::Transform>> usableChildren;
    int32_t reachedChildIndex = 0;
    // State.
    engine::Ref<ThePlayer> player;
    std::vector<float> slabWidths;  // the widths of the last set-up

    int32_t GetReachedMultiplier() const;
    // Scheduled by name 0.2 s after each activation.
    void InvokeSubscription();
    void OnEndClimbReached();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};
