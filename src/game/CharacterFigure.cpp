/*
 * Builds a jointed figure from primitive meshes and poses it in code each frame. Build creates the
 * bones; LateUpdate then reads the body's movement and the animator's current clip, picks a state,
 * asks PoseFor for that state's pose, blends it with the pose shown at the last change and hands
 * the result to Apply. The figure faces +x with its left at +z. Pose angles are in degrees, and a
 * positive pitch or swing tips an upright part backwards but brings a hanging limb forwards.
 */
#include "game/CharacterFigure.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace game {

using engine::MeshRenderer;
using engine::PrimitiveMesh;
using engine::Vector3;
namespace math = engine::math;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBlendSeconds = 0.16f;
// Matches the leg built below, so straight legs put the soles at height 0: 0.95 less 0.05 to the
// thigh, 0.42 to the shin, 0.43 to the shoe's centre and half its 0.1 height.
constexpr float kHipsHeight = 0.95f;

float Ease(float t) { return math::SmoothStep(0, 1, t); }
// 0 → 1 over [a, b], eased.
float Ramp(float t, float a, float b) { return Ease(math::InverseLerp(a, b, t)); }

engine::Material& Look(engine::World& w, const char* name, uint32_t rgb) {
    auto& m = w.assets().Get<engine::Material>(name);
    m.color = engine::Color::FromHex(rgb);
    return m;
}

MeshRenderer& Mesh(engine::GameObject& go, PrimitiveMesh mesh, const Vector3& offset, const Vector3& size,
                   engine::Material& material) {
    auto& r = go.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.offset = offset;
    r.size = size;
    r.sharedMaterial(&material);
    return r;
}

}  // namespace

// Blends field by field, so a field added to FigurePose needs a line here or it falls back to its
// default in the shown pose. Angles are plain numbers with no wrapping: halfway from a yaw of 0 to
// 180 is 90.
FigurePose FigurePose::Lerp(const FigurePose& a, const FigurePose& b, float t) {
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    FigurePose p;
    p.hipsDrop = l(a.hipsDrop, b.hipsDrop);
    p.hipsShift = l(a.hipsShift, b.hipsShift);
    p.hipsPitch = l(a.hipsPitch, b.hipsPitch);
    p.hipsYaw = l(a.hipsYaw, b.hipsYaw);
    p.hipsRoll = l(a.hipsRoll, b.hipsRoll);
    p.torsoPitch = l(a.torsoPitch, b.torsoPitch);
    p.torsoYaw = l(a.torsoYaw, b.torsoYaw);
    p.headPitch = l(a.headPitch, b.headPitch);
    for (int i = 0; i < 2; ++i) {
        p.armSwing[i] = l(a.armSwing[i], b.armSwing[i]);
        p.armSpread[i] = l(a.armSpread[i], b.armSpread[i]);
        p.elbow[i] = l(a.elbow[i], b.elbow[i]);
        p.legSwing[i] = l(a.legSwing[i], b.legSwing[i]);
        p.legSpread[i] = l(a.legSpread[i], b.legSpread[i]);
        p.knee[i] = l(a.knee[i], b.knee[i]);
    }
    return p;
}

