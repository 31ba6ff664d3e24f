#pragma once
// The scene's haptics caller: preset impacts with one shared cooldown, and an asset through which
// templates and response lists reach it.
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Haptics.h"

class CallHaptic : public engine::Component {
public:
    // The scene's caller, set when it is created.
    static CallHaptic* _aInstance();

    float hapticFrequency = 0.1f;  // minimum seconds between cooled-down impacts
    double nextHaptic = 0;          // game time before which they are skipped

    // Light, medium and heavy share the cooldown; light plays a medium impact.
    void HapticLight();
    void HapticMedium();
    void HeavyHaptic();
    // At once, outside the cooldown.
    void ManualHaptic(engine::HapticTypes type);

    void Awake() override;
    void OnDestroy() override;

private:
    void Cooled(engine::HapticTypes type);
};

class CallHaptic_Scriptable : public engine::Asset {
public:
    void HapticLight();
    void HapticMedium();
};
