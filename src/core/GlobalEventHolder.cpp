/*
 * Each type has one slot in the world; the holder fills its own in Awake.
 */
#include "core/GlobalEventHolder.h"

#include "engine/World.h"

GlobalEventHolder* GlobalEventHolder::geh() { return engine::World::Current().Instance<GlobalEventHolder>(); }

void GlobalEventHolder::Awake() { world().Instance<GlobalEventHolder>() = this; }
void GlobalEventHolder::OnDestroy() {
    auto& slot = world().Instance<GlobalEventHolder>();
    // A later holder may have taken the slot, so only its occupant clears it.
    if (slot == this) slot = nullptr;
}

namespace DataSystem {
EventSystemScriptable*& EventSystemScriptable::aInstance() {
    return engine::World::Current().Instance<EventSystemScriptable>();
}
}  // namespace DataSystem