// Has to run before the figure can move, as Apply skips bones that have no transform. Parents are
// made before their children, and each offset is relative to the parent joint.
void CharacterFigure::Build() {
    engine::World& w = world();
    engine::Material& skin = Look(w, "RunnerSkin", 0xffd2ad);
    engine::Material& pants = Look(w, "RunnerPants", 0x2b3350);
    engine::Material& hair = Look(w, "RunnerHair", 0x4a2c1a);
    engine::Material& shoe = Look(w, "RunnerShoe", 0xf5f5f5);
    engine::Material& shirtLook = Look(w, "Runner", 0x2f6bff);

    auto bone = [&](Bone b, const char* name, engine::Transform& parent, const Vector3& at) -> engine::GameObject& {
        engine::GameObject& go = w.CreateObject(name, &parent);
        go.layer = gameObject().layer;
        go.transform().localPosition(at);
        // The transform is what Apply turns later; the rest offset is kept because the hips are
        // placed relative to it each frame.
        bones_[b] = &go.transform();
        rest_[b] = at;
        return go;
    };
    engine::GameObject& hips = bone(Hips, "Hips", transform(), {0, kHipsHeight, 0});
    auto& pelvis = Mesh(hips, PrimitiveMesh::Cube, {0, 0, 0}, {0.24f, 0.2f, 0.36f}, pants);
    pelvis.castShadow = true;  // the blob shadow follows the body as it runs, lies or flies
    engine::GameObject& torso = bone(Torso, "Torso", hips.transform(), {0, 0.06f, 0});
    // The shirt: the game paints this renderer in the character's colour.
    auto& painted = torso.AddComponent<engine::SkinnedMeshRenderer>();
    painted.mesh = PrimitiveMesh::Capsule;
    painted.offset = {0, 0.3f, 0};
    painted.size = {0.3f, 0.62f, 0.42f};
    painted.sharedMaterial(&shirtLook);
    shirt = &painted;
    engine::GameObject& head = bone(Head, "Head", torso.transform(), {0, 0.62f, 0});
    Mesh(head, PrimitiveMesh::Cylinder, {0, 0.02f, 0}, {0.12f, 0.1f, 0.12f}, skin);  // neck
    Mesh(head, PrimitiveMesh::Sphere, {0.01f, 0.17f, 0}, {0.32f, 0.34f, 0.32f}, skin);
    Mesh(head, PrimitiveMesh::Sphere, {-0.035f, 0.22f, 0}, {0.31f, 0.28f, 0.34f}, hair);
    for (float z : {0.065f, -0.065f}) Mesh(head, PrimitiveMesh::Sphere, {0.15f, 0.18f, z}, {0.04f, 0.06f, 0.05f}, Look(w, "RunnerEyes", 0x1b1b24));
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? 1.0f : -1.0f;  // the character's left is +z
        engine::GameObject& upper = bone(side == 0 ? UpperArmL : UpperArmR, side == 0 ? "UpperArm.L" : "UpperArm.R",
                                         torso.transform(), {0, 0.5f, z * 0.26f});
        // Kept so that LateUpdate can pass on the shirt's material when it changes.
        sleeves_[side] = &Mesh(upper, PrimitiveMesh::Capsule, {0, -0.15f, 0}, {0.13f, 0.36f, 0.13f}, shirtLook);
        engine::GameObject& fore = bone(side == 0 ? ForeArmL : ForeArmR, side == 0 ? "ForeArm.L" : "ForeArm.R",
                                        upper.transform(), {0, -0.3f, 0});
        Mesh(fore, PrimitiveMesh::Capsule, {0, -0.13f, 0}, {0.11f, 0.3f, 0.11f}, skin);
        Mesh(fore, PrimitiveMesh::Sphere, {0, -0.3f, 0}, Vector3(0.13f), skin);
        engine::GameObject& thigh = bone(side == 0 ? UpperLegL : UpperLegR, side == 0 ? "UpperLeg.L" : "UpperLeg.R",
                                         hips.transform(), {0, -0.05f, z * 0.11f});
        Mesh(thigh, PrimitiveMesh::Capsule, {0, -0.2f, 0}, {0.17f, 0.48f, 0.17f}, pants);
        engine::GameObject& shin = bone(side == 0 ? LowerLegL : LowerLegR, side == 0 ? "LowerLeg.L" : "LowerLeg.R",
                                        thigh.transform(), {0, -0.42f, 0});
        Mesh(shin, PrimitiveMesh::Capsule, {0, -0.2f, 0}, {0.15f, 0.44f, 0.15f}, pants);
        Mesh(shin, PrimitiveMesh::Cube, {0.05f, -0.43f, 0}, {0.26f, 0.1f, 0.14f}, shoe);
    }
}

