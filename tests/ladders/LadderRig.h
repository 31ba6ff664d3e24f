/*
 * Builds the worlds that the ladder tests run in. Services goes in first: it wires the global
 * events to plain counters and turns off collisions between the character's pickup layer and the
 * layers of carried and removed parts. Character then assembles the climbing components around
 * shared state and value assets, so that what the manager, crawler and rotator write is visible to
 * each other and to the test. Parts reach the stack either through the pickup trigger or directly
 * through Carry, which also runs the world until their flights are over.
 */
#pragma once
// Small worlds for the ladder stories: the scene services, ladder parts lying in the level, and a
// character carrying a stack on a ladder holder, with its manager, crawler and climb states.
#include <vector>

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "core/IntValue.h"
#include "core/Vector3Value.h"
#include "engine/Collider.h"
#include "engine/Haptics.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "engine/World.h"
#include "feedback/CallHaptic.h"
#include "feedback/OnTriggerActions.h"
#include "ladders/LadderCrawler.h"
#include "ladders/LadderHitSensor.h"
#include "ladders/LadderManager.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LadderRotatorWorker.h"
#include "ladders/LadderStackWorker.h"
#include "ladders/LadderTypeWorker.h"
#include "motion/TransformPositioner.h"
#include "services/ServiceTicker.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"

namespace rig {

using namespace engine;

constexpr int kPlayerLayer = 8;   // the character's pickup trigger
constexpr int kPickupLayer = 9;   // parts lying in the level
constexpr int kStackLayer = 10;   // carried parts
constexpr int kRemovedLayer = 11; // parts that left the stack
// Height of a part's connection point above its own origin, and so the step from one carried part
// to the next: the fifth part sits 4 * 0.3 = 1.2 above the anchor.
constexpr float kPartSpacing = 0.3f;

// The listeners capture this, so a Services object must stay where it was built and live as long
// as its events can be raised. Tests keep it beside the world, declared after it.
struct Services {
    // The recorder is installed in the initialiser list, before the CallHaptic component is added
    // in the body, so haptics played from then on can be counted.
    explicit Services(World& world) : felt(Haptics::Install<HapticsRecorder>()) {
        GameObject& scene = world.CreateObject("Services");
        World::BuildScope scope(world);
        events = &scene.AddComponent<GlobalEventHolder>();
        events->OnGameFailed = &world.assets().Get(GameAssets::kOnGameFailed);
        events->OnGameSuccess = &world.assets().Get(GameAssets::kOnGameSuccess);
        scene.AddComponent<ServiceTicker>();
        scene.AddComponent<CallHaptic>();
        // Without these two lines the pickup trigger would touch the character's own carried
        // parts, and parts just knocked off could be offered to the stack again.
        Physics::IgnoreLayerCollision(kPlayerLayer, kStackLayer);
        Physics::IgnoreLayerCollision(kPlayerLayer, kRemovedLayer);
        // Each counter goes up once per raised event, so a test can tell one failure from two.
        // They are never set back here; a test that wants a fresh count clears the field itself.
        events->OnPlayerSlowdownReuqested.Add([this] { ++slowdowns; });
        events->OnLadderPickedUp.Add([this] { ++pickedUp; });
        events->StopCamFollow.Add([this] { ++cameraStops; });
        events->OnGameFailed->OnRaiseEmpty.Add([this] { ++failures; });
    }
    int Count(HapticTypes preset) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& p : felt.played) n += p.preset == preset;
        return n;
    }
    HapticsRecorder& felt;
    GlobalEventHolder* events = nullptr;
    int slowdowns = 0;
    int pickedUp = 0;
    int cameraStops = 0;
    int failures = 0;
};

