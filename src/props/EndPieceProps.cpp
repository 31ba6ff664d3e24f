#include "props/EndPieceProps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "core/Vector3Value.h"
#include "endgame/ChestHandler.h"
#include "endgame/EndGameHeightTracker.h"
#include "endgame/EndGameMultiplier.h"
#include "endgame/EndValidPointSetter.h"
#include "endgame/MultiplierSlab.h"
#include "engine/Collider.h"
#include "engine/Rendering.h"
#include "feedback/BlipManager_Chained.h"
#include "props/PropPieces.h"
#include "props/PropTemplates.h"
#include "player/ClimbableSurface.h"
#include "progression/CrystalPickup.h"
#include "services/LevelOutcome.h"
#include "services/GameAssets.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::PrimitiveMesh;
using engine::Vector3;

namespace {

// The ramp's shape: it stands in a deep plinth under the end piece's approach and slides up out
// of it while the character climbs, so its top stays under the character's feet and its foot on
// the track. Its lower part is always inside the plinth, however high the climb goes.
constexpr float kRampHeight = 22;  // the whole wedge, most of it below the track
constexpr float kRampLength = 14;  // along the run, at the longest (the highest band's scale)
constexpr float kRampRestTop = 2.5f;
constexpr float kLabelRange = 60;  // beyond this the slabs' labels crowd into one spot
constexpr float kCharacterHeight = 1.8f;
constexpr float kLabelClearance = 12;  // pixels kept free around the character

template <class T>
T* Asset(engine::World& w, engine::AssetName<T> name) {
    return &w.assets().Get(name);
}

// The label of one slab: a screen text that follows the slab's far edge.
void AddLabel(GameObject& slab, LandingTrigger& trigger, float height) {
    GameObject& go = slab.world().CreateObject("Label", &slab.transform());
    go.transform().localPosition({0, height, 0});
    auto& rect = go.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.sizeDelta = {180, 72};
    auto& text = go.AddComponent<engine::Text>();
    // Large and dark: it reads on the pale slabs and the fog beyond them from the flight.
    text.fontSize = 56;
    text.color = Color::FromHex(0x1b2340);
    text.raycastTarget = false;
    auto& label = go.AddComponent<SlabLabel>();
    label.slab = &trigger;
    label.text = &text;
    label.above = {0, 0, 0};
}

}  // namespace

EndRowNumbers RowNumbers(const Prop& row) {
    EndRowNumbers n;
    n.values.assign(row.values.begin(), row.values.end());
    n.lengths = row.lengths;
    n.distance = std::accumulate(row.lengths.begin(), row.lengths.end(), 0.0f);
    n.maxMultiplier = n.values.empty() ? 1 : *std::max_element(n.values.begin(), n.values.end());
    return n;
}

EndRowNumbers EndRowNumbersOf(const Content& content) {
    if (const ChunkLayout* end = content.FindChunk(content.end))
        for (const Prop& p : end->props)
            if (p.type == PropType::MultiplierRow) return RowNumbers(p);
    return RowNumbers(DefaultProp(PropType::MultiplierRow, content.track));
}

engine::AnimationCurve SlabWidthCurve(const std::vector<float>& lengths, float distance) {
    engine::AnimationCurve curve;
    const std::size_t n = lengths.size();
    if (n == 0) return curve;
    const float mean = distance / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Solving 0.5 w c + 2 w (1 - c) = length for c.
        const float c = mean > 0 ? (2 * mean - lengths[i]) / (1.5f * mean) : 0;
        curve.keys.push_back({static_cast<float>(i) / static_cast<float>(n), c, 0, 0});
    }
    return curve;
}

