#pragma once
// Steps an object's look through a chain of materials (the slabs of the multiplier row light up
// this way), and switches it between an "off" and an "on" look by hand.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"

class BlipManager_Chained : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::MeshRenderer> meshRenderer;  // the one on the object when not set
    std::vector<engine::Material*> blipToMat;        // 0: the "off" look, 1: the "on" look
    float matTransitionDuration = 1;
    float lastMatDelay = 0;

    // State.
    int32_t blipMatCounter = 0;
    bool blipInProgress = false;
    bool blipOn = false;

    // Runs the chain once; ignored while a run is going on.
    void ColorBlipRunner();
    void ManualBlipOn();
    void ManualBlipOff();
    // Puts `start` at entries 0 and 2 of the chain and shows it at once.
    void SetCustomMat(engine::Material* start);

    void Start() override;

private:
    // The look a run starts again from at every step, kept between runs so that a run started
    // mid-flight takes nothing from the heap.
    engine::Material start_;
    engine::Routine Chain();
    engine::Routine TurnOn();
    engine::Routine TurnOff();
};
