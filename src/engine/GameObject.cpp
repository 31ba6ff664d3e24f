/*
 * SetActive and OnParentChanged report activation changes to the world, and Attach reports new
 * components; none of them runs a hook itself. SendMessage calls registered methods directly and
 * goes on to the next component when one throws a std::exception.
 */
#include "engine/GameObject.h"

#include <fmt/format.h>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world), transform_(*this) {}
GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    world_->OnActivationChanged(*this, value);
}

void GameObject::OnParentChanged() {
    bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
    // An object whose own flag is on still counts as inactive under an inactive parent; a root
    // depends on its own flag alone.
    bool now = activeSelf_ && parentActive;
    if (now != activeInHierarchy_) world_->OnActivationChanged(*this, now);
}

bool GameObject::SendMessage(std::string_view method) {
    bool received = false;
    // Indexed, with the size read each pass, because a called method may add a component and
    // reallocate the list.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const std::function<void()>* m = c->FindInvokable(method);
        if (!m || !*m) continue;
        received = true;
        try {
            (*m)();
        } catch (const std::exception& e) {
            world_->ReportException(c, method, e.what());
        }
    }
    return received;
}

void GameObject::SetHooks(Component& c, unsigned char hooks) { c.hooks_ = hooks; }
void GameObject::SetKind(Component& c, ComponentKind kind) { c.kind_ = kind; }

void GameObject::Attach(std::unique_ptr<Component> c) {
    // Set before the world is told, since a waking component may call gameObject().
    c->gameObject_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->OnComponentAttached(ref);
}

void GameObject::RefuseSecond(const Component& existing) const {
    LogError(fmt::format("{}: a second {} on one object is refused; the one already there is used", name,
                         existing.TypeName()));
}

}  // namespace engine