// A ladder part lying in the level: body, solid box, connection point on top, pickup visual, the
// ladder-piece mesh and an obstacle sensor child.
inline LadderPartPickup& Part(World& world, Vector3 at, LadderTypes type = LadderTypes::Blue,
                              Transform* parent = nullptr) {
    GameObject& go = world.CreateObject("LadderPart", parent);
    go.layer = kPickupLayer;
    go.transform().position(at);
    World::BuildScope scope(world);
    go.AddComponent<BoxCollider>().size({1.0f, 0.2f, 0.5f});
    go.AddComponent<Rigidbody>();
    go.AddComponent<MeshRenderer>();
    // The type is set on the worker that shares the object with the pickup. Carry passes the
    // stack's current type here so that the colours match.
    go.AddComponent<LadderTypeWorker>().myType = type;
    GameObject& cp = world.CreateObject("ConnectionPoint", &go.transform());
    cp.transform().localPosition({0, kPartSpacing, 0});
    GameObject& visual = world.CreateObject("PickupParent", &go.transform());
    visual.AddComponent<MeshRenderer>();
    GameObject& sensor = world.CreateObject("HitSensor", &go.transform());
    sensor.layer = kStackLayer;
    auto& sensorBox = sensor.AddComponent<BoxCollider>();
    sensorBox.size({0.8f, 0.1f, 0.4f});
    sensorBox.isTrigger(true);
    sensorBox.enabled(false);  // as in the game: the stack tests its box, the physics never sees it
    sensor.AddComponent<LadderHitSensor>();
    // Added after the body, colliders, type worker and children, so those are all there when the
    // pickup is created. Its connection point and masks are then set inside the same scope.
    auto& part = go.AddComponent<LadderPartPickup>();
    part.connectionPoint = &cp.transform();
    // These two are bit masks, not layer numbers: layer 10 becomes 1024 and layer 11 becomes 2048.
    // Assigning the plain constant would select other layers.
    part.onStackLayer = 1u << kStackLayer;
    part.OnRemovedLayer = 1u << kRemovedLayer;
    return part;
}

inline GameObject& Ground(World& world) {
    GameObject& g = world.CreateObject("Track");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, level with a character
    // created at the origin.
    g.transform().position({0, -0.5f, 0});
    g.AddComponent<BoxCollider>().size({200, 1, 20});
    return g;
}

inline Collider* ColliderOf(LadderPartPickup& part) { return part.GetComponent<BoxCollider>(); }

