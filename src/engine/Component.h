#pragma once
// Base of behaviour attached to a game object. The world calls the hooks in this order:
// Awake (once, when created or first activated), OnEnable (each activation), Start (once,
// before the first Update/FixedUpdate), FixedUpdate, Update, LateUpdate, OnDisable, OnDestroy.
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class World;

// A method of a component that can be scheduled by name (Invoke) or called by SendMessage.
struct InvokableMethod {
    std::string name;
    std::function<void()> method;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    // The component's type name, e.g. "LadderStackWorker", for logs.
    std::string TypeName() const;
    // "<object name>/<TypeName>".
    std::string DebugName() const;

    bool enabled() const { return enabled_; }
    void enabled(bool value);
    bool isActiveAndEnabled() const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

    // Methods scheduled by name. They survive deactivation, not destruction.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

    // Routines; they stop when the object is deactivated or destroyed.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    template <class T> T* GetComponent() const;

    // Internal: the hooks the component's type overrides, found when it is added, so the frame
    // loop and the trigger delivery visit only those.
    using Hook = ComponentHook;
    static constexpr Hook kFixedUpdate = ComponentHook::kFixedUpdate, kUpdate = ComponentHook::kUpdate,
                          kLateUpdate = ComponentHook::kLateUpdate, kTriggerEnter = ComponentHook::kTriggerEnter,
                          kTriggerStay = ComponentHook::kTriggerStay, kTriggerExit = ComponentHook::kTriggerExit;
    bool Overrides(Hook h) const { return (hooks_ & h) != 0; }
    ComponentKind kind() const { return kind_; }

protected:
    // Names a method that can be scheduled with Invoke or called by SendMessage.
    void RegisterInvokable(std::string name, std::function<void()> method);
    // The one place to name a component's schedulable methods: called when the component is
    // added, before Awake, so another component may schedule them before this one wakes.
    virtual void RegisterInvokables() {}

private:
    friend class World;
    friend class GameObject;
    using Invokable = InvokableMethod;
    const std::function<void()>* FindInvokable(std::string_view name) const;
    const Invokable* FindInvokableEntry(std::string_view name) const;

    unsigned char hooks_ = 0;
    ComponentKind kind_ = ComponentKind::kOther;

    GameObject* gameObject_ = nullptr;
    // Entries never move: a scheduled method may register another while it runs. Most
    // components have none, and an empty list takes no memory.
    std::vector<std::unique_ptr<Invokable>> invokables_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool pendingAwake_ = false;  // created inside a build scope, awaiting its end
    bool destroying_ = false;
    // Where the world lists it (all components, the queue of those to start), so that
    // forgetting it costs the same however many there are.
    uint32_t slots_[2] = {kNoSlot, kNoSlot};
    static constexpr uint32_t kNoSlot = ~0u;
    // Counts the world's components in the order they were added: the order their hooks run in.
    uint64_t serial_ = 0;
    // The hooks whose list of enabled components (World::Hooked) holds it.
    unsigned char listed_ = 0;
};

}  // namespace engine

#include "engine/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
