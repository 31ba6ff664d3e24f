#pragma once
// A virtual camera: a named camera pose that frames a follow target from a follow distance, with
// the target held at a chosen screen position, looking along the virtual camera's own forward
// axis. The live virtual camera (the enabled one of highest priority, the latest among equals)
// places the main camera after every LateUpdate-time move of the target. Without a follow target
// it stays where it is.
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Camera;
class Transform;

class VirtualCamera : public Component {
public:
    int priority = 10;
    float cameraDistance = 10;   // follow distance along the view direction
    // Where the target sits on screen, as fractions: x 0 left to 1 right, y 0 top to 1 bottom.
    float screenX = 0.5f;
    float screenY = 0.5f;
    float damping = 0;           // seconds to settle on a moved target; 0 follows at once
    float fieldOfView = 55;      // given to the main camera while live
    // Clearance: the main camera never sits inside these layers' solid shapes. A sphere of
    // `clearanceRadius` is cast from the target (raised by `clearanceOrigin`) to the camera; where
    // it meets one of them, the main camera is pulled in along that line to just before it, so the
    // target keeps its place on screen. 0 casts nothing. Shapes the cast starts in are passed over.
    int clearanceLayers = 0;
    float clearanceRadius = 0.4f;
    Vector3 clearanceOrigin{0, 1, 0};
    // Where pulling in would bring the camera nearer than this to the target (a wall just behind
    // it), the camera rises over the obstacle instead, turning about the target so that it keeps
    // its place on screen; it sinks back slowly once the view is clear. 0 only pulls in.
    float clearanceNearest = 0;
    float clearanceMaxLift = 70;     // degrees
    float clearanceSinkSpeed = 45;   // degrees per second

    Transform* Follow() const { return follow_.lookup(); }
    void Follow(Transform* target) { follow_ = target; }

    // The live virtual camera of the current world, or nullptr.
    static VirtualCamera* Live();
    // The enabled virtual camera whose object has this name, or nullptr.
    static VirtualCamera* Find(std::string_view name);

    // Where the camera goes to frame the target as set (its own position without a target).
    Vector3 DesiredPosition() const;
    // Where the main camera goes: this camera's position, pulled in before what blocks the view.
    Vector3 ClearPosition() const;
    // The main camera's pose: ClearPosition, or lifted over what blocks the view (see
    // clearanceNearest). Updates the lift, so once per frame.
    void ClearPose(Vector3& position, Quaternion& rotation);

    ~VirtualCamera() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Ref<Transform> follow_;
    Ref<Camera> main_;
    long long enabledOrder_ = 0;
    bool registered_ = false;
    float lift_ = 0;  // degrees the camera is raised over an obstacle
};

}  // namespace engine