// Computes the full pose of one state without touching any bone. Time comes in three forms:
// seconds since the state began, nt as the clip's own progress, and the member phase_ for the
// running stride. Fields a case leaves alone keep their defaults, and an unlisted state returns
// the default pose.
FigurePose CharacterFigure::PoseFor(int state, float seconds, float nt, float speed) {
    FigurePose p;
    const float t = seconds;
    switch (state) {
    case Idle: {
        const float b = std::sin(t * kPi);  // a breath every two seconds
        p.hipsDrop = 0.01f + 0.01f * b;
        p.torsoPitch = -2 + 1.5f * b;
        p.headPitch = 2 * b;
        for (int i = 0; i < 2; ++i) {
            p.armSwing[i] = 4 + 2 * b;
            p.armSpread[i] = 7 + 2 * b;
            p.elbow[i] = 14;
            p.legSpread[i] = 3;
            p.knee[i] = 4;
        }
        break;
    }
    case Run:
    case RunOut: {
        const float s = std::sin(phase_ * 2 * kPi), c = std::cos(phase_ * 2 * kPi);
        // Slower running swings less: a jog at low speed, a sprint at the top speed.
        const float amp = math::Clamp(0.45f + speed / 14.0f, 0.45f, 1.1f);
        // The body is highest when the legs pass each other (c at 1 or -1) and lowest at full
        // stride. At speed 7 amp is 0.95, so the drop runs from 0.05 to about -0.007, slightly
        // above rest.
        p.hipsDrop = 0.05f - 0.06f * std::abs(c) * amp;
        p.torsoPitch = -8 - 6 * amp;
        p.torsoYaw = 9 * s * amp;
        p.hipsYaw = -5 * s * amp;
        p.headPitch = 8 + 4 * amp;
        const float swing[2] = {s, -s};
        // The cosine is positive while the left leg's sine is rising, so each knee folds during
        // that leg's forward swing and is straighter as the leg goes back.
        const float lift[2] = {std::max(0.0f, c), std::max(0.0f, -c)};
        for (int i = 0; i < 2; ++i) {
            p.legSwing[i] = 10 + 40 * amp * swing[i];
            p.knee[i] = 12 + 75 * amp * lift[i];
            // The minus sign sets each arm against the leg on its own side.
            p.armSwing[i] = -45 * amp * swing[i] + 8;
            p.elbow[i] = 80;
            p.armSpread[i] = 10;
        }
        break;
    }
    case Climb: {
        // Hand over hand: one hand reaches up while the other pulls, the feet step in turn.
        const float s = std::sin(nt * 2 * kPi);
        const float reach[2] = {s, -s};
        p.torsoPitch = -6;
        p.headPitch = 25;
        for (int i = 0; i < 2; ++i) {
            p.armSwing[i] = 150 + 25 * reach[i];
            // The elbow folds, from 25 up to 60 degrees, only on the arm that is pulling; the
            // reaching arm stays at 25.
            p.elbow[i] = 25 + 35 * std::max(0.0f, -reach[i]);
            p.armSpread[i] = 14;
            // The leg on the reaching side stretches (swing 10, knee 40) while the other is drawn
            // up (swing 70, knee 90).
            p.legSwing[i] = 40 - 30 * reach[i];
            p.knee[i] = 65 - 25 * reach[i];
            p.legSpread[i] = 6;
        }
        break;
    }
    case FallFlat:
    case HitWall: {
        // Down flat over the first quarter, lying still, and (for a knock-down) up again at the end.
        const bool face = state == FallFlat;
        // Both falls are down by a quarter of the clip. FallFlat rises again from 0.8 to 1.0,
        // while HitWall keeps down at 1 and stays lying.
        const float down = Ramp(nt, 0, 0.25f) * (face ? 1 - Ramp(nt, 0.8f, 1.0f) : 1);
        const float angle = (face ? -84.0f : 80.0f) * down;
        p.hipsPitch = angle;
        // The body turns about its feet and lies on its front or back, not inside the ground.
        const float a = angle * math::kDeg2Rad;
        // Turning the hips alone would swing the feet off the ground, so the hips also travel an
        // arc about the feet. At -84 degrees they move 0.94 forward and drop 0.85 less 0.16,
        // ending about 0.26 up; the 0.16 leaves room for the body's thickness.
        p.hipsShift = -kHipsHeight * std::sin(a);
        p.hipsDrop = kHipsHeight * (1 - std::cos(a)) - 0.16f * std::abs(std::sin(a));
        p.headPitch = face ? 30 * down : -10 * down;
        // The arms flail during the fall, and the movement fades out between 0.2 and 0.5 of the
        // clip.
        const float wobble = std::sin(t * 9) * (1 - Ramp(nt, 0.2f, 0.5f));
        for (int i = 0; i < 2; ++i) {
            p.armSwing[i] = face ? 150 * down + 10 * wobble : 60 * down;
            p.armSpread[i] = 20 + 40 * down;
            p.elbow[i] = 15;
            p.legSpread[i] = 6 + 8 * down;
            p.knee[i] = 8 + (i == 0 ? 20 : 0) * down;
        }
        break;
    }
    case Fly: {
        // Spread like a skydiver, leaning into the flight, arms gliding.
        const float w = std::sin(t * 2 * kPi * 1.4f);
        p.hipsPitch = -55;
        p.headPitch = 35;
        p.hipsRoll = 6 * std::sin(t * 2.2f);
        for (int i = 0; i < 2; ++i) {
            p.armSwing[i] = 25;
            p.armSpread[i] = 80 + 8 * w;
            p.elbow[i] = 12;
            p.legSwing[i] = -12;
            p.legSpread[i] = 14;
            p.knee[i] = 25 + (i == 0 ? 15 : 0);
        }
        break;
    }
    case Landing: {
        // The knees take the landing and the body rises again.
        const float crouch = Ramp(nt, 0, 0.25f) * (1 - Ramp(nt, 0.4f, 1.0f));
        // The numbers keep the feet planted: at full crouch a thigh at 62 and a shin at -43
        // degrees make the leg about 0.35 shorter in height, close to this drop, and carry the
        // foot about 0.04 forward, which the backward shift cancels.
        p.hipsDrop = 0.32f * crouch;
        p.hipsShift = -0.05f * crouch;
        p.torsoPitch = -24 * crouch;
        p.headPitch = 15 * crouch;
        for (int i = 0; i < 2; ++i) {
            p.legSwing[i] = 62 * crouch;
            p.knee[i] = 105 * crouch;
            p.legSpread[i] = 6;
            p.armSwing[i] = 30 * crouch + 10;
            p.armSpread[i] = 35 + 20 * crouch;
            p.elbow[i] = 20;
        }
        break;
    }
    case Dance: {
        const float s = std::sin(nt * 2 * kPi);
        p.hipsRoll = 8 * s;
        p.hipsDrop = 0.04f * std::abs(s);
        p.torsoYaw = 10 * s;
        for (int i = 0; i < 2; ++i) {
            // Arm and leg of the same side rise together, and the two sides take turns.
            const float k = i == 0 ? s : -s;
            p.armSwing[i] = 90 + 60 * k;
            p.armSpread[i] = 30;
            p.elbow[i] = 40;
            p.legSwing[i] = 25 * std::max(0.0f, k);
            p.knee[i] = 40 * std::max(0.0f, k);
        }
        break;
    }
    case Cheer: {
        // Turned to the camera, both arms up, hopping.
        const float hop = std::max(0.0f, std::sin(t * 2 * kPi * 1.3f));
        const float turn = Ramp(t, 0, 0.6f);
        p.hipsYaw = 180 * turn;
        // Standing, the hips sit 0.06 low on bent knees; at the top of a hop they are 0.06 above
        // rest with the knees straight.
        p.hipsDrop = 0.06f - 0.12f * hop;
        p.headPitch = 10;
        for (int i = 0; i < 2; ++i) {
            p.armSwing[i] = 0;
            // The half-turn offset between the arms makes one rise to 162 degrees as the other
            // falls to 138.
            p.armSpread[i] = 150 + 12 * std::sin(t * 7 + static_cast<float>(i) * kPi);
            p.elbow[i] = 20;
            p.legSpread[i] = 6;
            p.knee[i] = 30 * (1 - hop);
            p.legSwing[i] = 15 * (1 - hop);
        }
        break;
    }
    default: break;
    }
    return p;
}

