#include "engine/VirtualCamera.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/World.h"

namespace engine {

namespace {
// The enabled virtual cameras of a world, so finding the live one costs no search of the scene.
struct Registry {
    std::vector<VirtualCamera*> cameras;
    long long enables = 0;
};
Registry& Cameras() { return World::Current().Singleton<Registry>(); }
}  // namespace

// The registry keeps plain pointers: OnDisable, which every way out of the world runs first,
// must have taken the camera out before it goes.
VirtualCamera::~VirtualCamera() { assert(!registered_ && "a virtual camera is destroyed before it left the registry"); }

void VirtualCamera::OnEnable() {
    Registry& r = world().Singleton<Registry>();
    enabledOrder_ = ++r.enables;
    r.cameras.push_back(this);
    registered_ = true;
}

void VirtualCamera::OnDisable() {
    std::erase(world().Singleton<Registry>().cameras, this);
    registered_ = false;
}

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : Cameras().cameras)
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enabledOrder_ > best->enabledOrder_))
            best = c;
    return best;
}

VirtualCamera* VirtualCamera::Find(std::string_view name) {
    for (VirtualCamera* c : Cameras().cameras)
        if (c->gameObject().name == name) return c;
    return nullptr;
}

Vector3 VirtualCamera::DesiredPosition() const {
    const Transform* target = Follow();
    if (!target) return transform().position();
    // In view space the target lies at the follow distance, shifted from the centre so that it
    // shows at (screenX, screenY).
    const Screen& screen = Screen::Current();
    const float aspect = screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1;
    const float halfHeight = cameraDistance * std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    const float halfWidth = halfHeight * aspect;
    const Vector3 inView{(screenX - 0.5f) * 2 * halfWidth, (0.5f - screenY) * 2 * halfHeight, cameraDistance};
    return target->position() - transform().rotation() * inView;
}

Vector3 VirtualCamera::ClearPosition() const {
    const Vector3 placed = transform().position();
    const Transform* target = Follow();
    if (!target || clearanceLayers == 0) return placed;
    const Vector3 origin = target->position() + clearanceOrigin;
    const Vector3 toCamera = placed - origin;
    const float distance = math::Magnitude(toCamera);
    if (distance < 1e-4f) return placed;
    const Vector3 direction = toCamera / distance;
    RaycastHit hit;
    if (!Physics::SphereCast(origin, clearanceRadius, direction, hit, distance, clearanceLayers,
                             QueryTriggerInteraction::Ignore))
        return placed;
    // A hit at the very start is a shape the target stands in (a see-through face, a ledge it
    // climbs past): pulling in to it would put the camera on the target.
    if (hit.distance <= 1e-3f) return placed;
    return origin + direction * hit.distance;
}

void VirtualCamera::ClearPose(Vector3& position, Quaternion& rotation) {
    position = transform().position();
    rotation = transform().rotation();
    const Transform* target = Follow();
    if (!target || clearanceLayers == 0 || clearanceNearest <= 0) {
        position = ClearPosition();
        return;
    }
    const Vector3 origin = target->position() + clearanceOrigin;
    const Vector3 toCamera = position - origin;
    const float distance = math::Magnitude(toCamera);
    if (distance < 1e-4f) return;
    const Vector3 back = toCamera / distance;
    // Rising turns about the camera's own side axis through the target.
    Vector3 side = glm::cross(Vector3(0, 1, 0), back);
    if (math::Magnitude(side) < 1e-4f) side = rotation * Vector3(1, 0, 0);
    side = math::Normalized(side);
    if ((math::AngleAxis(10, side) * back).y < back.y) side = -side;
    // How far the view reaches at a lift: to the first solid shape (shapes the cast starts in
    // are passed over, as above).
    auto reach = [&](float lift) {
        const Vector3 d = math::AngleAxis(lift, side) * back;
        RaycastHit hit;
        if (!Physics::SphereCast(origin, clearanceRadius, d, hit, distance, clearanceLayers,
                                 QueryTriggerInteraction::Ignore) ||
            hit.distance <= 1e-3f)
            return distance;
        return hit.distance;
    };
    const float dt = Time::deltaTime();
    // Sink back as far as the view stays clear; rise at once where it is blocked.
    // Each lift is cast once: nothing moves between the casts of a frame.
    float lift = std::max(0.0f, lift_ - clearanceSinkSpeed * dt);
    float clear = reach(lift);
    if (clear < clearanceNearest) {
        for (float up = lift + 5; up <= clearanceMaxLift + 1e-3f; up += 5) {
            const float r = reach(up);
            if (r > clear) lift = up, clear = r;
            if (r >= distance) break;
        }
    }
    lift_ = lift;
    const Quaternion turn = math::AngleAxis(lift, side);
    position = origin + turn * back * clear;
    rotation = turn * rotation;
}

void VirtualCamera::LateUpdate() {
    const Vector3 goal = DesiredPosition();
    if (Follow()) {
        const float dt = Time::deltaTime();
        const float k = damping > 0 ? 1 - std::exp(-dt / damping) : 1;
        transform().position(math::LerpUnclamped(transform().position(), goal, k));
    }
    if (Live() != this) return;
    if (!main_) main_ = Camera::main();
    if (!main_) return;
    Vector3 position;
    Quaternion rotation;
    ClearPose(position, rotation);
    main_->transform().SetPositionAndRotation(position, rotation);
    main_->fieldOfView = fieldOfView;
}

}  // namespace engine
