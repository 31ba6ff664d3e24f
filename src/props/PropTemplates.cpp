#include "props/PropTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "feedback/OnTriggerActions.h"
#include "feedback/Sounder.h"
#include "props/EndPieceProps.h"
#include "props/PropPieces.h"
#include "sound/SoundBank.h"
#include "ladders/LadderHitSensor.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LadderTypeGateHandler.h"
#include "ladders/LadderTypeWorker.h"
#include "ladders/LoseOneOverTime.h"
#include "player/ClimbableSurface.h"
#include "player/EnemyHandler.h"
#include "player/PhysicsWindow.h"
#include "player/StartClimbInitializer.h"
#include "progression/CrystalPickup.h"

namespace game {

namespace {
// What UsePropTuning set, or the defaults.
struct PropTuning {
    LadderTuning ladder;
};
const LadderTuning& LadderSettings(engine::GameObject& root) { return root.world().Singleton<PropTuning>().ladder; }
}  // namespace

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::PrimitiveMesh;
using engine::Vector3;

// ---------------------------------------------------------------------------------------------
// Layers and materials


namespace {

// A carried part shows a rung, which must lie across the track whichever way the ladder holder
// has turned the part: the swing onto a wall also turns the holder a quarter about the vertical,
// and a rung laid along the part's own z would then point at the wall and show edge-on. The
// rung's mesh takes the part's axis that lies more across the track; parts only ever turn by
// quarters about the vertical, so one of the two does.
class RungAcrossTrack : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> rung;
    float length = 1;
    float thickness = 0.12f;
    void LateUpdate() override {
        engine::MeshRenderer* r = rung.lookup();
        if (!r || !r->enabled()) return;
        // Which way the track crosses the rung depends only on the world rotation, so it is
        // worked out again only when something up the chain has changed (a new version).
        const uint32_t version = transform().version();
        if (!known_ || version != knownVersion_) {
            const Vector3 across = transform().InverseTransformDirection(Vector3(0, 0, 1));
            alongX_ = std::abs(across.x) > std::abs(across.z);
            known_ = true;
            knownVersion_ = version;
        }
        r->size = alongX_ ? Vector3(length, thickness, thickness) : Vector3(thickness, thickness, length);
    }

private:
    bool known_ = false;
    bool alongX_ = false;
    uint32_t knownVersion_ = 0;
};

struct MaterialLook {
    std::string_view name;
    uint32_t rgb;
    float alpha = 1;
    uint32_t emission = 0;
};

// One table, so the look of the level is tuned in one place.
constexpr std::array kLooks{
    MaterialLook{"Track", 0xd9dde3},        MaterialLook{"TrackLine", 0xf7f9fc},
    MaterialLook{"Rail", 0x5a6473},         MaterialLook{"Wall", 0xb0825a},
    MaterialLook{"WallTop", 0xe3c9a6},      MaterialLook{"Stairs", 0xc2c8d0},
    MaterialLook{"FailWall", 0x4a3f4f},     MaterialLook{"FailWallTop", 0xe0322b},
    MaterialLook{"Enemy", 0xe0322b},        MaterialLook{"ObstacleDark", 0x3f444c},
    MaterialLook{"ObstacleLight", 0xd3d7dd}, MaterialLook{"LoseOne", 0x9b2fc9, 0.6f},
    MaterialLook{"Crystal", 0x3fe6f0, 1, 0x1a8c94}, MaterialLook{"EndPanel", 0xffffff, 0.2f},
    MaterialLook{"EndSlope", 0xf2c14e},     MaterialLook{"Arrow", 0xff5e3a},
    MaterialLook{"Chest", 0x8b5a2b},        MaterialLook{"ChestLid", 0xf2c14e, 1, 0x4a3a10},
    MaterialLook{"Frame", 0xf0f0f0},
    MaterialLook{"EnemyDark", 0x8c1c1a},    MaterialLook{"EnemyHorn", 0xf1e4c3},
    MaterialLook{"EnemyEye", 0xffffff},     MaterialLook{"EnemyPupil", 0x15151c},
};

// Saturated and apart in brightness too, so they stay distinct for colour-blind players:
// blue darkest, then green, orange, and yellow brightest.
constexpr std::array<uint32_t, 4> kLadderColours{0x1f5fd6, 0xff8c1a, 0x2bb24c, 0xffe04a};
constexpr std::array<std::string_view, 4> kLadderNames{"Blue", "Orange", "Green", "Yellow"};

int LadderIndex(int colour) { return colour >= 0 && colour < 4 ? colour : 0; }

}  // namespace

