#pragma once
// The character's figure: a small bone hierarchy (hips, torso, head, upper and lower arms and
// legs) of primitive meshes under the character's model, posed every frame from what the model's
// animator is playing. It only draws: nothing in the game reads the bones, and the animator's
// states stay what the game's triggers make them. The run's cadence follows the character's
// ground speed; a landing settles into a run-out and then the win pose instead of flying on.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace game {

// Joint angles in degrees. Swings turn a limb about the body's side axis (positive: forward),
// spreads turn it out sideways, bends fold the elbow forward and the knee back.
struct FigurePose {
    float hipsDrop = 0;    // metres below the standing height
    float hipsShift = 0;   // metres forward
    float hipsPitch = 0;   // whole body: negative leans forward
    float hipsYaw = 0;     // whole body turned about the vertical
    float hipsRoll = 0;    // side sway
    float torsoPitch = 0;  // negative leans forward
    float torsoYaw = 0;
    float headPitch = 0;   // positive looks up
    float armSwing[2] = {0, 0}, armSpread[2] = {0, 0}, elbow[2] = {0, 0};
    float legSwing[2] = {0, 0}, legSpread[2] = {0, 0}, knee[2] = {0, 0};

    static FigurePose Lerp(const FigurePose& a, const FigurePose& b, float t);
};

class CharacterFigure : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> body;          // whose ground speed sets the run's cadence
    engine::Ref<engine::MeshRenderer> shirt;      // made by Build: the game paints it in the character's colour
    float strideLength = 2.4f;                    // metres a full run cycle (two steps) covers
    // Lying after a fall or a wall, the figure is laid on the first of these layers' shapes
    // below the body (a body thrown back may rest on a box of its own); 0 leaves it at the body.
    int groundLayers = 0;

    // The bones, built under the component's object.
    void Build();
    void LateUpdate() override;

    // The pose of a state `seconds` into it, with its normalised time, at a ground speed.
    FigurePose PoseFor(int state, float seconds, float normalizedTime, float speed);

    enum State { Idle, Run, Climb, FallFlat, HitWall, Fly, Landing, Dance, RunOut, Cheer };

private:
    enum Bone { Hips, Torso, Head, UpperArmL, UpperArmR, ForeArmL, ForeArmR, UpperLegL, UpperLegR, LowerLegL, LowerLegR, kBones };
    void Apply(const FigurePose& p);

    engine::Ref<engine::Transform> bones_[kBones];
    engine::Vector3 rest_[kBones];
    engine::Ref<engine::MeshRenderer> sleeves_[2];
    engine::Vector3 lastBody_{0};
    bool hasLast_ = false;
    float speed_ = 0;
    float phase_ = 0;       // run cycles, for the cadence
    float stateTime_ = 0;   // seconds in the figure's state
    int state_ = -1;
    bool landed_ = false;   // from the landing on: run out, then cheer
    float settle_ = 0;      // metres the lying figure is lowered onto the ground
    FigurePose shown_{};
    FigurePose from_{};
    float blend_ = 1;
};

}  // namespace game
