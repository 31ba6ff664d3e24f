#include "feedback/BlipManager_Chained.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "feedback/BlipManager.h"

void BlipManager_Chained::Start() {
    if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
    // The renderer's own copy of its look, and room for the look a run starts from, are made as
    // the level starts rather than on the frame the flight lands.
    if (engine::MeshRenderer* r = meshRenderer.lookup()) start_.CopyPropertiesFrom(*r->material());
}

void BlipManager_Chained::ColorBlipRunner() {
    if (blipInProgress) return;
    blipMatCounter = 0;
    StartCoroutine(Chain());
}

engine::Routine BlipManager_Chained::Chain() {
    engine::Ref<engine::MeshRenderer> renderer = meshRenderer;
    if (!renderer) {
        blipInProgress = false;
        co_return;
    }
    // Every step starts again from the look the object had when the run began.
    start_.CopyPropertiesFrom(*renderer->material());
    const engine::Material& start = start_;
    float c = 0;
    for (;;) {
        if (blipMatCounter >= static_cast<int32_t>(blipToMat.size())) {
            blipInProgress = false;
            co_return;
        }
        blipInProgress = true;
        engine::Material* target = blipToMat[static_cast<std::size_t>(blipMatCounter)];
        while (c <= matTransitionDuration) {
            c += engine::Time::deltaTime();
            if (c >= 0 && target) renderer->material()->Lerp(start, *target, BlipRatio(c, matTransitionDuration));
            co_await engine::NextFrame{};
        }
        ++blipMatCounter;
        c = 0;
        // The look holds a while before the last step.
        if (blipMatCounter == static_cast<int32_t>(blipToMat.size()) - 1) c = -lastMatDelay;
        co_await engine::NextFrame{};
    }
}

void BlipManager_Chained::ManualBlipOn() {
    if (blipOn) return;
    blipOn = true;
    StopAllCoroutines();
    StartCoroutine(TurnOn());
}

void BlipManager_Chained::ManualBlipOff() {
    if (!blipOn) return;
    blipOn = false;
    StopAllCoroutines();
    StartCoroutine(TurnOff());
}

engine::Routine BlipManager_Chained::TurnOn() {
    blipMatCounter = 1;
    engine::Ref<engine::MeshRenderer> renderer = meshRenderer;
    if (!renderer || blipToMat.size() < 2 || !blipToMat[1]) co_return;
    const std::unique_ptr<engine::Material> start = renderer->material()->Clone();
    float c = 0;
    while (c <= matTransitionDuration) {
        c += engine::Time::deltaTime();
        renderer->material()->Lerp(*start, *blipToMat[1], BlipRatio(c, matTransitionDuration));
        co_await engine::NextFrame{};
    }
}

engine::Routine BlipManager_Chained::TurnOff() {
    blipMatCounter = 0;
    engine::Ref<engine::MeshRenderer> renderer = meshRenderer;
    if (!renderer || blipToMat.empty() || !blipToMat[0]) co_return;
    float c = 0;
    // From the material being changed itself: each frame takes a growing share of what is left.
    while (c <= matTransitionDuration) {
        c += engine::Time::deltaTime();
        engine::Material& current = *renderer->material();
        current.Lerp(current, *blipToMat[0], BlipRatio(c, matTransitionDuration));
        co_await engine::NextFrame{};
    }
}

void BlipManager_Chained::SetCustomMat(engine::Material* start) {
    if (blipToMat.size() < 3)
        engine::LogError(gameObject().name + ": a custom blip material needs a chain of at least three materials");
    if (!blipToMat.empty()) blipToMat[0] = start;
    if (blipToMat.size() > 2) blipToMat[2] = start;
    if (start) {
        if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
        if (engine::MeshRenderer* r = meshRenderer.lookup()) r->material(*start);
    }
}