// The character: a kinematic body with a pickup trigger forwarding to the stack, the ladder
// holder (rotation worker) at its back carrying the stack anchor, and the climbing components.
struct Character {
    // Assets are fetched first, then the objects are created, then the components are added inside
    // the scope and pointed at each other. The character must not outlive the world, which owns
    // everything these pointers refer to.
    explicit Character(World& world, Vector3 at = {0, 0, 0}) {
        Running = &world.assets().Get(GameAssets::kRunningState);
        Crawling = &world.assets().Get(GameAssets::kCrawlingState);
        LadderRotating = &world.assets().Get(GameAssets::kLadderRotatingState);
        EndGame = &world.assets().Get(GameAssets::kEndGameState);
        validHitPoint = &world.assets().Get(GameAssets::kValidHitPoint);
        crawlingFlag = &world.assets().Get(GameAssets::kCrawling);
        endGameReached = &world.assets().Get(GameAssets::kEndGameReached);
        bonusLevelLoaded = &world.assets().Get(GameAssets::kBonusLoaded);
        lastColor = &world.assets().Get(GameAssets::kLastColor);
        for (int i = 0; i < 4; ++i) {
            // Looked up by number, "ladder0" to "ladder3". The index has to match the LadderTypes
            // value, because the manager's table below pairs type i with material i.
            materials.push_back(&world.assets().Get<Material>("ladder" + std::to_string(i)));
        }

        go = &world.CreateObject("Character");
        go->transform().position(at);
        holder = &world.CreateObject("LadderHolder", &go->transform());
        holder->transform().localPosition({0, 0.2f, 0});
        anchor = &world.CreateObject("StackAnchor", &holder->transform());
        anchor->layer = kStackLayer;  // the stack's sensor sits here, on the carried parts' layer
        GameObject& pickup = world.CreateObject("PickupTrigger", &go->transform());
        pickup.layer = kPlayerLayer;

        World::BuildScope scope(world);
        body = &go->AddComponent<Rigidbody>();
        body->isKinematic(true);
        auto& trigger = pickup.AddComponent<BoxCollider>();
        trigger.size({1.2f, 2.0f, 1.2f});
        // With a height of 2 and its centre at 1, the trigger spans from the character's feet to 2
        // above them.
        trigger.center({0, 1, 0});
        trigger.isTrigger(true);
        auto& reporter = pickup.AddComponent<TriggerReporter>();

        auto& anchorBody = anchor->AddComponent<Rigidbody>();
        // Kinematic, so gravity does not pull the anchor away from the holder it hangs under.
        anchorBody.isKinematic(true);
        go->AddComponent<TransformPositioner>();
        stack = &go->AddComponent<LadderStackWorker>();
        stack->stackHead = &anchorBody;
        // The stack pointer is copied into the listener, so the listener does not depend on the
        // address of this Character.
        reporter.OnEnterReported.AddListener([s = stack](Collider* c) { s->AcceptStacker(c); });

        driver = &go->AddComponent<StateDriver>();
        parenting = &go->AddComponent<LadderParenting>();
        parenting->stackHeadDeparentingObject = &holder->transform();
        rotator = &holder->AddComponent<LadderRotatorWorker>();
        // Mind the names: the rotator's crawling takes the LadderRotating state, the crawler's
        // crawling takes the Crawling state, and the crawler's Crawling is a bool value, not a
        // state.
        rotator->crawling = LadderRotating;
        rotator->validHitPoint = validHitPoint;
        crawler = &go->AddComponent<LadderCrawler>();
        crawler->crawling = Crawling;
        crawler->stackHolder = &holder->transform();
        crawler->Crawling = crawlingFlag;
        // The same asset the rotator was given. A test writes the wall's edge there once and both
        // components work from that point.
        crawler->validHitPoint = validHitPoint;
        crawler->crawlSpeed = 10;
        crawler->shortClimbCriteria = 0.1f;
        manager = &go->AddComponent<LadderManager>();
        manager->laderParenting = parenting;
        manager->crawler = crawler;
        manager->stackWOrker = stack;
        manager->rotationWorker = rotator;
        for (int i = 0; i < 4; ++i) manager->allLaderTypes.push_back({static_cast<LadderTypes>(i), materials[i]});
        manager->Running = Running;
        manager->Crawling = Crawling;
        manager->LadderRotating = LadderRotating;
        manager->EndGame = EndGame;
        manager->endGameReached = endGameReached;
        manager->bonusLevelLoaded = bonusLevelLoaded;
        manager->lastColor = lastColor;
    }

    // Parts of the stack's colour offered straight to the stack, then time for their flights.
    std::vector<LadderPartPickup*> Carry(World& world, int count) {
        std::vector<LadderPartPickup*> parts;
        for (int i = 0; i < count; ++i) {
            // Laid 5 up and at least 3 ahead, clear of the pickup trigger, which ends 2 up and 0.6
            // ahead. The direct call below is therefore what hands them over.
            parts.push_back(&Part(world, go->transform().position() + Vector3(0, 5, 3 + i), stack->currentType));
            stack->AcceptStacker(ColliderOf(*parts.back()));
        }
        // Runs even for a count of zero, so a character without parts has also had a second for
        // its components to start.
        world.StepSeconds(1.0);
        return parts;
    }

    Vector3 AnchorPosition() const { return anchor->transform().position(); }

    // None of these pointers has a default value; the constructor has to set each one before it is
    // read. They do not own what they point to.
    State_Scriptable* Running;
    State_Scriptable* Crawling;
    State_Scriptable* LadderRotating;
    State_Scriptable* EndGame;
    DataSystem::Vector3Value* validHitPoint;
    DataSystem::BoolValue* crawlingFlag;
    DataSystem::BoolValue* endGameReached;
    DataSystem::BoolValue* bonusLevelLoaded;
    DataSystem::IntValue* lastColor;
    std::vector<Material*> materials;
    GameObject* go;
    GameObject* holder;
    GameObject* anchor;
    Rigidbody* body;
    LadderStackWorker* stack;
    StateDriver* driver;
    LadderParenting* parenting;
    LadderRotatorWorker* rotator;
    LadderCrawler* crawler;
    LadderManager* manager;
};

}  // namespace rig
