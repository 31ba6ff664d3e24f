#include "feedback/CallHaptic.h"

#include "engine/Haptics.h"
#include "engine/World.h"

CallHaptic* CallHaptic::_aInstance() { return engine::World::Current().Instance<CallHaptic>(); }

void CallHaptic::Awake() {
    world().Instance<CallHaptic>() = this;
    // The world's haptics output is made now, with the scene, instead of at the first buzz.
    engine::Haptics::backend();
}
void CallHaptic::OnDestroy() {
    auto& slot = world().Instance<CallHaptic>();
    if (slot == this) slot = nullptr;
}

void CallHaptic::Cooled(engine::HapticTypes type) {
    const double now = engine::Time::time();
    if (!(now > nextHaptic)) return;
    nextHaptic = now + hapticFrequency;
    engine::Haptics::Play(type);
}

void CallHaptic::HapticLight() { Cooled(engine::HapticTypes::MediumImpact); }
void CallHaptic::HapticMedium() { Cooled(engine::HapticTypes::MediumImpact); }
void CallHaptic::HeavyHaptic() { Cooled(engine::HapticTypes::HeavyImpact); }
void CallHaptic::ManualHaptic(engine::HapticTypes type) { engine::Haptics::Play(type); }

// Without a caller in the scene there is nothing to feel.
void CallHaptic_Scriptable::HapticLight() {
    if (CallHaptic* c = CallHaptic::_aInstance()) c->HapticLight();
}
void CallHaptic_Scriptable::HapticMedium() {
    if (CallHaptic* c = CallHaptic::_aInstance()) c->HapticMedium();
}
