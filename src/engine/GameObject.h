#pragma once
// A named object in the world: tag, layer (0-31), active flag, one transform, components and
// children (through the transform). Created and destroyed through the world.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class World;

class Collider;

// The hooks T overrides: one that T, or a base between it and Component, declares has a member
// pointer of that class's type; one left as Component's has Component's. An override declared
// private or protected cannot be named from here, which also tells that it is one.
#define RUNGS_HOOK_OVERRIDDEN(T, name, Pointer) \
    ([] { if constexpr (requires { &T::name; }) return !std::is_same_v<decltype(&T::name), Pointer>; else return true; }())
template <class T>
constexpr unsigned char HooksOf() {
    using Plain = void (Component::*)();
    using Touch = void (Component::*)(Collider&);
    unsigned char h = 0;
    if (RUNGS_HOOK_OVERRIDDEN(T, FixedUpdate, Plain)) h |= kFixedUpdate;
    if (RUNGS_HOOK_OVERRIDDEN(T, Update, Plain)) h |= kUpdate;
    if (RUNGS_HOOK_OVERRIDDEN(T, LateUpdate, Plain)) h |= kLateUpdate;
    if (RUNGS_HOOK_OVERRIDDEN(T, OnTriggerEnter, Touch)) h |= kTriggerEnter;
    if (RUNGS_HOOK_OVERRIDDEN(T, OnTriggerStay, Touch)) h |= kTriggerStay;
    if (RUNGS_HOOK_OVERRIDDEN(T, OnTriggerExit, Touch)) h |= kTriggerExit;
    return h;
}
#undef RUNGS_HOOK_OVERRIDDEN

// An object's layer: read and written as an int; a change is told to whoever watches the
// object's transform (the physics re-files the object's colliders).
class ObjectLayer {
public:
    explicit ObjectLayer(Transform& t) : transform_(&t) {}
    ObjectLayer(const ObjectLayer&) = delete;
    ObjectLayer& operator=(const ObjectLayer& other) { return *this = other.value_; }
    ObjectLayer& operator=(int v) {
        if (v == value_) return *this;
        value_ = v;
        if (transform_->observer) transform_->observer->LayerChanged(*transform_);
        return *this;
    }
    operator int() const { return value_; }

private:
    Transform* transform_;
    int value_ = 0;
};

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    ObjectLayer layer{transform_};

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Counts the objects of the world in the order they were created: the order of the roots.
    uint64_t creationIndex() const { return creationIndex_; }
    // Calls the method registered under `method` (see Component::RegisterInvokable) on every
    // component of this object that has one; true when at least one did. Animation events use it.
    bool SendMessage(std::string_view method);

    // Adds a component. Outside a build scope it wakes at once (Awake, OnEnable) when the
    // object is active; inside one (templates, scene builders) when the scope ends, so the
    // builder can set its fields first.
    // A type that declares `kOnePerObject` (Rigidbody) is refused a second time on one object:
    // the error is logged and the one already there is returned.
    template <class T>
    T& AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        if constexpr (requires { T::kOnePerObject; }) {
            if (T* existing = GetComponent<T>()) {
                RefuseSecond(*existing);
                return *existing;
            }
        }
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        SetHooks(ref, HooksOf<T>());
        if constexpr (requires { T::kKind; }) SetKind(ref, T::kKind);
        hooks_ |= HooksOf<T>();
        Attach(std::move(owned));
        return ref;
    }

    template <class T> T* GetComponent() const {
        if constexpr (requires { T::kKind; }) {
            // A family the world tells apart: its kind says it, which costs no dynamic_cast (an
            // interface rect asks for its parent rect up its whole chain, many times a frame).
            for (auto& c : components_)
                if (KindOf(c.get()) == T::kKind) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_) if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // On this object or the nearest ancestor that has one.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            const GameObject& g = t->gameObject();
            if (!includeInactive && !g.activeInHierarchy()) continue;
            if (auto* c = g.GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // On this object or a descendant, depth first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* c = GetComponent<T>()) return c;
        for (Transform* child : transform_.children()) {
            if (auto* c = child->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }
    // Internal: whether a component ever added here overrides the hook (trigger delivery skips
    // objects where none listens).
    bool AnyOverrides(ComponentHook h) const { return (hooks_ & h) != 0; }

    // Internal: the transform tells the object that its parent changed.
    void OnParentChanged();

private:
    friend class World;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    void RefuseSecond(const Component& existing) const;
    static void SetHooks(Component& c, unsigned char hooks);
    static void SetKind(Component& c, ComponentKind kind);
    // Component is only declared here: the call is resolved where GetComponent is used.
    template <class C> static ComponentKind KindOf(const C* c) { return c->kind(); }
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_) if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().CollectInChildren(out, includeInactive);
    }

    World* world_;
    Transform transform_;
    ComponentList components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    unsigned char hooks_ = 0;
    uint64_t creationIndex_ = 0;
};

}  // namespace engine
