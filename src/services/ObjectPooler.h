#pragma once
// The scene's object pool: copies of a few effect templates made when the scene starts, parked
// inactive out of sight and handed out by pool index. Particle effects go round robin, so one
// still playing may be reused when its turn comes again; the self-expanding get creates copies
// in bursts of 150 so that it rarely creates any. Reached through `ObjectPooler::op()`.
#include <vector>

#include "core/IReferenceInjector.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class ParticleSystem;
struct Template;
}  // namespace engine

namespace GameLogic {

class IPooler {
public:
    virtual ~IPooler() = default;
    virtual engine::GameObject* GetObjectFromPool(int objectIndex) = 0;
    virtual engine::GameObject* GetObjectFromPoolNonExpanding(int objectIndex) = 0;
    virtual engine::ParticleSystem* GetOneParticle(int objectIndex) = 0;
};

// One pool: the copies of one template.
struct PoolObjectHolder {
    static constexpr engine::Vector3 kParkingPlace{0, 0, 100};

    const engine::Template* prefab = nullptr;
    std::vector<engine::Ref<engine::GameObject>> pooledObjects;        // every object added, in order
    std::vector<engine::Ref<engine::GameObject>> requestPooedObject;   // not used
    std::vector<engine::Ref<engine::GameObject>> availableObjectsInPool;  // a stack: the top is the back
    std::vector<engine::Ref<engine::ParticleSystem>> specializedObjects;  // effects of the start-up copies
    int maxCount = 0;
    int counter = 0;
    bool initialized = false;

    void Initialize();
    void AddTOPool(engine::GameObject& poolPrefab);
    // The self-expanding get; the result is inactive.
    engine::GameObject* TakeExpanding();
    // Round robin over the objects or the effects; the counter moves before use.
    engine::GameObject* NextObject();
    engine::ParticleSystem* NextParticle();

private:
    engine::GameObject& MakeCopy() const;
};

class ObjectPooler : public engine::Component, public IPooler {
public:
    static ObjectPooler* op();

    std::vector<PoolObjectHolder> poolObjects;
    bool useCUbe = false;      // not read
    int currentlyInStack = 0;  // not used

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    engine::GameObject* GetObjectFromPool(int objectIndex) override;
    engine::GameObject* GetObjectFromPoolNonExpanding(int objectIndex) override;
    engine::ParticleSystem* GetOneParticle(int objectIndex) override;
    void AddBackTOPool(int pollIndex, engine::GameObject& pllObj);

private:
    PoolObjectHolder* Pool(int index, const char* operation);
};

// A level world's templates; no component reads it.
class WorldHolder : public engine::Asset {
public:
    int world_ID = 0;
    std::vector<const engine::Template*> targetElements;
    const engine::Template* finishCheckPoint = nullptr;
    const engine::Template* checkPoint = nullptr;
};

}  // namespace GameLogic
