/*
 * Delivers an event to its listeners, then to the event's own callback, and last raises the
 * follow-up event if one is set. A listener joins its Event when enabled and leaves when disabled,
 * and hands what it receives to its own callback, after a wait for empty and int raises when its
 * delay is above zero. Listeners may come and go while a raise is running, even a nested one,
 * because each running walk links its cursor into walks_ and UnregisterListener corrects them all.
 */
#include "core/GameEvent.h"

#include <algorithm>

#include "core/GameEventListeners.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace DataSystem {

// ---- GameEvent

template <class Deliver>
void GameEvent::Walk(Deliver&& deliver) {
    // Last registered first. A response may unregister listeners; UnregisterListener pulls the
    // cursor down when it removes one still to answer, so nobody is skipped and nobody whose
    // place shifted answers twice.
    struct Scope {
        GameEvent& e;
        WalkCursor cursor;
        // Done in a destructor so that the cursor is unlinked even when a response throws;
        // otherwise walks_ would point into a dead stack frame.
        ~Scope() { e.walks_ = cursor.outer; }
    } scope{*this, {listeners.size(), walks_}};
    // GCC cannot see that the scope's destructor takes the address back out before it dies.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    walks_ = &scope.cursor;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    while (scope.cursor.next > 0) {
        // Lowered before the call, so `next` is the index of the listener being served and one
        // that removes itself leaves the cursor in place. Listeners added meanwhile go to the end,
        // behind the cursor, and wait for the next raise.
        --scope.cursor.next;
        deliver(*listeners[scope.cursor.next]);
    }
}

void GameEvent::FollowUp() {
    // The payload is not passed on: the follow-up gets an empty raise whatever was raised here.
    // Each link calls the next directly, so a chain must not lead back to this event.
    if (DefaultGameEventTOCall) DefaultGameEventTOCall->RaiseEmpty();
}

void GameEvent::RaiseEmpty() {
    Walk([](GameEventListeners& l) { l.RaiseEmpty(); });
    if (!OnRaiseEmpty.empty()) OnRaiseEmpty.Invoke();
    FollowUp();
}
void GameEvent::RaiseInt(int v) {
    Walk([v](GameEventListeners& l) { l.RaiseInt(v); });
    if (!OnRaiseInt.empty()) OnRaiseInt.Invoke(v);
    FollowUp();
}
void GameEvent::RaiseFloat(float v) {
    Walk([v](GameEventListeners& l) { l.RaiseFloat(v); });
    if (!OnRaiseFloat.empty()) OnRaiseFloat.Invoke(v);
    FollowUp();
}
void GameEvent::RaiseString(const std::string& v) {
    Walk([&v](GameEventListeners& l) { l.RaiseString(v); });
    if (!OnRaiseString.empty()) OnRaiseString.Invoke(v);
    FollowUp();
}
void GameEvent::RaiseBool(bool v) {
    Walk([v](GameEventListeners& l) { l.RaiseBool(v); });
    if (!OnRaiseBool.empty()) OnRaiseBool.Invoke(v);
    FollowUp();
}
void GameEvent::RaiseVector3(const engine::Vector3& p) {
    Walk([&p](GameEventListeners& l) { l.RaiseVector3(p); });
    if (!OnRaiseVector3.empty()) OnRaiseVector3.Invoke(p);
    FollowUp();
}
void GameEvent::RaiseIntVector3(int v, const engine::Vector3& p) {
    Walk([v, &p](GameEventListeners& l) { l.RaiseIntVector3(v, p); });
    if (!OnRaiseIntVector3.empty()) OnRaiseIntVector3.Invoke(v, p);
    FollowUp();
}
void GameEvent::RaiseTransform(engine::Transform* t) {
    Walk([t](GameEventListeners& l) { l.RaiseTransform(t); });
    if (!OnRaiseTransform.empty()) OnRaiseTransform.Invoke(t);
    FollowUp();
}
void GameEvent::RaiseInteractable(IInterActable* i) {
    Walk([i](GameEventListeners& l) { l.RaiseInteractable(i); });
    if (!OnRaiseInteractable.empty()) OnRaiseInteractable.Invoke(i);
    FollowUp();
}
void GameEvent::RaiseGameObjectFloat(engine::GameObject* go, float d) {
    Walk([go, d](GameEventListeners& l) { l.RaiseGameObjectFloat(go, d); });
    if (!OnSomeoneDied.empty()) OnSomeoneDied.Invoke(go, d);
    FollowUp();
}

void GameEvent::RegisterListener(GameEventListeners* listener) {
    const std::string& n = listener->gameObject().name;
    // Names are kept once each, so two objects with the same name share one entry; delivery uses
    // the pointers in `listeners`.
    if (std::find(registeredListeners.begin(), registeredListeners.end(), n) == registeredListeners.end())
        registeredListeners.push_back(n);
    // A second registration is ignored, otherwise the listener would answer twice to one raise.
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}
void GameEvent::UnregisterListener(GameEventListeners* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end()) return;
    const auto position = static_cast<std::size_t>(it - listeners.begin());
    listeners.erase(it);
    // With A, B and C, `next` is 2 while C answers. If C removes A (position 0), `next` drops to 1
    // and B, now at index 0, is still served. The outer walks of nested raises are corrected the
    // same way.
    for (WalkCursor* w = walks_; w; w = w->outer)
        if (position < w->next) --w->next;
}

// ---- GameEventListeners

void GameEventListeners::OnEnable() {
    if (Event) Event->RegisterListener(this);
}
void GameEventListeners::OnDisable() {
    if (Event) Event->UnregisterListener(this);
}

engine::Routine GameEventListeners::Delay(float seconds, OnDelay onDelay) {
    co_await engine::WaitForSeconds{seconds};
    onDelay();
}
engine::Routine GameEventListeners::DelayInt(float seconds, int value) {
    co_await engine::WaitForSeconds{seconds};
    // The value was fixed at the raise, but OnRaiseInt is used only now, so the handlers it holds
    // after the wait are the ones called.
    OnRaiseInt.Invoke(value);
}

void GameEventListeners::RaiseEmpty() {
    if (delay > 0) {
        // Each raise starts its own routine, so two raises within the delay lead to two calls.
        StartCoroutine(Delay(delay, OnDelay::Of<engine::Event<>>(&OnRaiseEmpty, &engine::Event<>::Invoke)));
    } else {
        OnRaiseEmpty.Invoke();
    }
}
void GameEventListeners::RaiseInt(int value) {
    if (delay > 0) StartCoroutine(DelayInt(delay, value));
    else OnRaiseInt.Invoke(value);
}
// From here on `delay` is not consulted: these kinds reach their callback within the raise itself.
void GameEventListeners::RaiseFloat(float v) { OnRaiseFloat.Invoke(v); }
void GameEventListeners::RaiseString(const std::string& v) { OnRaiseString.Invoke(v); }
void GameEventListeners::RaiseBool(bool v) { OnRaiseBool.Invoke(v); }
void GameEventListeners::RaiseVector3(const engine::Vector3& p) { OnRaiseVector3.Invoke(p); }
void GameEventListeners::RaiseIntVector3(int v, const engine::Vector3& p) { OnRaiseIntVector3.Invoke(v, p); }
void GameEventListeners::RaiseTransform(engine::Transform* t) { OnRaiseTransform.Invoke(t); }
void GameEventListeners::RaiseInteractable(IInterActable* i) { OnRaiseInteractable.Invoke(i); }
void GameEventListeners::RaiseGameObjectFloat(engine::GameObject* go, float d) { OnRaiseGameObjectFloat.Invoke(go, d); }

}  // namespace DataSystem
