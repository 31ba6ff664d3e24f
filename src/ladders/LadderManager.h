#pragma once
// The conductor of the ladders on the character: colours and thins the level's pickups, applies
// gate changes, starts a climb at a wall and lets the character walk on after it.
#include <string>
#include <vector>

#include "core/LadderTypes.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ladders/LadderTypeWorker.h"

namespace engine {
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine
namespace DataSystem {
class BoolValue;
class IntValue;
}  // namespace DataSystem
class ClimbableSurface;
class IStackable;
class GroundCheck;
class LadderCrawler;
class LadderParenting;
class LadderRotatorWorker;
class LadderStackWorker;
class State_Scriptable;
class StateDriver;

class LadderManager : public engine::Component {
public:
    // Settings.
    engine::Ref<LadderParenting> laderParenting;
    engine::Ref<LadderCrawler> crawler;
    engine::Ref<LadderStackWorker> stackWOrker;
    engine::Ref<LadderRotatorWorker> rotationWorker;
    // State.
    engine::Ref<ClimbableSurface> requestedClimbable;  // the wall of the current or last climb
    // Settings: one per type, in the order Blue, Orange, Green, Yellow.
    std::vector<LadderTypeDefinition> allLaderTypes;
    engine::Ref<engine::SkinnedMeshRenderer> playerMesh;
    // State.
    LadderTypes playerStartType = LadderTypes::Blue;
    // Settings.
    engine::Ref<GroundCheck> groundCheck;
    float typeChangeBlocker = 2;
    // State.
    double typeChangeCounter = 0;  // game time until which gate changes are ignored
    std::string currentChunkName;
    // Settings.
    State_Scriptable* Running = nullptr;
    State_Scriptable* Crawling = nullptr;
    State_Scriptable* LadderRotating = nullptr;
    State_Scriptable* EndGame = nullptr;
    // State.
    engine::Ref<StateDriver> stDriver;
    // Settings.
    DataSystem::BoolValue* endGameReached = nullptr;
    DataSystem::BoolValue* bonusLevelLoaded = nullptr;
    DataSystem::IntValue* lastColor = nullptr;  // index of the colour every level starts with

    // Once the level's chunks exist: the level's colour, and one lane per run of pickups.
    void SetPickupType();
    LadderTypeDefinition GetLadderType(LadderTypes type) const;
    LadderTypeDefinition GetAssignedType() const { return GetLadderType(playerStartType); }
    void OnLadderTypeChanged(LadderTypes newDefinition);
    void AcceptValidClimbable(ClimbableSurface* climbable);
    void ReadyToCrawl();
    void ReadyTOWalk();
    void ContinueWalk();
    void OnResumeGroundCheck();
    void Deparent();
    void RemoveClimbed();
    void ReassignLadder();
    void Reparent();
    void ONBonusSuccess();
    void OnRotationFinishedHandler();
    // Scheduled by name 0.02 s after activation.
    void Initialize();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int DrawLane();
    bool subscribed_ = false;
    bool bonusSubscribed_ = false;
};

// The character's ladder mount: puts the ladder holder back after a climb.
class LadderParenting : public engine::Component {
public:
    engine::Ref<engine::Transform> stackHeadDeparentingObject;  // the crawler's stackHolder
    engine::Quaternion initialRotation{1, 0, 0, 0};
    engine::Vector3 initialPosition{0};

    void ReParent();
    void Deparent();

    void OnEnable() override;
};