Material& SharedMaterial(engine::World& world, const std::string& name, Color colour, bool transparent, Color emission) {
    bool fresh = false;
    Material& m = world.assets().GetOrMake<Material>(name, &fresh);
    if (fresh) {
        m.name = name;
        m.color = colour;
        m.transparent = transparent;
        m.emission = emission;
    }
    return m;
}

Material& PropMaterial(engine::World& world, std::string_view name) {
    for (const MaterialLook& look : kLooks)
        if (look.name == name)
            return SharedMaterial(world, std::string(name), Color::FromHex(look.rgb, look.alpha), look.alpha < 1,
                        Color::FromHex(look.emission));
    return SharedMaterial(world, std::string(name), Color{1, 0, 1, 1}, false, Color{0, 0, 0, 1});
}

Material& LadderMaterial(engine::World& world, int colour) {
    const int i = LadderIndex(colour);
    return SharedMaterial(world, fmt::format("Ladder.{}", kLadderNames[i]), Color::FromHex(kLadderColours[i]), false,
                Color{0, 0, 0, 1});
}

Material& GateMaterial(engine::World& world, int colour) {
    const int i = LadderIndex(colour);
    // Glass the character shows through while it is recoloured; the frame carries the colour.
    const Color c = Color::FromHex(kLadderColours[i], 0.22f);
    return SharedMaterial(world, fmt::format("Gate.{}", kLadderNames[i]), c, true, Color{c.r * 0.3f, c.g * 0.3f, c.b * 0.3f, 1});
}

// ---------------------------------------------------------------------------------------------
// Pieces shared by every prop

GameObject& Piece(GameObject& parent, std::string name, PrimitiveMesh mesh, const Vector3& at, const Vector3& size,
                  Material& material) {
    GameObject& go = parent.world().CreateObject(std::move(name), &parent.transform());
    go.transform().localPosition(at);
    go.layer = parent.layer;
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.sharedMaterial(&material);
    return go;
}

GameObject& Marker(GameObject& parent, std::string name, const Vector3& at, int layer) {
    GameObject& go = parent.world().CreateObject(std::move(name), &parent.transform());
    go.transform().localPosition(at);
    go.layer = layer;
    return go;
}

