#include "engine/VirtualCamera.h"

#include <algorithm>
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

void VirtualCamera::OnEnable() {
    Registry& r = world().Singleton<Registry>();
    enabledOrder_ = ++r.enables;
    r.cameras.push_back(this);
}

void VirtualCamera::OnDisable() { std::erase(world().Singleton<Registry>().cameras, this); }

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
    main_->transform().SetPositionAndRotation(ClearPosition(), transform().rotation());
    main_->fieldOfView = fieldOfView;
}

}  // namespace engine