// Writes a pose to the bones as absolute local values, so nothing builds up between frames. In
// each product the right-hand turn acts first: the hips roll, then pitch, then yaw. The head takes
// back half of the torso's lean, so with a torso at -14 a head pitch of 12 becomes a local 19.
void CharacterFigure::Apply(const FigurePose& p) {
    using math::AngleAxis;
    const Vector3 side{0, 0, 1}, along{1, 0, 0}, up{0, 1, 0};
    auto set = [&](Bone b, const engine::Quaternion& q) {
        if (engine::Transform* t = bones_[b].lookup()) t->localRotation(q);
    };
    if (engine::Transform* hips = bones_[Hips].lookup())
        hips->localPosition(rest_[Hips] + Vector3(p.hipsShift, -p.hipsDrop, 0));
    set(Hips, AngleAxis(p.hipsYaw, up) * AngleAxis(p.hipsPitch, side) * AngleAxis(p.hipsRoll, along));
    set(Torso, AngleAxis(p.torsoYaw, up) * AngleAxis(p.torsoPitch, side));
    set(Head, AngleAxis(p.headPitch - p.torsoPitch * 0.5f, side));
    // The elbow turns forwards and the knee, with its sign flipped, backwards, so both are given
    // as positive bends.
    for (int i = 0; i < 2; ++i) {
        // Spreading the left arm (+z) outwards turns it the other way about the track than the right.
        const float out = i == 0 ? -1.0f : 1.0f;
        set(i == 0 ? UpperArmL : UpperArmR, AngleAxis(p.armSwing[i], side) * AngleAxis(out * p.armSpread[i], along));
        set(i == 0 ? ForeArmL : ForeArmR, AngleAxis(p.elbow[i], side));
        set(i == 0 ? UpperLegL : UpperLegR, AngleAxis(p.legSwing[i], side) * AngleAxis(out * p.legSpread[i], along));
        set(i == 0 ? LowerLegL : LowerLegR, AngleAxis(-p.knee[i], side));
    }
}

