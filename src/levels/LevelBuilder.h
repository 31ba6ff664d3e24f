#pragma once
// Builds the level of the current scene load before its first frame: an onboarding, regular or
// bonus level chosen from the shared level number, its chunks laid end to end between the start
// and the end piece, and the level-spawned event raised once it stands.
#include <cstdint>
#include <vector>

#include "core/BoolValue.h"
#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
struct Template;  // engine/World.h
}

// The chunks of one onboarding level, placed in array order.
struct OnboardingLevels {
    std::vector<const engine::Template*> onboardingChunks;
};

class LevelBuilder : public engine::Component {
public:
    DataSystem::IntValue* playerLevel = nullptr;
    int minChunkUnlockIndex = 0;
    int minNumberOfChunks = 3;
    int maxNumberOfChunks = 8;
    const engine::Template* StartGO = nullptr;
    const engine::Template* End = nullptr;
    std::vector<const engine::Template*> levelChunks;
    int numberOfChunks = 0;
    DataSystem::IntValue* levelSeed = nullptr;
    std::vector<int> chunkIndexes;
    std::vector<OnboardingLevels> onboardingLevels;
    std::vector<const engine::Template*> testChunks;
    std::vector<const engine::Template*> Bonuschunks;
    DataSystem::IntValue* lastBonusLoaded = nullptr;
    DataSystem::BoolValue* bonusLoaded = nullptr;

    void Start() override;
    void OnDisable() override;

    void BuildLevel();
    void BuildLevelOnboarding();
    void BonusLevel();
    // Tool operation for checking a hand-made layout: start piece, `testChunks`, end piece.
    void Build_TEST();
    void BonusSuccessValueIncrease();
    int GetNumberOfChunksForSeed();
    void RandomizeIndexes(int maxChunkIndex, int numberOfChunks);

private:
    // The seed of the regular layout's draws: the level seed, with the level number mixed in
    // once neither the count's bound nor the pool moves with it.
    int32_t LayoutSeed() const;
    // The upper bound as set, kept before the count's draw overwrites the field.
    int boundSetting_ = -1;
    // Lays the pieces end to end from the builder's own position: start, `chunks`, end.
    void Place(const std::vector<const engine::Template*>& chunks);
    // Creates a copy at `point` and moves `point` to its connection marker.
    engine::GameObject* PlaceOne(const engine::Template* piece, engine::Vector3& point, bool followed);

    // The success event the bonus listener was added to; the asset outlives the scene's holder.
    DataSystem::GameEvent* bonusSuccessEvent_ = nullptr;
};
