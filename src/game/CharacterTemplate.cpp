#include "game/CharacterTemplate.h"

#include "engine/Animator.h"
#include "engine/Rendering.h"
#include "feedback/Sounder.h"
#include "game/CharacterAnimation.h"
#include "game/CharacterEndGame.h"
#include "game/CollisionLayers.h"
#include "game/SoundBank.h"
#include "motion/TransformPositioner.h"
#include "player/AnimationHandler.h"
#include "services/StateDriver.h"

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

engine::Material& Solid(engine::World& w, const char* name, uint32_t rgb) {
    auto& m = w.assets().Get<engine::Material>(name);
    m.color = engine::Color::FromHex(rgb);
    return m;
}

// The look until the character's own model lands: a body and a head, about 1.8 tall.
void BuildModel(GameObject& model) {
    engine::World& w = model.world();
    auto& body = model.AddComponent<engine::SkinnedMeshRenderer>();
    body.mesh = engine::PrimitiveMesh::Capsule;
    body.size = {0.6f, 1.3f, 0.6f};
    body.offset = {0, 0.65f, 0};
    body.castShadow = true;
    body.sharedMaterial(&Solid(w, "Runner", 0x2f6bff));
    GameObject& head = w.CreateObject("Head", &model.transform());
    head.transform().localPosition({0, 1.55f, 0});
    auto& skin = head.AddComponent<engine::MeshRenderer>();
    skin.mesh = engine::PrimitiveMesh::Sphere;
    skin.size = Vector3(0.45f);
    skin.sharedMaterial(&Solid(w, "RunnerSkin", 0xffd9b8));
}

void BuildCharacter(GameObject& root, const Tuning& tuning) {
    engine::World& w = root.world();
    root.name = "Player";
    root.tag = kCharacterTag;
    root.layer = CollisionLayers::Character;

    GameObject& model = Child(root, CharacterChildren::Model, Vector3(0), CollisionLayers::Character);
    BuildModel(model);
    auto& animator = model.AddComponent<engine::Animator>();
    animator.runtimeAnimatorController = &CharacterAnimation::Controller(w.assets());

    Child(root, CharacterChildren::GateSensor, {0, 0.9f, 0}, CollisionLayers::CharacterSensor);
    Child(root, CharacterChildren::ClimbProbe, {0, tuning.sensing.climbProbeHeight, 0}, CollisionLayers::CharacterSensor);
    Child(root, CharacterChildren::GroundSensorRig, {0, tuning.sensing.groundProbeHeight, 0},
          CollisionLayers::CharacterSensor);
    GameObject& holder = Child(root, CharacterChildren::LadderHolder, {tuning.ladder.stackAnchorBack, 0, 0},
                               CollisionLayers::CarriedPart);
    Child(holder, CharacterChildren::StackAnchor, {0, tuning.ladder.stackAnchorHeight, 0}, CollisionLayers::CarriedPart);

    // ---- The character's own object.
    // Player: the position arbiter first (the forward drive and ground following ask it), the
    // animation handler and the sound it plays.
    root.AddComponent<TransformPositioner>();
    auto& sounder = root.AddComponent<Sounder>();
    sounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"EnemyHit"});
    root.AddComponent<AnimationHandler>().animator = &animator;
    // Ladders: the state driver sits on the character, beside the ladder manager that switches it.
    root.AddComponent<StateDriver>();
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
