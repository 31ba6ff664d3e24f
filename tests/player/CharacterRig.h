/*
 * Builds a world in which character tests can place ground and walls, start the run and read what
 * happened. The box helpers put colliders on two layers, and the rig hands the matching masks to
 * the ground check and the climb probe, so each looks for its own kind of surface. The rig sets up
 * the services first and then the character, whose parts are joined by pointers to one another and
 * to shared values from the world's assets. The constructor steps no frame: a test adds its
 * blocks, calls Run and steps the world itself.
 */
#pragma once
// Small worlds for the character stories: the scene services, a flat track with ground boxes,
// and the character with its drive, arbiter, steering, animation, state driver, ground rig and
// climb probe, as the game puts them together.
#include <string>

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "core/Vector3Value.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Haptics.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "feedback/CallHaptic.h"
#include "feedback/Sounder.h"
#include "content/CharacterAnimation.h"
#include "ladders/LadderStackWorker.h"
#include "motion/TransformPositioner.h"
#include "player/AnimationHandler.h"
#include "player/ClimbableSurface.h"
#include "player/ClimbingCheckerRaycast.h"
#include "player/GroundCheck.h"
#include "player/MoveForward.h"
#include "player/VellManualTranslate.h"
#include "services/ServiceTicker.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"

namespace character {

using namespace engine;

constexpr int kGroundLayer = 12;
constexpr int kClimbLayer = 13;
// A mask has one bit for each layer: 1 << 12 is 4096 and 1 << 13 is 8192. The layer number goes on
// an object, the mask into a query, and the two must not be swapped.
constexpr int kGroundMask = 1 << kGroundLayer;
constexpr int kClimbMask = 1 << kClimbLayer;

// A solid box whose top face is at `top`, spanning x in [x0, x1] and z in [z0, z1].
inline GameObject& Block(World& world, std::string name, float x0, float x1, float top, float bottom = -1,
                         float z0 = -2.8f, float z1 = 2.8f, int layer = kGroundLayer) {
    GameObject& go = world.CreateObject(std::move(name));
    go.layer = layer;
    // The box is placed by its centre and sized by its extents. With top 0 and bottom -1 the
    // centre lies at y -0.5 and the height is 1, so the upper face is exactly at 0. Each upper
    // bound must exceed its lower one, or the size turns negative.
    go.transform().position({(x0 + x1) / 2, (top + bottom) / 2, (z0 + z1) / 2});
    go.AddComponent<BoxCollider>().size({x1 - x0, top - bottom, z1 - z0});
    return go;
}

// A wall on the climbable layer with its marker.
inline ClimbableSurface& Wall(World& world, std::string name, float x0, float x1, float top, float bottom = 0) {
    // A wall starts at height 0 by default, the level of a track whose top is 0, and spans the
    // same width in z as a ground block.
    GameObject& go = Block(world, std::move(name), x0, x1, top, bottom, -2.8f, 2.8f, kClimbLayer);
    return go.AddComponent<ClimbableSurface>();
}

struct Rig {
    // The world has to stay the first member: the asset references below are initialised from it,
    // and members are built in the order they are declared.
    World world;
    HapticsRecorder& felt = Haptics::Install<HapticsRecorder>();
    GlobalEventHolder* events = nullptr;
    ServiceTicker* ticker = nullptr;
    CallHaptic* haptic = nullptr;
    State_Scriptable& running = world.assets().Get(GameAssets::kRunningState);
    DataSystem::BoolValue& endGameReached = world.assets().Get(GameAssets::kEndGameReached);
    DataSystem::BoolValue& crawling = world.assets().Get(GameAssets::kCrawling);
    DataSystem::Vector3Value& validHitPoint = world.assets().Get(GameAssets::kValidHitPoint);

    GameObject* player = nullptr;
    MoveForward* drive = nullptr;
    TransformPositioner* arbiter = nullptr;
    VellManualTranslate* steer = nullptr;
    AnimationHandler* animation = nullptr;
    Animator* animator = nullptr;
    LadderStackWorker* stack = nullptr;
    StateDriver* driver = nullptr;
    GroundCheck* ground = nullptr;
    Sounder* rigSounder = nullptr;
    ClimbingCheckerRaycast* climb = nullptr;
    // Raised by a listener that captures this rig's address, so a rig should stay where it was
    // built; a copy's counter would not move.
    int stepSounds = 0;