void RegisterEndPieceTemplates(engine::World& world) {
    // The diamonds are the track's crystals: the same look, the same pickup and score.
    world.RegisterTemplate(kDiamondTemplate, [](GameObject& root) {
        Prop p;
        p.type = PropType::Crystal;
        p.size = Vector3(0.5f);
        BuildCrystal(root, p);
    });
    // The chest's diamonds move their parent from the chest and collect themselves.
    world.RegisterTemplate(kChestDiamondTemplate, [](GameObject& root) {
        GameObject& crystal = root.world().CreateObject("Crystal", &root.transform());
        Prop p;
        p.type = PropType::Crystal;
        p.size = Vector3(0.4f);
        BuildCrystal(crystal, p);
    });
    world.RegisterTemplate(kRowStartTemplate, [](GameObject& root) {
        auto& line = root.AddComponent<engine::MeshRenderer>();
        line.mesh = PrimitiveMesh::Cube;
        line.size = {0.3f, 0.04f, 12.2f};
        line.offset = {0, 0.02f, 0};
        line.sharedMaterial(&SharedMaterial(root.world(), "RowStart", Color::FromHex(0xffffff), false, Color::FromHex(0x808080)));
    });
}

void SlabLabel::Start() {
    reached_ = world().assets().Find(GameAssets::kReachedMultiplier);
    rect_ = gameObject().GetComponent<engine::RectTransform>();
}

void SlabLabel::LateUpdate() {
    engine::Text* t = text.lookup();
    if (!t) return;
    engine::Camera* cam = engine::Camera::main();
    engine::RectTransform* rect = rect_.lookup();
    // Screen labels are never hidden behind the slope: they show from the flight on (a multiplier
    // has been reached), near enough to read, in front of the camera (behind it the projection
    // mirrors), and not over the end screen. The projection waits until the cheap tests pass:
    // before the flight every slab would project itself every frame for nothing.
    const bool flying = reached_ && reached_->Value != 0;
    bool visible = cam && rect && flying &&
                   engine::math::Distance(cam->transform().position(), transform().position()) < kLabelRange;
    const Vector3 screen = visible ? cam->WorldToScreenPoint(transform().position() + above) : Vector3(0);
    visible = visible && screen.z > 0 && !LevelOutcome::Current().decided();
    // The character flies over the row: a label that would cover it waits until it has passed.
    if (visible && !character_)
        if (GameObject* player = world().FindWithTag("Player")) character_ = &player->transform();
    if (visible && character_ && Covers(*cam, character_->position(), {screen.x, screen.y}, rect->sizeDelta))
        visible = false;
    t->enabled(visible);
    if (!visible) return;
    const int32_t value = slab ? slab->SlabValue() : 0;
    if (value != shown_) {
        t->text(fmt::format("{}X", value));
        shown_ = value;
    }
    rect->SetScreenPosition({screen.x, screen.y});
}

bool SlabLabel::Covers(const engine::Camera& cam, const Vector3& feet, const engine::Vector2& label,
                       const engine::Vector2& size) {
    const Vector3 low = cam.WorldToScreenPoint(feet);
    const Vector3 high = cam.WorldToScreenPoint(feet + Vector3(0, kCharacterHeight, 0));
    if (low.z <= 0 || high.z <= 0) return false;
    // The character's box on screen: its height as projected, a third of that wide.
    const float height = std::abs(high.y - low.y);
    const float halfWidth = std::max(height / 6, 4.0f) + kLabelClearance;
    const float bottom = std::min(low.y, high.y) - kLabelClearance;
    const float top = std::max(low.y, high.y) + kLabelClearance;
    const float midX = (low.x + high.x) * 0.5f;
    return std::abs(label.x - midX) < halfWidth + size.x * 0.5f && label.y + size.y * 0.5f > bottom &&
           label.y - size.y * 0.5f < top;
}

// ---------------------------------------------------------------------------------------------
// Builders

