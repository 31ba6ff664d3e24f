/*
 * Builds the list of ground points for a flight and places a diamond on each. InitializeSpawner
 * derives the count from the multiplier, spreads candidates from take-off to beyond the aim point
 * with noise for the sideways position, and drops each to the ground by a ray. For high
 * multipliers it also looks for a slab crossed between neighbouring points and shifts the chest's
 * mover there. The finished list goes to the follower by reference, so this component has to keep
 * it alive.
 */
#include "endgame/EndGameDiamondSpawner.h"

#include <algorithm>

#include "core/Utility.h"
#include "endgame/ChestHandler.h"
#include "endgame/MultiplierSlab.h"
#include "engine/Collider.h"
#include "engine/Noise.h"
#include "engine/Physics.h"
#include "engine/World.h"

void EndGameDiamondSpawner::OnEnable() {
    dFollower = GetComponent<DiamondFollower>();
    // Room for the longest path, so the take-off takes nothing from the heap for it.
    diamondPositions.reserve(static_cast<std::size_t>(std::max(0.0f, std::max(minMaxNumberOfDiamonds.x, minMaxNumberOfDiamonds.y))) + 1);
}

void EndGameDiamondSpawner::InitializeSpawner(const engine::Vector3& startPoint, const engine::Vector3& endPoint) {
    diamondPositions.clear();
    // A random start in the noise gives flights different sideways curves.
    offset = static_cast<float>(world().random().Range(0, 1000));
    // With the default range, multiplier 4 gives 5 + 20 * 3 / 9 = 11.67, cut to 11 diamonds.
    diamondcount = static_cast<int32_t>(Utility::RemapValues(1, static_cast<float>(maxMultiplier), minMaxNumberOfDiamonds.x,
                                                             minMaxNumberOfDiamonds.y,
                                                             static_cast<float>(reachedMultiplier->MyValue())));
    const bool highMultiplier = reachedMultiplier->MyValue() >= 11;
    bool chestShifted = false;
    engine::Vector3 previous{};
    diamondPositions.reserve(static_cast<std::size_t>(std::max(diamondcount, 0)));

    for (int32_t i = 0; i < diamondcount; ++i) {
        // Stays below 1: with five diamonds the last has f = 0.8, so the far end itself gets none.
        const float f = static_cast<float>(i) / static_cast<float>(diamondcount);
        const float p = engine::PerlinNoise(offset + scale * (f * xWidth) / xWidth, offset + scale * (f * yHeight) / yHeight);
        const float fromX = startPoint.x + 2;
        const engine::Vector3 candidate{fromX + ((endPoint.x + 50) - fromX) * f,
                                        startPoint.y + ((endPoint.y + 1) - startPoint.y) * f, -3 + 6 * p};

        engine::RaycastHit ground;
        // The ray starts 500 above the candidate and reaches 1200 below it. A miss stores the zero
        // vector, which the follower's search does not count as a passed point.
        const engine::Vector3 point =
            engine::Physics::Raycast(candidate + engine::Vector3(0, 500, 0), {0, -1, 0}, ground, 1700, groundLayer,
                                     engine::QueryTriggerInteraction::Ignore)
                ? ground.point
                : engine::Vector3(0);
        diamondPositions.push_back(point);
        if (cristalPickup) world().Instantiate(*cristalPickup, point, engine::math::Identity());

        if (i >= 2 && !chestShifted && highMultiplier) {
            engine::RaycastHit slab;
            const float distance = engine::math::Distance(previous, point);
            // Two diamonds on the same spot give no direction for a ray, hence the distance check
            // first.
            if (distance > 0 &&
                engine::Physics::Raycast(previous, point - previous, slab, distance, multiplierSlabLayer,
                                         engine::QueryTriggerInteraction::Collide) &&
                slab.collider->gameObject().GetComponent<MultiplierSlab>()) {
                auto* positioner = world().FindObjectOfType<MultiplierPositioner>();
                auto* chest = world().FindObjectOfType<ChestSlab>();
                // Without the chest or its mover there is nothing to bring onto the path.
                if (positioner && chest) {
                    engine::Transform& moved = positioner->transform();
                    // Moves by the difference in x: a slab hit at 120 with the chest at 100 shifts
                    // the mover by 20.
                    moved.Translate({slab.point.x - chest->transform().position().x, 0, 0});
                    chestShifted = true;
                }
            }
        }
        previous = point;
    }
    // A follower added after the spawner's activation is found here.
    if (!dFollower) dFollower = GetComponent<DiamondFollower>();
    if (DiamondFollower* follower = dFollower.lookup()) follower->Follow(diamondPositions);
}