engine::BoxCollider& Box(GameObject& go, const Vector3& center, const Vector3& size, bool trigger) {
    auto& c = go.AddComponent<engine::BoxCollider>();
    c.center(center);
    c.size(size);
    c.isTrigger(trigger);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Pieces

namespace {

engine::World& W(GameObject& go) { return go.world(); }

// A part or gate of the level's colour takes it when the level is coloured; one of its own
// colour keeps it.
LadderTypeWorker& Colour(GameObject& go, int colour) {
    auto& worker = go.AddComponent<LadderTypeWorker>();
    worker.myType = static_cast<LadderTypes>(colour == kLevelColour ? 0 : LadderIndex(colour));
    worker.setIgnore = colour != kLevelColour;
    return worker;
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// Builders

void BuildGround(GameObject& root, const Prop& p) {
    root.layer = PropLayers::Ground;
    const Vector3 s = p.size;
    // `position` is the top surface: the slab hangs below it.
    GameObject& slab = Piece(root, "Slab", PrimitiveMesh::Cube, {0, -s.y * 0.5f, 0}, s, PropMaterial(W(root), "Track"));
    // A climbable ledge is solid through its face alone: one box, so the climb probe finds the
    // marker and not a twin without it.
    if (!p.climbable) Box(slab, {0, 0, 0}, s);
    // Faint lines between the lanes help the player judge a sideways drag.
    for (float z : {-0.75f, 0.75f})
        Piece(root, "LaneLine", PrimitiveMesh::Cube, {0, 0.005f, z}, {s.x, 0.01f, 0.06f}, PropMaterial(W(root), "TrackLine"));
    if (p.rails)
        for (float side : {-1.0f, 1.0f})
            // The side probes find these kerbs and push the character back onto the track.
            Box(Piece(root, "Rail", PrimitiveMesh::Cube, {0, 0.2f, side * (s.z * 0.5f + 0.15f)}, {s.x, 0.4f, 0.3f},
                      PropMaterial(W(root), "Rail")),
                {0, 0, 0}, {s.x, 0.4f, 0.3f});
    if (p.climbable) {
        // The far ledge of a gap: climb detection finds its top, the ladder is laid across to it.
        GameObject& face = Marker(root, "Surface", {0, -s.y * 0.5f, 0});
        face.layer = PropLayers::Climbable;
        Box(face, {0, 0, 0}, s);
        face.AddComponent<ClimbableSurface>();
    }
}

void BuildWall(GameObject& root, const Prop& p) {
    root.layer = PropLayers::Ground;
    const Vector3 s = p.size;
    // A wall that drops the stack must look it before the player reaches it: dark, with a red top.
    GameObject& block = Piece(root, "Block", PrimitiveMesh::Cube, {0, s.y * 0.5f, 0}, s,
                              PropMaterial(W(root), p.failSurface ? "FailWall" : "Wall"));
    block.layer = PropLayers::Ground;
    Piece(root, "Top", PrimitiveMesh::Cube, {0, s.y + 0.01f, 0}, {s.x, 0.02f, s.z},
          PropMaterial(W(root), p.failSurface ? "FailWallTop" : "WallTop"));
    // The wall's one solid box: the face climb detection looks for, walked on once climbed.
    GameObject& face = Marker(root, "Surface", {0, s.y * 0.5f, 0});
    face.layer = PropLayers::Climbable;
    Box(face, {0, 0, 0}, s);
    face.AddComponent<ClimbableSurface>().FailSurface = p.failSurface;
    if (p.climbStart) {
        // Its own climb start, inside the wall's group: once this wall is climbed, only this
        // wall's surface stops being climbable.
        Prop start = p;
        start.type = PropType::ClimbStart;
        start.size = {1.5f, 3.0f, s.z};
        GameObject& go = W(root).CreateObject("ClimbStart", &root.transform());
        go.transform().localPosition({-s.x * 0.5f - start.size.x * 0.5f, 0, 0});
        BuildClimbStart(go, start);
    }
}

void BuildClimbStart(GameObject& root, const Prop& p) {
    root.layer = PropLayers::GateZone;
    Box(root, {0, p.size.y * 0.5f, 0}, p.size, true);
    root.AddComponent<WindowedProp>();
    auto& start = root.AddComponent<StartClimbInitializer>();
    if (const engine::Transform* wall = root.transform().parent())
        if (const engine::Transform* face = wall->Find("Surface"))
            start.myClimbableSurface = face->gameObject().GetComponent<ClimbableSurface>();
    // The character reaching the start: once it walks on after the climb, this group's surfaces
    // stop being climbable.
    engine::Ref<StartClimbInitializer> startRef = &start;
    root.AddComponent<TriggerReporter>().OnEnterReported.AddListener([startRef](engine::Collider* other) {
        if (startRef && other && other->gameObject().CompareTag("Player") && !startRef->mySurfaces.empty())
            startRef->GetClimbableSurface();
    });
}

void BuildStairs(GameObject& root, const Prop& p) {
    root.layer = PropLayers::Ground;
    const Vector3 s = p.size;
    const float run = s.x / static_cast<float>(p.steps);
    const float lowest = std::min(0.0f, p.rise * static_cast<float>(p.steps));
    for (int i = 0; i < p.steps; ++i) {
        const float top = p.rise * static_cast<float>(i + 1);
        const float bottom = lowest - s.y;
        GameObject& step = Piece(root, "Step", PrimitiveMesh::Cube,
                                 {-s.x * 0.5f + run * (static_cast<float>(i) + 0.5f), (top + bottom) * 0.5f, 0},
                                 {run, top - bottom, s.z}, PropMaterial(W(root), "Stairs"));
        // The ground probe plays the stairs' sound on objects with this tag.
        step.tag = "Stairs";
        step.layer = PropLayers::Ground;
        Box(step, {0, 0, 0}, {run, top - bottom, s.z});
    }
}

void BuildPickup(GameObject& root, const Prop& p) {
    root.layer = PropLayers::Pickup;
    const Vector3 s = p.size;
    engine::World& w = W(root);
    // The ladder piece that shows once the part is on the stack: a rung across the back.
    auto& rung = root.AddComponent<engine::MeshRenderer>();
    rung.mesh = PrimitiveMesh::Cube;
    rung.size = {0.12f, 0.12f, s.z};
    rung.offset = {0, 0.06f, 0};
    rung.sharedMaterial(&LadderMaterial(w, p.colour));
    rung.enabled(false);
    auto& across = root.AddComponent<RungAcrossTrack>();
    across.rung = &rung;
    across.length = s.z;
    GameObject& visual = Piece(root, "PickupParent", PrimitiveMesh::Cube, {0, s.y * 0.5f, 0}, s,
                               LadderMaterial(w, p.colour));
    visual.layer = PropLayers::Pickup;
    // Parts stack 0.3 apart: the next part sits here.
    GameObject& connection = Marker(root, "ConnectionPoint", {0, LadderSettings(root).partSpacing, 0});
    // A free body lying on the track until the stack takes it.
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.mass(5);
    Box(root, {0, s.y * 0.5f, 0}, s);
    // The part's own sensor, which feels obstacles while it is carried. The stack tests its box
    // against the obstacles that reach the stack; in the physics world it would only cost, lying
    // on the track or tumbling away, so it is never switched on there.
    GameObject& sensor = Marker(root, "HitSensor", {0, 0.06f, 0});
    sensor.layer = PropLayers::CarriedPart;
    Box(sensor, {0, 0, 0}, {0.3f, 0.3f, s.z}, true).enabled(false);
    sensor.AddComponent<LadderHitSensor>();

    LadderTypeWorker& type = Colour(root, p.colour);
    type.ladderMeshRenderer = &rung;
    type.pickupMeshRenderer = visual.GetComponent<engine::MeshRenderer>();
    auto& sounder = root.AddComponent<Sounder>();
    sounder.MySounds = SoundBank::Table(SoundBank::Load(w.assets()), {"Pickup", "Drop", "OnClimb"});
    auto& part = root.AddComponent<LadderPartPickup>();
    part.connectionPoint = &connection.transform();
    part.ladderStackAnimationDuration = LadderSettings(root).stackAnimationDuration;
    part.pickupItem = &visual;
    part.ladderLook = &across;
    part.myLadderType = &type;
    part.onStackLayer = 1u << PropLayers::CarriedPart;
    part.OnRemovedLayer = 1u << PropLayers::DroppedPart;
    // The sparkle of a pickup rises from both ends of the rung.
    for (float side : {-1.0f, 1.0f})
        part.particlePositions.emplace_back(&Marker(root, "Sparkle", {0, s.y, side * s.z * 0.4f}).transform());
    // Out of the physics world until the character comes near; once taken, the part's own.
    root.AddComponent<WindowedProp>();
}

namespace {

// The gate wears its type: a frame in the type's solid colour around a see-through panel of the
// same colour, whatever material the level's colouring gave the panel.
class GateLook : public engine::Component {
public:
    engine::Ref<LadderTypeWorker> type;
    engine::Ref<engine::MeshRenderer> panel;
    std::vector<engine::Ref<engine::MeshRenderer>> frame;

    void LateUpdate() override {
        if (!type || !panel) return;
        const int colour = static_cast<int>(type->myType);
        Material& glass = GateMaterial(world(), colour);
        if (colour == shown_ && panel->sharedMaterial() == &glass) return;
        shown_ = colour;
        panel->sharedMaterial(&glass);
        for (auto& r : frame)
            if (r) r->sharedMaterial(&LadderMaterial(world(), colour));
    }

private:
    int shown_ = -1;
};

}  // namespace

void BuildGate(GameObject& root, const Prop& p) {
    root.layer = PropLayers::GateZone;
    const Vector3 s = p.size;
    Material& frame = LadderMaterial(W(root), p.colour);
    auto& look = root.AddComponent<GateLook>();
    for (float side : {-1.0f, 1.0f})
        look.frame.emplace_back(Piece(root, "Post", PrimitiveMesh::Cube, {0, s.y * 0.5f, side * s.z * 0.5f},
                                      {0.25f, s.y, 0.25f}, frame).GetComponent<engine::MeshRenderer>());
    look.frame.emplace_back(Piece(root, "Lintel", PrimitiveMesh::Cube, {0, s.y, 0}, {0.25f, 0.3f, s.z + 0.25f}, frame)
                                .GetComponent<engine::MeshRenderer>());
    // A white sill, so that a gate stands out on a track of its own colour too.
    Material& rim = PropMaterial(W(root), "Frame");
    Piece(root, "Sill", PrimitiveMesh::Cube, {0, 0.03f, 0}, {0.27f, 0.06f, s.z + 0.25f}, rim);
    GameObject& panel = Piece(root, "Panel", PrimitiveMesh::Cube, {0, s.y * 0.5f, 0},
                              {std::min(s.x, 0.06f), s.y, s.z}, GateMaterial(W(root), p.colour));
    Box(root, {0, s.y * 0.5f, 0}, s, true);
    LadderTypeWorker& type = Colour(root, p.colour);
    type.pickupMeshRenderer = panel.GetComponent<engine::MeshRenderer>();
    root.AddComponent<LadderTypeGateHandler>().typeWorker = &type;
    look.type = &type;
    look.panel = panel.GetComponent<engine::MeshRenderer>();
    root.AddComponent<WindowedProp>();
}

void BuildEnemy(GameObject& root, const Prop& p) {
    root.layer = PropLayers::GateZone;
    const Vector3 s = p.size;
    // A horned brute facing the runner (-x), arms out to bar the lane: nothing like the runner.
    engine::World& w = W(root);
    Material& skin = PropMaterial(w, "Enemy");
    Material& dark = PropMaterial(w, "EnemyDark");
    Material& horn = PropMaterial(w, "EnemyHorn");
    const float h = s.y, r = s.x * 0.5f;
    Piece(root, "Body", PrimitiveMesh::Sphere, {0, h * 0.45f, 0}, {s.x * 1.05f, h * 0.62f, s.z * 1.25f}, skin);
    Piece(root, "Belly", PrimitiveMesh::Sphere, {-r * 0.45f, h * 0.4f, 0}, {s.x * 0.6f, h * 0.42f, s.z * 0.85f}, horn);
    for (float side : {-1.0f, 1.0f}) {
        const float z = side * s.z * 0.5f;
        Piece(root, "Leg", PrimitiveMesh::Cylinder, {0, h * 0.09f, z * 0.55f}, {r * 0.7f, h * 0.18f, r * 0.7f}, dark);
        GameObject& arm = Piece(root, "Arm", PrimitiveMesh::Capsule, {-r * 0.1f, h * 0.58f, z * 1.25f},
                                {r * 0.45f, h * 0.4f, r * 0.45f}, skin);
        arm.transform().localRotation(engine::math::Euler(side * 55, 0, 0));
        Piece(root, "Fist", PrimitiveMesh::Sphere, {-r * 0.15f, h * 0.72f, z * 1.9f}, Vector3(r * 0.6f), dark);
        GameObject& hornPiece = Piece(root, "Horn", PrimitiveMesh::Cone, {0, h * 0.8f, z * 0.55f},
                                      {r * 0.35f, h * 0.2f, r * 0.35f}, horn);
        hornPiece.transform().localRotation(engine::math::Euler(side * -25, 0, 0));
        Piece(root, "Eye", PrimitiveMesh::Sphere, {-r * 0.82f, h * 0.62f, z * 0.34f}, Vector3(r * 0.42f),
              PropMaterial(w, "EnemyEye"));
        Piece(root, "Pupil", PrimitiveMesh::Sphere, {-r * 1.0f, h * 0.61f, z * 0.3f}, Vector3(r * 0.2f),
              PropMaterial(w, "EnemyPupil"));
        // Brows slanting down to the middle: an angry look.
        GameObject& brow = Piece(root, "Brow", PrimitiveMesh::Cube, {-r * 0.9f, h * 0.7f, z * 0.34f},
                                 {r * 0.12f, r * 0.12f, r * 0.55f}, dark);
        brow.transform().localRotation(engine::math::Euler(side * 22, 0, 0));
    }
    auto& c = root.AddComponent<engine::CapsuleCollider>();
    c.center({0, s.y * 0.5f, 0});
    c.radius(std::max(s.x, s.z) * 0.5f);
    c.height(s.y);
    c.isTrigger(true);
    root.AddComponent<EnemyHandler>();
    root.AddComponent<WindowedProp>();
}

void BuildObstacle(GameObject& root, const Prop& p) {
    root.layer = PropLayers::GateZone;
    const Vector3 s = p.size;
    const float barY = p.height + s.y * 0.5f;
    // The beam hangs from above, so nothing stands in the lanes beside it.
    constexpr float kHanger = 3.0f;
    for (float side : {-1.0f, 1.0f})
        Piece(root, "Hanger", PrimitiveMesh::Cube, {0, barY + kHanger * 0.5f, side * (s.z * 0.5f - 0.1f)},
              {0.08f, kHanger, 0.08f}, PropMaterial(W(root), "ObstacleDark"));
    GameObject& bar = Marker(root, "Bar", {0, barY, 0});
    bar.layer = PropLayers::GateZone;
    Box(bar, {0, 0, 0}, s, true);
    bar.AddComponent<LadderObstacle>();
    // Grey stripes across the track.
    const int stripes = std::max(1, static_cast<int>(std::round(s.z / 0.5f)));
    const float w = s.z / static_cast<float>(stripes);
    for (int i = 0; i < stripes; ++i)
        Piece(bar, "Stripe", PrimitiveMesh::Cube, {0, 0, -s.z * 0.5f + w * (static_cast<float>(i) + 0.5f)},
              {s.x, s.y, w}, PropMaterial(W(root), i % 2 ? "ObstacleLight" : "ObstacleDark"));
    root.AddComponent<WindowedProp>();
}

void BuildLoseOne(GameObject& root, const Prop& p) {
    root.layer = PropLayers::GateZone;
    // The lose-one zone is recognised by this tag when the stack is offered its volume.
    root.tag = "LoseOne";
    const Vector3 s = p.size;
    Piece(root, "Pad", PrimitiveMesh::Cube, {0, s.y * 0.5f, 0}, s, PropMaterial(W(root), "LoseOne"));
    // Tall enough to hold the character while it crosses.
    Box(root, {0, 1.0f, 0}, {s.x, 2.0f, s.z}, true);
    root.AddComponent<LoseOneOverTime>().removingFrequency = LadderSettings(root).loseOneFrequency;
    root.AddComponent<WindowedProp>();
}

void BuildCrystal(GameObject& root, const Prop& p) {
    root.layer = PropLayers::Pickup;
    const Vector3 s = p.size;
    GameObject& gem = Piece(root, "Gem", PrimitiveMesh::Cube, {0, 0.5f + s.y * 0.5f, 0}, s * 0.75f,
                            PropMaterial(W(root), "Crystal"));
    gem.transform().localRotation(engine::math::Euler(45, 0, 45));
    auto& c = root.AddComponent<engine::SphereCollider>();
    c.center({0, 0.5f + s.y * 0.5f, 0});
    c.radius(std::max({s.x, s.y, s.z}) * 0.5f + 0.2f);
    c.isTrigger(true);
    // End game: the crystal counts once for the score (also the flight's and the chest's diamonds).
    root.AddComponent<CrystalPickup>();
    root.AddComponent<WindowedProp>();
}

// The end piece's builders (end slope, multiplier row, chest, fail-safe) are in EndPieceProps.cpp.

// ---------------------------------------------------------------------------------------------

namespace {
using Builder = void (*)(GameObject&, const Prop&);
constexpr std::array<Builder, kPropTypeCount> kBuilders{
    BuildGround, BuildWall,    BuildClimbStart, BuildStairs,   BuildPickup,        BuildGate,  BuildEnemy,
    BuildObstacle, BuildLoseOne, BuildCrystal,  BuildEndSlope, BuildMultiplierRow, BuildChest, BuildFailSafe,
};
}  // namespace

void BuildProp(GameObject& root, const Prop& prop) { kBuilders[static_cast<std::size_t>(prop.type)](root, prop); }

std::string PropObjectName(PropType type) {
    std::string name(PropTypeName(type));
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string PropTemplateName(PropType type) { return fmt::format("prop/{}", PropTypeName(type)); }

void UsePropTuning(engine::World& world, const LadderTuning& ladder) { world.Singleton<PropTuning>().ladder = ladder; }

void RegisterPropTemplates(engine::World& world, const TrackSettings& track) {
    for (int i = 0; i < kPropTypeCount; ++i) {
        const auto type = static_cast<PropType>(i);
        world.RegisterTemplate(PropTemplateName(type),
                               [prop = DefaultProp(type, track)](GameObject& root) { BuildProp(root, prop); });
    }
    // End game: the diamonds and the row's start line.
    RegisterEndPieceTemplates(world);
}

}  // namespace game
