#include "game/CharacterTemplate.h"

#include <algorithm>
#include <vector>

#include "core/BoolValue.h"
#include "core/GameEventListeners.h"
#include "core/GlobalEventHolder.h"
#include "core/IntValue.h"
#include "core/Vector3Value.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "feedback/OnTriggerActions.h"
#include "feedback/Sounder.h"
#include "content/CharacterAnimation.h"
#include "game/CharacterEndGame.h"
#include "game/CharacterFigure.h"
#include "props/CollisionLayers.h"
#include "props/PropTemplates.h"
#include "sound/SoundBank.h"
#include "game/SteeringPause.h"
#include "ladders/LadderCrawler.h"
#include "ladders/LadderManager.h"
#include "ladders/LadderRotatorWorker.h"
#include "ladders/LadderStackCameraFOV.h"
#include "ladders/LadderStackWorker.h"
#include "ladders/LadderTypeGateHandler.h"
#include "ladders/LadderTypeWorker.h"
#include "motion/TransformPositioner.h"
#include "player/AnimationHandler.h"
#include "player/ClimbingCheckerRaycast.h"
#include "player/GroundCheck.h"
#include "player/MoveForward.h"
#include "player/PhysicsWindow.h"
#include "player/ThePlayer.h"
#include "player/VellManualTranslate.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"

namespace game {

using engine::GameObject;
using engine::Vector3;

namespace {

GameObject& Child(GameObject& parent, const char* name, const Vector3& at, int layer) {
    GameObject& go = parent.world().CreateObject(name, &parent.transform());
    go.transform().localPosition(at);
    go.layer = layer;
    return go;
}


// A tall stack stands between the camera and the lane ahead: its parts above the character's
// head thin out to a see-through ladder so that what comes next stays in sight. Look only.
class StackSeeThrough : public engine::Component {
public:
    engine::Ref<LadderStackWorker> stack;
    DataSystem::BoolValue* crawling = nullptr;  // a ladder being climbed stays as it is
    float solidHeight = 2.6f;  // above the feet: parts up to here stay solid
    float fadeHeight = 1.5f;   // over this much more they thin out to `thinnest`
    float thinnest = 0.3f;

    void Awake() override {
        // Room for a tall stack's worth of thinned parts, so a stack taller than any before it in
        // the level takes nothing from the heap mid-run.
        faded_.reserve(128);
    }

    void LateUpdate() override {
        for (auto& r : faded_)
            if (r) r->fade = 1;
        faded_.clear();
        if (!stack || (crawling && crawling->Value)) return;
        const Vector3 feet = transform().position();
        for (const engine::Ref<IStackable>& ref : stack->ladderStacked) {
            IStackable* part = ref.lookup();
            ITransformable* t = part ? part->GetTransformable() : nullptr;
            if (!t) continue;
            engine::Transform& at = t->GetMyTransform();
            const Vector3 p = at.position();
            // Only the column on the back: a ladder laid on a wall ahead stays as it is.
            const float dx = p.x - feet.x, dz = p.z - feet.z;
            if (dx * dx + dz * dz > 1.5f * 1.5f) continue;
            const float k = engine::math::InverseLerp(solidHeight, solidHeight + fadeHeight, p.y - feet.y);
            if (k <= 0) continue;
            if (auto* rung = at.gameObject().GetComponent<engine::MeshRenderer>()) {
                rung->fade = 1 - (1 - thinnest) * k;
                faded_.emplace_back(rung);
            }
        }
    }

private:
    std::vector<engine::Ref<engine::MeshRenderer>> faded_;
};

// The parts bought on the start screen: laid on the stack once the level has its colour, and
// given back after every knock: when an obstacle or an enemy takes parts off on the run, as many
// as were lost come back once the hits are over, up to the bought number each time. A beam low
// over a lane takes a tall stack down to its first parts whatever it carried, so parts bought for
// the start alone would be gone by the first wall after it; given back, they reach the walls
// where runs are lost.
class StartingParts : public engine::Component {
public:
    DataSystem::IntValue* startingParts = nullptr;
    engine::Ref<LadderStackWorker> stack;
    engine::Ref<LadderManager> manager;
    engine::Ref<StateDriver> driver;
    State_Scriptable* running = nullptr;

