#pragma once
// The column of ladder parts the character carries: which parts join, their order (bottom first),
// recolouring, losing parts to obstacles, enemies, wrong colours and lose-one zones, and taking
// the ladder apart and rebuilding it around a climb.
#include <vector>

#include "core/LadderTypes.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "feedback/IPopupOrigin.h"
#include "ladders/IStackable.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine
class LadderStackSensor;
class Sounder;

class LadderStackWorker : public engine::Component, public IPopupOrigin {
public:
    // Settings.
    engine::Ref<engine::Rigidbody> stackHead;  // the anchor at the character's back
    // State. The top part; may still name a removed part while the stack is empty.
    engine::Ref<IStackable> currentStackHead;
    std::vector<engine::Ref<IStackable>> ladderStacked;  // bottom first
    static constexpr std::size_t kReservedParts = 256;
    LadderTypes currentType = LadderTypes::Blue;
    engine::Ref<Sounder> sndr;
    // Settings: x is added to the world z, y to the height.
    engine::Vector2 popupCoordinates{0, 0};

    // Offers a contact: a free part of the stack's colour joins, another colour costs the top
    // part, a lose-one zone takes the top part.
    void AcceptStacker(engine::Collider* other);
    IStackable* GetLastLadder() const;
    void UpdateCurrentStackType(const LadderTypeDefinition& typeDefinition);
    // Every part falls.
    void GameOverHandler();
    void AllLadderClimbed();
    void DeParent();
    // Every part becomes a child of the anchor; the percentage has no effect.
    void StiffenTheLadder(float percentage);
    void RefreshStack();
    void RemoveClimbedLadder();
    void ReAssignRemainingLadder();
    // The hit part and every part above it fall.
    void OnObstaclehit(IStackable* stackable);
    void OnEnemyHitHandler();

    // IPopupOrigin.
    engine::Vector3 PopupOriginPosition() const override;
    engine::Vector2 PopupCoordinates() const override { return popupCoordinates; }

    void OnEnable() override;
    void Start() override;

private:
    engine::Routine SubscribeLater();
    void LoseTopPart();
    void EnsureSensor();

    engine::Ref<LadderStackSensor> sensor_;
};
