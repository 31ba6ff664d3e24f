#pragma once
// Lays out the diamond path of a flight between the take-off point and beyond the aim point, on
// the ground below, more diamonds for a higher multiplier; shifts the chest onto the path for
// the highest multipliers, then hands the path to the follower.
#include <cstdint>
#include <vector>

#include "core/IntValue.h"
#include "endgame/DiamondFollower.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
struct Template;
}

class EndGameDiamondSpawner : public engine::Component {
public:
    // Settings.
    const engine::Template* cristalPickup = nullptr;
    DataSystem::IntValue* reachedMultiplier = nullptr;
    engine::Vector2 minMaxNumberOfDiamonds{5, 25};
    int32_t maxMultiplier = 10;
    float scale = 1;
    float xWidth = 1;
    float yHeight = 1;
    int32_t groundLayer = 1;
    int32_t multiplierSlabLayer = 1;
    // State.
    float offset = 0;
    int32_t diamondcount = 0;
    std::vector<engine::Vector3> diamondPositions;
    engine::Ref<DiamondFollower> dFollower;

    void InitializeSpawner(const engine::Vector3& startPoint, const engine::Vector3& endPoint);

    void OnEnable() override;
};