// Runs the whole chain for one frame: measure speed, choose the state, advance the clocks, blend,
// settle onto the ground, apply. The order matters, since the state change must capture the old
// shown_ before a new one is computed.
void CharacterFigure::LateUpdate() {
    const float dt = engine::Time::deltaTime();
    // A frozen frame keeps the pose already shown, but the first one still goes through so that
    // the figure gets a pose.
    if (dt <= 0 && hasLast_) return;
    if (body) {
        const Vector3 at = body->position();
        if (hasLast_ && dt > 0) {
            const Vector3 d = at - lastBody_;
            const float ground = std::sqrt(d.x * d.x + d.z * d.z) / dt;
            // Smooths out uneven steps: at 60 frames a second, a jump from 0 to 6 reads 1 after
            // one frame. The clamp keeps a frame longer than 0.1 s from overshooting.
            speed_ += (ground - speed_) * math::Clamp01(dt * 10);
        }
        lastBody_ = at;
        hasLast_ = true;
    }

    // What the animator plays, in the figure's terms.
    int state = Idle;
    float nt = 0;
    if (animator) {
        const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        nt = info.normalizedTime;
        const std::string_view name = info.name();
        // A clip name not in this chain leaves the state at Idle.
        if (name == "Run" || name == "Run Over") state = Run;
        else if (name == "Climb") state = Climb;
        else if (name == "Fall Flat") state = FallFlat;
        else if (name == "Hit Wall") state = HitWall;
        else if (name == "Fly") state = Fly;
        else if (name == "Landing") state = Landing;
        else if (name == "Hokey Pokey") state = Dance;
        // A looping clip at 2.3 is 0.3 into its cycle, while a finished one-shot is held at 1, its
        // end pose.
        if (info.loop()) nt -= std::floor(nt);
        else nt = math::Clamp01(nt);
    }
    // After the landing the figure stays down: it runs out what speed is left, then cheers,
    // whatever the animator is asked to play while the level closes.
    if (state == Landing) landed_ = true;
    else if (landed_ && (state == Climb || state == FallFlat || state == HitWall)) landed_ = false;
    // Here state_ still holds the previous frame's choice, so once the figure cheers, a flicker of
    // speed above 1.5 cannot send it running again. Climbing, falling or hitting a wall has
    // already released the hold above.
    if (landed_ && state != Landing) state = speed_ > 1.5f && state_ != Cheer ? RunOut : Cheer;

    if (state != state_) {
        // Starts from the pose on screen, which may itself be half blended, so a change in
        // mid-blend does not jump.
        from_ = shown_;
        blend_ = 0;
        state_ = state;
        stateTime_ = 0;
    }
    stateTime_ += dt;
    // Stride cycles per second: a strideLength of 3 at speed 6 gives 2. The floor of 2 on the
    // speed keeps the legs moving when the body hardly does. strideLength must not be 0.
    const float cadence = std::max(speed_, 2.0f) / strideLength;
    phase_ += dt * (state == Run || state == RunOut ? cadence : 0);
    phase_ -= std::floor(phase_);
    blend_ = std::min(1.0f, blend_ + dt / kBlendSeconds);
    // The target pose is recomputed each frame, so it keeps moving while it fades in. The blend is
    // complete after 0.16 s, about ten frames at 60 a second.
    shown_ = FigurePose::Lerp(from_, PoseFor(state, stateTime_, nt, speed_), Ease(blend_));
    // A fallen figure is lowered onto the ground beneath it: with the body at 1.0 and ground at
    // 0.6 the gap is 0.4. Starting 0.3 up, the ray still finds ground slightly above the body,
    // where the clamp gives 0. No hit also means 0.
    float gap = 0;
    if ((state == FallFlat || state == HitWall) && body && groundLayers != 0) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(body->position() + Vector3(0, 0.3f, 0), Vector3(0, -1, 0), hit, 2.0f, groundLayers,
                                     engine::QueryTriggerInteraction::Ignore))
            gap = std::clamp(body->position().y - hit.point.y, 0.0f, 1.0f);
    }
    // Eased both ways, so the figure sinks gradually and comes back up once it leaves the fall.
    settle_ += (gap - settle_) * math::Clamp01(dt * 10);
    // The settling goes on a copy; in shown_ it would enter the next blend's starting pose and be
    // counted twice.
    FigurePose placed = shown_;
    placed.hipsDrop += settle_;
    Apply(placed);

    // The sleeves wear the shirt's colour, whatever the game last painted it.
    if (shirt)
        for (auto& sleeve : sleeves_)
            if (sleeve && sleeve->sharedMaterial() != shirt->sharedMaterial()) sleeve->sharedMaterial(shirt->sharedMaterial());
}

}  // namespace game