    void Lay() {
        if (laid_ || !startingParts || !stack || !manager) return;
        laid_ = true;
        LayUpTo(startingParts->Value);
    }

    // A purchase on the start screen shows on the character at once: the parts it adds fly on.
    void OnEnable() override {
        if (startingParts) startingParts->MyValueChanged.Add(this, &StartingParts::Bought);
    }
    void OnDisable() override {
        if (startingParts) startingParts->MyValueChanged.Remove(this, &StartingParts::Bought);
    }
    void Start() override {
        if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
            geh->OnLadderHitObstacle.Add(this, &StartingParts::ObstacleHit);
            geh->OnEnemyHit.Add(this, &StartingParts::Hit);
            subscribed_ = true;
        }
    }
    void OnDestroy() override {
        if (!subscribed_) return;
        if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
            geh->OnLadderHitObstacle.Remove(this, &StartingParts::ObstacleHit);
            geh->OnEnemyHit.Remove(this, &StartingParts::Hit);
        }
    }

    void Update() override {
        const int size = stack ? static_cast<int>(stack->ladderStacked.size()) : 0;
        const bool runningOnly = driver && driver->activeStates.size() == 1 && driver->activeStates[0] == running;
        if (pending_ && !runningOnly) {
            // A climb (or the end) came first: what leaves the stack now is climbed, not knocked off.
            pending_ = false;
            lost_ = 0;
        }
        if (pending_) lost_ += std::max(0, seen_ - size);
        seen_ = size;
        if (pending_ && world().time() - hitAt_ >= kQuiet) {
            pending_ = false;
            const int back = std::min(lost_, given_);
            lost_ = 0;
            Give(back);
        }
    }

private:
    void Bought(int32_t parts) {
        if (laid_) LayUpTo(parts);
    }
    void ObstacleHit(IStackable*) { Hit(); }
    void Hit() {
        if (!laid_ || given_ <= 0) return;
        pending_ = true;
        hitAt_ = world().time();
    }
    void LayUpTo(int parts) {
        const int count = std::clamp(parts, 0, kMostParts);
        if (given_ < count) Give(count - given_);
        given_ = std::max(given_, count);
    }
    void Give(int parts) {
        const engine::Template* part = world().FindTemplate(PropTemplateName(PropType::Pickup));
        if (!part || !stack || !manager) return;
        for (int i = 0; i < parts; ++i) {
            // Above and beside the character, out of its pickup trigger: they fly onto the stack.
            GameObject& go = world().Instantiate(*part, transform().position() + Vector3(0, 3, 2));
            if (auto* type = go.GetComponent<LadderTypeWorker>()) type->SetNewDefinition(manager->GetAssignedType());
            stack->AcceptStacker(go.GetComponent<engine::BoxCollider>());
        }
    }

    // A damaged save must not fill the scene with parts.
    static constexpr int kMostParts = 100;
    // Seconds without a new hit before the spares come: under a beam they would be knocked off again.
    static constexpr double kQuiet = 0.3;
    bool laid_ = false;
    bool subscribed_ = false;
    int given_ = 0;  // the bought parts: laid at the start, and the most a knock gets back
    bool pending_ = false;
    double hitAt_ = 0;
    int lost_ = 0;     // parts knocked off since the first hit of the current run of hits
    int seen_ = 0;     // the stack's size at the last frame
};

