#pragma once
// Flashes an object's look towards a target material and back, once or as a pulse, by blending
// its renderer's own material property by property a little more every frame.
#include "engine/Component.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"

class BlipManager : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    bool useMeshRenderer = false;
    bool useSkinnedMeshRenderer = false;
    engine::Material* blipToMat = nullptr;
    float blipDuration = 0.5f;
    float repeatedBlippingSpeed = 6.0f;  // radians per second

    // Towards the target over blipDuration, then back over as long.
    void ColorBlipOnce();
    // Pulses for blipDuration, then returns to the own look in 0.5 s.
    void ColorBlippingRepeatedly();

    void Start() override;

private:
    engine::Renderer* Chosen() const;
    engine::Routine BlipOnce();
    engine::Routine BlipRepeatedly();
};

// t of a blend over `duration` seconds after `c` of them; a zero duration jumps at once.
float BlipRatio(float c, float duration);
