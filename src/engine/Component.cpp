/*
 * Components reach their transform and world through the object they sit on, and hand timed calls
 * and coroutines to that world with themselves as the owner. Methods that can be called by name
 * are kept in a small list on the component, searched linearly. Nearly everything here
 * dereferences the object pointer unchecked, so a component must be attached first.
 */
#include "engine/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/World.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

std::string Component::TypeName() const {
    // Called on the object itself, typeid gives the most derived type, so subclasses need no
    // override.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter; if it fails, the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Namespaces stay ("DataSystem::DataCenter"), the engine's do not.
    if (name.rfind("engine::", 0) == 0) name.erase(0, 8);
    return name;
}
std::string Component::DebugName() const { return gameObject_->name + "/" + TypeName(); }

void Component::enabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the call, so the world already sees the new state.
    enabled_ = value;
    world().OnEnabledChanged(*this);
}
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::Invoke(std::string_view method, float delay) { world().ScheduleInvoke(*this, method, delay, -1); }
void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    world().ScheduleInvoke(*this, method, delay, rate);
}
void Component::CancelInvoke(std::string_view method) { world().CancelInvoke(*this, method); }
void Component::CancelInvoke() { world().CancelInvoke(*this, {}); }
bool Component::IsInvoking(std::string_view method) const { return world().IsInvoking(*this, method); }

void Component::StartCoroutine(Routine routine) { world().StartRoutine(*this, std::move(routine)); }
void Component::StopAllCoroutines() { world().StopRoutines(*this); }

// Registering a name again swaps the callable inside the existing entry, so names stay unique and
// a pointer found earlier leads to the new method.
void Component::RegisterInvokable(std::string name, std::function<void()> method) {
    for (auto& i : invokables_) {
        if (i->name == name) { i->method = std::move(method); return; }
    }
    // Each entry has its own allocation, so its address survives the list growing.
    invokables_.push_back(std::make_unique<Invokable>(Invokable{std::move(name), std::move(method)}));
}
const std::function<void()>* Component::FindInvokable(std::string_view name) const {
    const Invokable* entry = FindInvokableEntry(name);
    return entry ? &entry->method : nullptr;
}
const Component::Invokable* Component::FindInvokableEntry(std::string_view name) const {
    for (auto& i : invokables_) if (i->name == name) return i.get();
    return nullptr;
}

}  // namespace engine
