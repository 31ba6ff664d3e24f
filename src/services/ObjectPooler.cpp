/*
 * Fills each pool with inactive copies of its template when the scene starts, then serves them by
 * pool index in two ways. The expanding get pops a copy off the stack of available ones, and its
 * user hands it back through AddBackTOPool. The round-robin gets walk a list and remove nothing,
 * so they need no return. The pooler publishes itself in the world's instance slot in Awake, which
 * is where op() finds it.
 */
#include "services/ObjectPooler.h"

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"

namespace GameLogic {

using engine::GameObject;
using engine::ParticleSystem;

GameObject& PoolObjectHolder::MakeCopy() const {
    engine::World& world = engine::World::Current();
    GameObject& copy = world.Instantiate(*prefab, kParkingPlace, engine::math::Identity());
    copy.SetActive(false);
    return copy;
}

void PoolObjectHolder::Initialize() {
    if (initialized) return;
    // Set before the template check, so a pool without a template logs its error once, however
    // often this is called.
    initialized = true;
    if (!prefab) {
        engine::LogError("ObjectPooler: a pool has no template; it stays empty");
        return;
    }
    for (int i = 0; i < maxCount; ++i) {
        GameObject& copy = MakeCopy();
        ParticleSystem* effect = copy.GetComponent<ParticleSystem>();
        // An effect on the copy itself wins over one in its children. A copy with neither is still
        // pooled, so specializedObjects can be shorter than pooledObjects.
        if (!effect) effect = copy.GetComponentInChildren<ParticleSystem>(true);
        if (effect) specializedObjects.emplace_back(effect);
        AddTOPool(copy);
    }
}

void PoolObjectHolder::AddTOPool(GameObject& poolPrefab) {
    pooledObjects.emplace_back(poolPrefab);
    availableObjectsInPool.emplace_back(poolPrefab);
    poolPrefab.transform().position(kParkingPlace);
    poolPrefab.SetActive(false);
}

GameObject* PoolObjectHolder::TakeExpanding() {
    if (!prefab) return nullptr;
    // Copies destroyed by someone else are dropped from the top of the stack: left there, each
    // later get would make an unpooled copy and, below 50 available, 150 more every time.
    while (!availableObjectsInPool.empty() && !availableObjectsInPool.back()) availableObjectsInPool.pop_back();
    GameObject* result = nullptr;
    if (!availableObjectsInPool.empty()) {
        result = availableObjectsInPool.back().lookup();
        availableObjectsInPool.pop_back();
    } else {
        result = &MakeCopy();
    }
    // Checked after the copy is taken: with 51 available, this get leaves 50 and the burst brings
    // the stack to 200.
    if (availableObjectsInPool.size() <= 50)
        for (int i = 0; i < 150; ++i) AddTOPool(MakeCopy());
    return result;
}

GameObject* PoolObjectHolder::NextObject() {
    if (pooledObjects.empty()) return nullptr;
    // The counter starts at 0 and moves first, so with three objects the gets return indices 1, 2,
    // 0, 1.
    if (++counter >= static_cast<int>(pooledObjects.size())) counter = 0;
    return pooledObjects[static_cast<std::size_t>(counter)].lookup();
}

ParticleSystem* PoolObjectHolder::NextParticle() {
    if (specializedObjects.empty()) return nullptr;
    // NextObject moves this same counter, so mixing both gets on one pool skips entries; the wrap
    // also covers a counter left beyond the end of this list.
    if (++counter >= static_cast<int>(specializedObjects.size())) counter = 0;
    return specializedObjects[static_cast<std::size_t>(counter)].lookup();
}

ObjectPooler* ObjectPooler::op() { return engine::World::Current().Instance<ObjectPooler>(); }

void ObjectPooler::Awake() { world().Instance<ObjectPooler>() = this; }

void ObjectPooler::OnDestroy() {
    auto& slot = world().Instance<ObjectPooler>();
    // Cleared only while it still points here, so that destroying this pooler does not remove
    // another that has since taken the slot.
    if (slot == this) slot = nullptr;
}

void ObjectPooler::Start() {
    // The pools are filled before the pooler is handed out, so a component may take objects as
    // soon as SetMeUp is called.
    for (auto& pool : poolObjects) pool.Initialize();
    for (auto* wants : world().FindObjectsOfType<IReferenceInjector<IPooler>>()) wants->SetMeUp(this);
}

PoolObjectHolder* ObjectPooler::Pool(int index, const char* operation) {
    if (index >= 0 && index < static_cast<int>(poolObjects.size())) return &poolObjects[static_cast<std::size_t>(index)];
    engine::LogError(fmt::format("{}: {}({}) names no pool; there are {}", DebugName(), operation, index,
                                 poolObjects.size()));
    return nullptr;
}

GameObject* ObjectPooler::GetObjectFromPool(int objectIndex) {
    PoolObjectHolder* pool = Pool(objectIndex, "GetObjectFromPool");
    return pool ? pool->TakeExpanding() : nullptr;
}

GameObject* ObjectPooler::GetObjectFromPoolNonExpanding(int objectIndex) {
    PoolObjectHolder* pool = Pool(objectIndex, "GetObjectFromPoolNonExpanding");
    return pool ? pool->NextObject() : nullptr;
}

ParticleSystem* ObjectPooler::GetOneParticle(int objectIndex) {
    PoolObjectHolder* pool = Pool(objectIndex, "GetOneParticle");
    return pool ? pool->NextParticle() : nullptr;
}

void ObjectPooler::AddBackTOPool(int pollIndex, GameObject& pllObj) {
    if (PoolObjectHolder* pool = Pool(pollIndex, "AddBackTOPool")) pool->AddTOPool(pllObj);
}

}  // namespace GameLogic