void BuildEndSlope(GameObject& root, const Prop& p) {
    engine::World& w = root.world();
    // Climbed like a wall; the camera sees through it and the climbed ladder falls through it.
    root.layer = PropLayers::SeeThroughFace;
    const Vector3 s = p.size;
    // A tall see-through face: the climb on it has no reachable top, it ends when the ladder does.
    Piece(root, "Panel", PrimitiveMesh::Cube, {0, s.y * 0.5f, 0}, s, PropMaterial(w, "EndPanel"));
    Box(root, {0, s.y * 0.5f, 0}, s);
    root.AddComponent<ClimbableSurface>();
    auto& tracker = root.AddComponent<EndGameHeightTracker>();
    tracker.achievedHeight = Asset(w, GameAssets::kAchievedHeight);

    // Entering the strip just before the face starts the end-game climb; on its own object, so
    // that only the character's layer can set it off.
    GameObject& strip = Marker(root, "EndGameStart", {-s.x * 0.5f - 0.75f, s.y * 0.5f, 0}, PropLayers::EndGameTrigger);
    Box(strip, {0, 0, 0}, {1.5f, s.y, s.z}, true);
    strip.AddComponent<EndTrigger>();
    strip.AddComponent<EndValidPointSetter>().validHitPoint = Asset(w, GameAssets::kValidHitPoint);

    // The ramp: rises along the run towards the face over the track's width. Its pivot is its top
    // edge at the face, which the tracker keeps under the character; the wedge hangs below it.
    GameObject& slope = Marker(root, "Slope", {-s.x * 0.5f, kRampRestTop, 0}, PropLayers::Climbable);
    slope.transform().localRotation(engine::math::Euler(0, 90, 0));  // the wedge's rise (+z) along +x
    auto& ramp = slope.AddComponent<engine::MeshRenderer>();
    ramp.mesh = PrimitiveMesh::Wedge;
    // A hair narrower than the plinth, so their sides do not fight.
    ramp.size = {s.z - 0.1f, kRampHeight, kRampLength};
    ramp.offset = {0, -kRampHeight * 0.5f, -kRampLength * 0.5f};
    ramp.sharedMaterial(&PropMaterial(w, "EndSlope"));
    tracker.slope = &slope.transform();
    // Bands across the ramp: seen from behind they close up towards the top, so the ramp reads
    // as a slope rather than a flat yellow wall.
    {
        const float rise = std::atan2(kRampHeight, kRampLength);
        Material& band = SharedMaterial(w, "EndSlopeBand", Color::FromHex(0xe0862a));
        const Vector3 normal{0, std::cos(rise), -std::sin(rise)};
        for (float along = 0.2f; along < kRampLength; along += 0.4f) {
            const float z = -along;
            GameObject& stripe = Piece(slope, "Band", PrimitiveMesh::Cube,
                                       Vector3(0, kRampHeight / kRampLength * z, z) + normal * 0.03f,
                                       {s.z - 0.12f, 0.05f, 0.16f}, band);
            stripe.transform().localRotation(engine::math::Euler(-rise * engine::math::kRad2Deg, 0, 0));
        }
    }
    GameObject& arrow = Piece(root, "ArrowTrackHead", PrimitiveMesh::Cone, {-s.x * 0.5f - 0.3f, 0, s.z * 0.5f + 0.6f},
                              {0.6f, 0.6f, 0.6f}, PropMaterial(w, "Arrow"));
    tracker.arrowTrackHead = &arrow.transform();
}

