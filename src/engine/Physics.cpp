#include "engine/Physics.h"

#include <array>
#include <cstddef>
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

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers Bullet's blocks come straight from the heap, so that a leak or a use after
// free in them is still reported.
void* Allocate(std::size_t n) { return ::operator new(n); }
void Free(void* p) { ::operator delete(p); }
std::size_t ReleaseSpare() { return 0; }
#else
// Bullet's broadphase takes a tree node from the heap and gives one back for nearly every moving
// proxy every step (its tree keeps a single spare), and every body added or rebuilt takes a few
// small blocks more. Small blocks therefore go to free lists by size class instead of back to the
// heap, and the next request of that class takes one from there: a step in steady state does not
// reach the heap, and the blocks of one level's world are those of the next. The lists hold at
// most as many blocks as were ever live at once; large blocks (arrays growing) use the heap.
// One set of lists serves every world on every thread, behind a mutex nobody else waits on in a
// game; installing them once per process, before any world exists, keeps every block freed by
// the allocator that made it.
constexpr std::size_t kHeader = 16;  // the class index, keeping the block 16-byte aligned
constexpr std::size_t kStep = 16;
// Classes 16 bytes apart, 16 to 1024 bytes: Bullet's objects are of a few dozen fixed sizes that
// fall between powers of two (a body is 744 bytes, a collision object 376, a tree node 56), and
// classes by powers of two left a quarter to nearly half of such blocks unused.
constexpr std::size_t kClasses = 64;
constexpr std::size_t kLarge = kClasses;

struct FreeBlock {
    FreeBlock* next;
};
std::mutex gPoolMutex;
std::array<FreeBlock*, kClasses> gFree{};

std::size_t ClassOf(std::size_t n) { return n <= kClasses * kStep ? (n == 0 ? 0 : (n - 1) / kStep) : kLarge; }

void* Allocate(std::size_t n) {
    const std::size_t c = ClassOf(n);
    std::byte* block = nullptr;
    if (c < kLarge) {
        std::lock_guard lock(gPoolMutex);
        if (FreeBlock* f = gFree[c]) {
            gFree[c] = f->next;
            block = reinterpret_cast<std::byte*>(f);
        }
    }
    if (!block) block = static_cast<std::byte*>(::operator new(kHeader + (c < kLarge ? (c + 1) * kStep : n)));
    *reinterpret_cast<std::size_t*>(block) = c;
    return block + kHeader;
}

void Free(void* p) {
    if (!p) return;
    std::byte* block = static_cast<std::byte*>(p) - kHeader;
    const std::size_t c = *reinterpret_cast<std::size_t*>(block);
    if (c >= kLarge) {
        ::operator delete(block);
        return;
    }
    std::lock_guard lock(gPoolMutex);
    auto* f = reinterpret_cast<FreeBlock*>(block);
    f->next = gFree[c];
    gFree[c] = f;
}

// Every spare block back to the heap. Kept, the lists would hold the high-water mark of the
// largest level played so far, scattered between the next level's objects where the heap can
// never hand those pages back.
std::size_t ReleaseSpare() {
    std::size_t released = 0;
    std::lock_guard lock(gPoolMutex);
    for (FreeBlock*& head : gFree)
        while (FreeBlock* f = head) {
            head = f->next;
            ::operator delete(static_cast<void*>(f));
            ++released;
        }
    return released;
}
#endif
}  // namespace

void bullet::InstallAllocator() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(Allocate, Free);
        return true;
    }();
    (void)installed;
}

std::size_t Physics::ReleaseSpareMemory() { return ReleaseSpare(); }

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