void BuildCharacter(GameObject& root, const Tuning& tuning) {
    engine::World& w = root.world();
    auto& assets = w.assets();
    root.name = "Player";
    root.tag = kCharacterTag;
    root.layer = CollisionLayers::Character;

    State_Scriptable* running = &assets.Get(GameAssets::kRunningState);
    State_Scriptable* crawling = &assets.Get(GameAssets::kCrawlingState);
    State_Scriptable* rotating = &assets.Get(GameAssets::kLadderRotatingState);
    State_Scriptable* endGame = &assets.Get(GameAssets::kEndGameState);
    auto* crawlingFlag = &assets.Get(GameAssets::kCrawling);
    auto* endGameReached = &assets.Get(GameAssets::kEndGameReached);
    auto* validHitPoint = &assets.Get(GameAssets::kValidHitPoint);
    crawlingFlag->Value = false;

    GameObject& model = Child(root, CharacterChildren::Model, Vector3(0), CollisionLayers::Character);
    auto& animator = model.AddComponent<engine::Animator>();
    animator.runtimeAnimatorController = &CharacterAnimation::Controller(w.assets());
    // The figure poses its bones after the animator has taken the frame's transitions.
    auto& figure = model.AddComponent<CharacterFigure>();
    figure.animator = &animator;
    figure.body = &root.transform();
    figure.groundLayers = CollisionLayers::Mask({CollisionLayers::Ground, CollisionLayers::Climbable});
    figure.Build();

    GameObject& gateSensor = Child(root, CharacterChildren::GateSensor, {0, 0.9f, 0}, CollisionLayers::CharacterSensor);
    GameObject& probe = Child(root, CharacterChildren::ClimbProbe, {0, tuning.sensing.climbProbeHeight, 0},
                              CollisionLayers::CharacterSensor);
    // The ground check places its rig ahead of the character every step; its side probes sit
    // left (+z) and right of it.
    GameObject& groundRig = Child(root, CharacterChildren::GroundSensorRig, {1, 1, 0}, CollisionLayers::CharacterSensor);
    GameObject& leftClamp = Child(groundRig, "LeftClamp", {0, 0, tuning.sensing.sideSensorOffset},
                                  CollisionLayers::CharacterSensor);
    GameObject& rightClamp = Child(groundRig, "RightClamp", {0, 0, -tuning.sensing.sideSensorOffset},
                                   CollisionLayers::CharacterSensor);
    GameObject& holder = Child(root, CharacterChildren::LadderHolder, {tuning.ladder.stackAnchorBack, 0, 0},
                               CollisionLayers::CarriedPart);
    GameObject& anchor = Child(holder, CharacterChildren::StackAnchor, {0, tuning.ladder.stackAnchorHeight, 0},
                               CollisionLayers::CarriedPart);

    // ---- The character's own object.
    // The body: kinematic, moved only through the position arbiter. Its trigger takes pickups
    // and feels lose-one zones and the end game's volumes; the children's triggers move with it.
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.isKinematic(true);
    auto& reach = root.AddComponent<engine::BoxCollider>();
    reach.center({0, 0.9f, 0});
    reach.size({0.8f, 1.8f, 0.8f});
    reach.isTrigger(true);

    // Player: the position arbiter first (the forward drive and ground following ask it), the
    // animation handler and the sound it plays.
    root.AddComponent<TransformPositioner>();
    auto& sounder = root.AddComponent<Sounder>();
    sounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"EnemyHit", "GatePass", "OnClimb", "Pickup", "Drop"});
    root.AddComponent<AnimationHandler>().animator = &animator;
    auto& player = root.AddComponent<ThePlayer>();

    // Steering: a drag of `screenPerLane` of the screen's width crosses one lane, on any screen;
    // a drag to the right steers to the character's right (-z).
    auto& steer = root.AddComponent<VellManualTranslate>();
    steer.directionA = {0, 0, -1};
    steer.directionB = {0, 0, 0};
    steer.damping = tuning.steering.damping;
    auto& drag = root.AddComponent<engine::FingerDragReporter>();
    engine::Ref<VellManualTranslate> steerRef = &steer;
    const float lane = tuning.steering.laneWidth, share = tuning.steering.screenPerLane;
    drag.onDelta.AddListener([steerRef, lane, share](engine::Vector2 delta) {
        if (!steerRef) return;
        const float width = std::max(1.0f, static_cast<float>(engine::Screen::Current().width) / engine::ScreenScale());
        steerRef->multiplier = lane / (width * share);
        steerRef->TranslateAB(delta);
    });
    AddSteeringPause(root, steer, running, {rotating, crawling});  // no steering on the ladder: drags there are dropped

    auto& stack = root.AddComponent<LadderStackWorker>();
    stack.stackHead = &anchor.AddComponent<engine::Rigidbody>();
    stack.stackHead->isKinematic(true);
    // The "+N" popups rise beside the character, at its chest, to its left: never over it.
    stack.popupCoordinates = {1.4f, 1.0f};
    // Only parts are offered: zones take parts by their own timing.
    engine::Ref<LadderStackWorker> stackRef = &stack;
    root.AddComponent<TriggerReporter>().OnEnterReported.AddListener([stackRef](engine::Collider* other) {
        if (stackRef && other && other->gameObject().GetComponent<IStackable>()) stackRef->AcceptStacker(other);
    });
    auto& seeThrough = root.AddComponent<StackSeeThrough>();
    seeThrough.stack = &stack;
    seeThrough.crawling = crawlingFlag;
    // The level's props take part in the physics world only around the character.
    root.AddComponent<PhysicsWindow>();
    auto& pullBack = root.AddComponent<LadderStackCameraFOV>();
    pullBack.maxFov = tuning.ladder.cameraDistanceAtMax;
    pullBack.maxStackNumberToMaxFOV = static_cast<int>(tuning.ladder.cameraStackForMax);
    pullBack.camYOffset = {tuning.camera.screenY, tuning.ladder.cameraScreenYAtMax};
    pullBack.camDistanceChangeSpeed = tuning.ladder.cameraChangeSpeed;

    auto& drive = root.AddComponent<MoveForward>();
    drive.running = running;
    drive.EndGameReached = endGameReached;
    drive.forwardSpeed = tuning.run.forwardSpeed;
    drive.startLowSpeed = tuning.run.startLowSpeed;
    drive.speedUpDuration = tuning.run.speedUpDuration;
    drive.speedDownValueWrongLadder = tuning.run.speedDownValueWrongLadder;
    drive.smoothSpeedDownDuration = tuning.run.smoothSpeedDownDuration;
    drive.speedDownChangeSpeed = tuning.run.speedDownChangeSpeed;
    drive.rotateDumpening = tuning.run.rotateDumpening;
    drive.upSpeed = tuning.run.upSpeed;

    // Ladders: the state driver sits on the character, beside the ladder manager that switches it.
    auto& driver = root.AddComponent<StateDriver>();
    auto& parenting = root.AddComponent<LadderParenting>();
    parenting.stackHeadDeparentingObject = &holder.transform();
    auto& rotator = holder.AddComponent<LadderRotatorWorker>();
    rotator.crawling = rotating;
    rotator.validHitPoint = validHitPoint;
    rotator.duration = tuning.ladder.rotationDuration;
    auto& crawler = root.AddComponent<LadderCrawler>();
    crawler.crawling = crawling;
    crawler.stackHolder = &holder.transform();
    crawler.Crawling = crawlingFlag;
    crawler.validHitPoint = validHitPoint;
    crawler.crawlSpeed = tuning.ladder.crawlSpeed;
    crawler.shortClimbCriteria = tuning.ladder.shortClimbCriteria;
    crawler.partSpacing = tuning.ladder.partSpacing;
    crawler.failBackwardFOrce = tuning.ladder.failBackwardForce;

    // Sensing: the ground under the feet and the track's edges, and walls ahead.
    auto& rigSounder = groundRig.AddComponent<Sounder>();
    rigSounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"OnDefault"});
    auto& ground = groundRig.AddComponent<GroundCheck>();
    ground.Running = running;
    ground.transformToModify = &root.transform();
    ground.leftClampSensor = &leftClamp.transform();
    ground.rightClampSensor = &rightClamp.transform();
    // Wall tops and ledges are walked on too.
    ground.groundLayer = CollisionLayers::Mask({CollisionLayers::Ground, CollisionLayers::Climbable, CollisionLayers::SeeThroughFace});
    ground.height = 0;
    ground.groundClampCheckHeight = tuning.sensing.groundClampCheckHeight;
    ground.vellTranslate = &steer;
    ground.crawling = crawlingFlag;
    ground.fallDuration = tuning.sensing.fallDuration;
    ground.jumpDistance = tuning.sensing.jumpDistance;
    ground.HARDCLAMPLEFTRIGHT_ = {-tuning.steering.halfWidth, tuning.steering.halfWidth};
    auto& climb = probe.AddComponent<ClimbingCheckerRaycast>();
    climb.running = running;
    climb.crawlingState = crawling;
    // The probe sees the track as well: ground without a climbable marker under it is no gap, so
    // the wide search (far ahead, any height) only runs where the ground is missing.
    climb.cSurfaceLayer = CollisionLayers::Mask({CollisionLayers::Ground, CollisionLayers::Climbable, CollisionLayers::SeeThroughFace});
    climb.validHitPoint = validHitPoint;
    climb.crawling = crawlingFlag;
    climb.triggerDistance = tuning.sensing.triggerDistance;
    climb.reconStartHeight = tuning.sensing.reconStartHeight;
    climb.reconRayNumber = static_cast<int>(tuning.sensing.reconRayNumber);
    climb.raySpacer = tuning.sensing.raySpacer;

    // Gates and enemies.
    auto& sensorBox = gateSensor.AddComponent<engine::BoxCollider>();
    sensorBox.size({0.6f, 1.6f, 0.6f});
    sensorBox.isTrigger(true);
    gateSensor.AddComponent<GateTypeChangerHandler>();

    auto& manager = root.AddComponent<LadderManager>();
    manager.laderParenting = &parenting;
    manager.crawler = &crawler;
    manager.stackWOrker = &stack;
    manager.rotationWorker = &rotator;
    manager.groundCheck = &ground;
    manager.playerMesh = dynamic_cast<engine::SkinnedMeshRenderer*>(figure.shirt.lookup());
    for (int i = 0; i < 4; ++i) manager.allLaderTypes.push_back({static_cast<LadderTypes>(i), &LadderMaterial(w, i)});
    manager.typeChangeBlocker = tuning.ladder.typeChangeBlocker;
    manager.Running = running;
    manager.Crawling = crawling;
    manager.LadderRotating = rotating;
    manager.EndGame = endGame;
    manager.endGameReached = endGameReached;
    manager.bonusLevelLoaded = &assets.Get(GameAssets::kBonusLoaded);
    manager.lastColor = &assets.Get(GameAssets::kLastColor);

    // Once the level stands: the pickups take the level's colour, then the bought parts are laid.
    auto& starting = root.AddComponent<StartingParts>();
    starting.startingParts = &assets.Get(GameAssets::kStartingParts);
    starting.stack = &stack;
    starting.manager = &manager;
    starting.driver = &driver;
    starting.running = running;
    auto& spawned = root.AddComponent<DataSystem::GameEventListeners>();
    spawned.Event = &assets.Get(GameAssets::kOnLevelSpawned);
    engine::Ref<LadderManager> managerRef = &manager;
    engine::Ref<StartingParts> startingRef = &starting;
    spawned.OnRaiseEmpty.AddListener([managerRef, startingRef] {
        if (managerRef) managerRef->SetPickupType();
        if (startingRef) startingRef->Lay();
    });
    // A won level switches the character off, so it stays on the slab it landed on instead of
    // running on into the fog behind the end screen. A moment late: in the frame of the landing
    // its trigger must still count the diamond lying on the landing spot.
    auto& won = root.AddComponent<DataSystem::GameEventListeners>();
    won.Event = &assets.Get(GameAssets::kOnGameSuccess);
    won.delay = 0.8f;
    engine::Ref<ThePlayer> playerRef = &player;
    won.OnRaiseEmpty.AddListener([playerRef] {
        if (playerRef) playerRef->ONGameSuccessHandler();
    });
    // End game: its flow, diamonds and follower.
    AddEndGame(root, tuning);
}

GameObject* Find(GameObject& root, const char* name) {
    engine::Transform* t = root.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

void RegisterCharacterTemplate(engine::World& world, const Tuning& tuning) {
    world.RegisterTemplate(kCharacterTemplate, [tuning](GameObject& root) { BuildCharacter(root, tuning); });
}

Character Character::Of(GameObject& root) {
    Character c;
    c.root = &root;
    c.model = Find(root, CharacterChildren::Model);
    c.gateSensor = Find(root, CharacterChildren::GateSensor);
    c.climbProbe = Find(root, CharacterChildren::ClimbProbe);
    c.groundSensorRig = Find(root, CharacterChildren::GroundSensorRig);
    c.ladderHolder = Find(root, CharacterChildren::LadderHolder);
    c.stackAnchor = c.ladderHolder ? Find(*c.ladderHolder, CharacterChildren::StackAnchor) : nullptr;
    c.animator = c.model ? c.model->GetComponent<engine::Animator>() : nullptr;
    c.animation = root.GetComponent<AnimationHandler>();
    c.positioner = root.GetComponent<TransformPositioner>();
    c.driver = root.GetComponent<StateDriver>();
    c.sounder = root.GetComponent<Sounder>();
    return c;
}

}  // namespace game
