#pragma once
// One running game: its objects, frame loop, time, scheduling, scenes, templates, assets, random
// numbers and systems (physics, input, audio, rendering). What the game reaches statically (time,
// random, the scene's service instances) belongs to the world current on the calling thread.
//
// One frame: Start of what was built before it; physics steps (FixedUpdate, then the systems'
// fixed step, per step of the accumulator); input; Start and Update; methods scheduled by name and routines that are due;
// LateUpdate; rendering; deferred destruction and a requested scene load.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

// The world holds components and objects by pointer only, so this header needs neither's
// definition: what uses them includes their headers, and a change to a component's base
// rebuilds only the files that use components.
class Component;
class GameObject;
class Transform;
struct InvokableMethod;

// A subsystem of the world (physics, input, audio, renderer) driven by the frame loop.
class System {
public:
    virtual ~System() = default;
    virtual void FixedStep(float dt) {}  // after FixedUpdate of every component
    virtual void Input() {}              // before Update
    virtual void Render() {}             // after LateUpdate
    virtual void OnObjectDestroyed(GameObject& go) {}
    virtual void OnSceneUnloading() {}
};

// A named builder of an object tree.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

struct WorldSettings {
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double frameDeltaTime = 1.0 / 60.0;  // headless frame step
    uint32_t seed = 0x5eed;              // unseeded engine random numbers
    double startTime = 0;                // game time of the first frame (a test's clock far from zero)
};

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the calling thread; a new world becomes current on creation.
    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Destruction is deferred to the end of the frame.
    void Destroy(GameObject& go);
    void Destroy(Component& c);
    void Destroy(GameObject& go, float delay);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Templates.
    const Template& RegisterTemplate(std::string name, std::function<void(GameObject&)> build);
    const Template* FindTemplate(std::string_view name) const;
    const Template& GetTemplate(std::string_view name) const;  // throws when unknown
    GameObject& Instantiate(const Template& t, const Vector3& position = {},
                            const Quaternion& rotation = Quaternion(1, 0, 0, 0), Transform* parent = nullptr);
    GameObject& Instantiate(std::string_view templateName, const Vector3& position = {},
                            const Quaternion& rotation = Quaternion(1, 0, 0, 0), Transform* parent = nullptr);

    // Build scopes: components added inside wake when the outermost scope ends.
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    class BuildScope {
    public:
        explicit BuildScope(World& w) : w_(w) { w_.BeginBuild(); }
        ~BuildScope() { w_.EndBuild(); }
    private:
        World& w_;
    };

    // Lookups (creation order).
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (Found(c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (Found(c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const;

    // The frame loop.
    void Step();                  // one frame of the headless frame step
    void Step(double frameTime);  // one frame of `frameTime` unscaled seconds
    void StepFrames(int frames) { for (int i = 0; i < frames; ++i) Step(); }
    void StepSeconds(double seconds);

    // Time.
    double time() const { return time_; }
    float deltaTime() const { return inFixedStep_ ? static_cast<float>(settings_.fixedDeltaTime) : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return static_cast<float>(settings_.fixedDeltaTime); }
    void fixedDeltaTime(float v) { settings_.fixedDeltaTime = v; }
    float timeScale() const { return timeScale_; }
    void timeScale(float v) { timeScale_ = v < 0 ? 0 : v; }
    long long frameCount() const { return frameCount_; }
    int physicsStepsLastFrame() const { return stepsLastFrame_; }
    bool inFixedStep() const { return inFixedStep_; }
    int targetFrameRate = -1;
    WorldSettings& settings() { return settings_; }

    // Scenes: registered builders, index 0 first. Loading replaces the scene at the end of the
    // frame (at once when called outside a frame, once the scene being built has woken when
    // called from its builder or its hooks, or once the event being delivered has reached
    // everyone when called from a callback); additive loading adds one.
    int RegisterScene(std::string name, std::function<void(World&)> build);
    void LoadScene(int index);
    void LoadScene(std::string_view name);
    void LoadSceneAdditive(int index);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeSceneIndex_; }
    int sceneLoadCount() const { return sceneLoads_; }

    AssetStore& assets() { return assets_; }
    Random& random() { return random_; }

    // Every live component in creation order (nullptr where one was destroyed this frame).
    const std::vector<Component*>& components() const { return components_; }
    // The cameras among them, in creation order: the main camera is looked up every frame, and a
    // scan of every component for it cost more than the rest of the frame.
    const std::vector<Component*>& cameras() const { return cameras_; }
    // The interface's rects (ComponentKind::kRect), in creation order: a press asks which one is
    // under the finger, and a walk of every object for them grew with the level.
    const std::vector<Component*>& rects() const { return rects_; }

    // Systems, driven in the order added; a system may be added from inside another's hook.
    template <class T> T& AddSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T> T* GetSystem() const {
        for (auto& s : systems_) if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // One slot per service type for the scene's static instances (event holder, ticker, pool...).
    // The reference stays valid while the world lives: each slot sits in its own typed cell, so
    // naming a new service type never moves the others.
    template <class T> T*& Instance() {
        static const std::size_t slot = NextInstanceSlot();
        if (instances_.size() <= slot) instances_.resize(slot + 1);
        auto& cell = instances_[slot];
        if (!cell) cell = std::make_unique<InstanceCell<T>>();
        return static_cast<InstanceCell<T>&>(*cell).value;
    }

    // A world-owned object of type T, created on first use (screen, render settings, backends).
    // Unlike Instance slots it survives scene loads.
    template <class T> T& Singleton() {
        static const std::size_t slot = NextInstanceSlot();
        if (singletons_.size() <= slot) singletons_.resize(slot + 1);
        auto& s = singletons_[slot];
        if (!s) s = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(s.get());
    }

    // Logs an exception that escaped a hook or callback and goes on.
    void ReportException(const Object* owner, std::string_view hook, const char* what);

    // Internal: used by objects and components.
    void OnComponentAttached(Component& c);
    void OnActivationChanged(GameObject& go, bool active);
    void OnEnabledChanged(Component& c);
    void ScheduleInvoke(Component& c, std::string_view method, float delay, float rate);
    void CancelInvoke(const Component& c, std::string_view method);
    bool IsInvoking(const Component& c, std::string_view method) const;
    void StartRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    void StopRoutines(const GameObject& go);

private:
    static std::size_t NextInstanceSlot();
    template <class F> void Guard(Component* c, const char* hook, F&& f);
    template <class F> void GuardSystem(const char* hook, F&& f);
    void RunStarts();
    void RunInvokes();
    void RunRoutines();
    void EndOfFrame();
    void RunPendingLoads();
    void KeepRoom();
    bool Building() const { return buildDepth_ > 0 || waking_ > 0; }
    void DestroyNow(GameObject& go, bool detach = true);
    void SweepDestroyed();
    void Wake(Component& c);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void SetHierarchyActive(GameObject& go, bool parentActive);
    void LoadSceneNow(int index, bool additive);

    WorldSettings settings_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; nulled when destroyed
    // The enabled components that override FixedUpdate, Update or LateUpdate, in creation order
    // (Component::serial_). A level holds thousands that are switched off (the rungs of lying
    // pickups, far props): the frame walks only these. One switched off stays to the end of the
    // frame and is skipped (the frame's loops need not look for their place again); one that
    // goes is taken out at once.
    struct Hooked {
        std::vector<Component*> list;
        unsigned char hook;
    };
    Hooked fixedUpdaters_{{}, ComponentHook::kFixedUpdate}, updaters_{{}, ComponentHook::kUpdate},
        lateUpdaters_{{}, ComponentHook::kLateUpdate};
    uint64_t componentsAttached_ = 0;
    uint64_t hookedChanges_ = 0;       // entries put into or taken from those lists
    std::size_t switchedOffHooked_ = 0;  // entries left in them by OnDisable this frame
    void List(Component& c);
    void Unlist(Component& c);
    void PurgeHooked();
    template <class F> void RunHooked(Hooked& hooked, uint64_t before, const char* name, F&& call);
    std::vector<Component*> cameras_;  // creation order; dropped when destroyed
    std::vector<Component*> rects_;    // likewise
    uint64_t objectsCreated_ = 0;
    void Forget(Component* c);
    // A live component the lookups may return: on an active object, or any with includeInactive.
    static bool Found(const Component* c, bool includeInactive);
    void CompactComponents();
    // Component slots (Component::slots_), one per list a component can sit in.
    static constexpr int kAllSlot = 0, kStartSlot = 1;
    static constexpr std::size_t kSweepAfter = 64;  // destroyed objects kept before a sweep
    std::size_t deadObjects_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<Component*> pendingAwake_;
    // Handles: what is queued may be freed first by a scene load, whose unload can queue more.
    std::vector<Ref<GameObject>> destroyQueue_;
    struct DelayedDestroy { Ref<GameObject> go; double at; };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    int buildDepth_ = 0;
    bool inFrame_ = false;
    int waking_ = 0;  // EndBuild is visiting what was built
    bool runningLoads_ = false;
    int delivering_ = 0;  // event deliveries under way
    friend World* DeliveryStarted();
    friend void DeliveryEnded(World* world);
    bool compactPending_ = false;
    bool sparesDue_ = false;  // a scene was loaded: top up the object pool after its first frame

    // The method's entry lives as long as its component (entries never move), which the handle
    // checks before each use.
    struct ScheduledInvoke { Ref<Component> owner; const InvokableMethod* method; double due; float rate; };
    std::vector<ScheduledInvoke> invokes_;
    struct RunningRoutine { Component* owner; Liveness life; Routine::Handle handle; };
    std::vector<RunningRoutine> routines_;

    std::vector<std::unique_ptr<Template>> templates_;
    struct SceneEntry { std::string name; std::function<void(World&)> build; };
    std::vector<SceneEntry> scenes_;
    std::string activeScene_;
    int activeSceneIndex_ = -1;
    int pendingScene_ = -1;
    std::vector<int> pendingAdditive_;
    int sceneLoads_ = 0;

    AssetStore assets_;
    Random random_;
    std::vector<std::unique_ptr<System>> systems_;
    struct InstanceCellBase {
        virtual ~InstanceCellBase() = default;
        virtual void Clear() = 0;
    };
    template <class T> struct InstanceCell final : InstanceCellBase {
        T* value = nullptr;
        void Clear() override { value = nullptr; }
    };
    std::vector<std::unique_ptr<InstanceCellBase>> instances_;
    std::vector<std::shared_ptr<void>> singletons_;

    double time_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    long long frameCount_ = 0;
    int stepsLastFrame_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
