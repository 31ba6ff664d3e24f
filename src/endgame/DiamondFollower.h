#pragma once
// Lifts or lowers the flying character towards the ground height of the next diamond ahead, so
// it glides along the diamond path and collects the diamonds.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class DiamondFollower : public engine::Component {
public:
    // The spawner's list, shared, not copied.
    const std::vector<engine::Vector3>* followPositions = nullptr;
    int32_t counter = 0;  // never reset

    void Follow(const std::vector<engine::Vector3>& positions);
    void FindNextCounter();
    // On the ticker's frame tick from `Follow` on.
    void FollowStep();

    void OnDestroy() override;
};