void BuildMultiplierRow(GameObject& root, const Prop& p) {
    engine::World& w = root.world();
    root.layer = PropLayers::Ground;
    const Vector3 s = p.size;
    const EndRowNumbers numbers = RowNumbers(p);
    const Color nearColour = Color::FromHex(0x5ad1a8);
    const Color farColour = Color::FromHex(0xff5e8a);
    Material& lit = SharedMaterial(w, "Slab.Lit", Color::FromHex(0xfff3a0), false, Color::FromHex(0x8a7a20));

    auto& row = root.AddComponent<EndGameMultiplier>();
    row.multiplierValues = numbers.values;
    row.maxMultiplier = Asset(w, GameAssets::kMaxMultiplier);
    row.maxMultiplier->Value = numbers.maxMultiplier;
    row.requestedDistance = Asset(w, GameAssets::kRequestedDistance);
    row.MultiplierNumber = static_cast<int32_t>(numbers.values.size());
    row.multiplierScaleCurve = SlabWidthCurve(numbers.lengths, numbers.distance);
    row.multiplierSlab = w.FindTemplate(kRowStartTemplate);

    float x = 0;
    for (std::size_t i = 0; i < p.values.size(); ++i) {
        const float length = p.lengths[i];
        const float t = p.values.size() > 1 ? static_cast<float>(i) / static_cast<float>(p.values.size() - 1) : 0;
        // Every other slab a shade darker, so each one's extent shows from the air.
        Color shade = Color::Lerp(nearColour, farColour, t);
        if (i % 2 == 1) shade = Color{shade.r * 0.8f, shade.g * 0.8f, shade.b * 0.8f, 1};
        Material& m = SharedMaterial(w, fmt::format("Slab.{}", i), shade);
        // The row's origin is where its first slab begins; each slab's top is at the row's height.
        GameObject& slab = Piece(root, "Slab", PrimitiveMesh::Cube, {x + length * 0.5f, -s.y * 0.5f, 0},
                                 {length - 0.2f, s.y, s.z}, m);
        slab.layer = PropLayers::Ground;
        // The seam between slabs is only drawn: the row's ground and its landing volumes run on
        // without a gap, so no diamond falls through between two slabs and no landing misses both.
        Box(slab, {0, 0, 0}, {length, s.y, s.z});
        // The row hands out the values to the slabs that blip, and the first slab blips when the
        // end climb begins.
        auto& blip = slab.AddComponent<BlipManager_Chained>();
        blip.blipToMat = {&m, &lit, &m};
        blip.matTransitionDuration = 0.15f;
        if (i == 0) row.usableChildren.emplace_back(&slab.transform());
        // The landing volume just above the slab's top.
        GameObject& landing = Marker(slab, "Landing", {0, s.y * 0.5f + 0.5f, 0}, PropLayers::EndGameTrigger);
        Box(landing, {0, 0, 0}, {length, 1.0f, s.z}, true);
        auto& trigger = landing.AddComponent<MultiplierSlab>();
        trigger.SlabValue(p.values[i]);
        AddLabel(slab, trigger, s.y * 0.5f + 1.0f);
        x += length;
    }
}

void BuildChest(GameObject& root, const Prop& p) {
    engine::World& w = root.world();
    root.layer = PropLayers::Ground;
    const Vector3 s = p.size;
    // The object the diamond spawner shifts to bring the chest onto the path; the slab moves with it.
    root.AddComponent<MultiplierPositioner>();
    GameObject& pad = Piece(root, "ChestSlab", PrimitiveMesh::Cube, {0, -0.5f, 0}, {s.x * 3, 1.0f, s.z * 3},
                            PropMaterial(w, "ChestLid"));
    pad.layer = PropLayers::Ground;
    Box(pad, {0, 0, 0}, {s.x * 3, 1.0f, s.z * 3});
    GameObject& landing = Marker(pad, "Landing", {0, 1.0f, 0}, PropLayers::EndGameTrigger);
    Box(landing, {0, 0, 0}, {s.x * 3, 1.0f, s.z * 3}, true);
    auto& chestSlab = landing.AddComponent<ChestSlab>();
    GameObject& chest = Piece(root, "Chest", PrimitiveMesh::Cube, {0, s.y * 0.35f, 0}, {s.x, s.y * 0.7f, s.z},
                              PropMaterial(w, "Chest"));
    Piece(root, "Lid", PrimitiveMesh::Cube, {0, s.y * 0.85f, 0}, {s.x * 1.05f, s.y * 0.3f, s.z * 1.05f},
          PropMaterial(w, "ChestLid"));
    auto& handler = chest.AddComponent<ChestHandler>();
    handler.diamond = w.FindTemplate(kChestDiamondTemplate);
    handler.numberOfDiamonds = 10;
    // Landing on the chest opens it.
    engine::Ref<ChestHandler> opened = &handler;
    chestSlab.OnSlabHit.AddListener([opened] {
        if (opened) opened->SpawnDiamonds();
    });
}

void BuildFailSafe(GameObject& root, const Prop& p) {
    root.layer = PropLayers::EndGameTrigger;
    Box(root, {0, p.size.y * 0.5f, 0}, p.size, true);
    root.AddComponent<FailSafeTrigger>();
}

}  // namespace game
