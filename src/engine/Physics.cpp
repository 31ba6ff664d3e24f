#include "engine/Physics.h"

#include <array>
#include <mutex>

#include "engine/Collider.h"
#include "engine/PhysicsBullet.h"
#include "engine/PhysicsWorld.h"
#include "engine/Rigidbody.h"

namespace engine {

namespace {
// Layer names are the game's, shared by every world on every thread.
std::mutex gLayerMutex;
std::array<std::string, 32> gLayerNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};

void* Allocate(std::size_t n) { return ::operator new(n); }
void Free(void* p) { ::operator delete(p); }
}  // namespace

void bullet::InstallAllocator() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(Allocate, Free);
        return true;
    }();
    (void)installed;
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= 32) return;
    std::lock_guard lock(gLayerMutex);
    gLayerNames[static_cast<std::size_t>(layer)] = std::string(name);
}

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    std::lock_guard lock(gLayerMutex);
    for (std::size_t i = 0; i < gLayerNames.size(); ++i)
        if (gLayerNames[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    std::lock_guard lock(gLayerMutex);
    return gLayerNames[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit::transform() const {
    if (Rigidbody* b = rigidbody()) return &b->transform();
    return collider ? &collider->transform() : nullptr;
}

PhysicsWorld& Physics::Current() { return PhysicsWorld::Of(World::Current()); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Current().Raycast(ray.origin, ray.direction, &hit, maxDistance, layerMask, triggers);
}
bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return Current().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, triggers);
}
bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    return Current().SphereCast(ray.origin, radius, ray.direction, &hit, maxDistance, layerMask, triggers);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return Current().GetIgnoreLayerCollision(layer1, layer2); }
Vector3 Physics::gravity() { return Current().gravity(); }
void Physics::gravity(const Vector3& g) { Current().gravity(g); }
bool Physics::queriesHitTriggers() { return Current().queriesHitTriggers; }
void Physics::queriesHitTriggers(bool value) { Current().queriesHitTriggers = value; }
void Physics::SyncTransforms() { Current().SyncTransforms(); }

}  // namespace engine