    // The character stands at `at` (its feet) with the drive's settings of the starting scale.
    explicit Rig(Vector3 at = {0, 0, 0}) {
        GameObject& services = world.CreateObject("Services");
        {
            // This scope closes before the player is created, so the services are complete by the
            // time the character is put together.
            World::BuildScope scope(world);
            events = &services.AddComponent<GlobalEventHolder>();
            ticker = &services.AddComponent<ServiceTicker>();
            haptic = &services.AddComponent<CallHaptic>();
        }
        haptic->hapticFrequency = 0;  // every request plays, so the tests can count them
        endGameReached.Value = false;
        crawling.Value = false;

        player = &world.CreateObject("Player");
        player->transform().position(at);
        // This scope stays open to the end of the constructor, so it covers the model, the ground
        // rig and the climb probe together with the settings and pointers given to them.
        World::BuildScope scope(world);
        arbiter = &player->AddComponent<TransformPositioner>();
        steer = &player->AddComponent<VellManualTranslate>();
        GameObject& model = world.CreateObject("Model", &player->transform());
        animator = &model.AddComponent<Animator>();
        animator->runtimeAnimatorController = &game::CharacterAnimation::Controller(world.assets());
        animation = &player->AddComponent<AnimationHandler>();
        animation->animator = animator;
        stack = &player->AddComponent<LadderStackWorker>();
        driver = &player->AddComponent<StateDriver>();
        drive = &player->AddComponent<MoveForward>();
        // The drive, the ground check and the climb probe all get this same state object, the one
        // that Run makes active.
        drive->running = &running;
        drive->EndGameReached = &endGameReached;
        drive->forwardSpeed = 8;
        drive->startLowSpeed = 2;
        drive->speedUpDuration = 1;
        drive->smoothSpeedDownDuration = 1;
        drive->speedDownValueWrongLadder = 2;
        drive->rotateDumpening = 5;

        GameObject& rig = world.CreateObject("GroundRig", &player->transform());
        // With the feet at the origin the ground rig is at (1, 1, 0), one unit along x and one up.
        // The clamp sensors then stand at z 0.5 on the left and -0.5 on the right.
        rig.transform().localPosition({1, 1, 0});
        GameObject& left = world.CreateObject("LeftClamp", &rig.transform());
        left.transform().localPosition({0, 0, 0.5f});
        GameObject& right = world.CreateObject("RightClamp", &rig.transform());
        right.transform().localPosition({0, 0, -0.5f});
        rigSounder = &rig.AddComponent<Sounder>();
        rigSounder->MySounds = {{"OnDefault", 0}};
        // The rig creates no mixer, so steps are counted from the sounder's own event and not from
        // played audio.
        rigSounder->OnSoundPlayed.AddListener([this] { ++stepSounds; });
        ground = &rig.AddComponent<GroundCheck>();
        ground->Running = &running;
        ground->transformToModify = &player->transform();
        ground->leftClampSensor = &left.transform();
        ground->rightClampSensor = &right.transform();
        // Takes the mask, not the layer number, whatever the field's name suggests.
        ground->groundLayer = kGroundMask;
        ground->height = 0;
        ground->groundClampCheckHeight = 1;
        ground->vellTranslate = steer;
        ground->crawling = &crawling;
        ground->fallDuration = 0.4f;
        ground->jumpDistance = 1;
        // These limits match the default z span of a block, so the character can be steered as far
        // as the edges of the ground.
        ground->HARDCLAMPLEFTRIGHT_ = {-2.8f, 2.8f};

        GameObject& probe = world.CreateObject("ClimbProbe", &player->transform());
        climb = &probe.AddComponent<ClimbingCheckerRaycast>();
        climb->running = &running;
        climb->cSurfaceLayer = kClimbMask;
        climb->validHitPoint = &validHitPoint;
        climb->crawling = &crawling;
        climb->reconStartHeight = 10;
        climb->triggerDistance = 2;
    }

    // The start element's response: the run state becomes active.
    void Run() { driver->SetActiveState({&running}); }
    Vector3 position() const { return player->transform().position(); }
    // Counts over the recorder's whole list, adding 1 for each match. A test that cares about one
    // moment compares the count before and after it.
    int Felt(HapticTypes preset) const {
        int n = 0;
        for (const auto& p : felt.played) n += p.preset == preset;
        return n;
    }
};

}  // namespace character
