/*
 * Blends a renderer's own material towards a target and back, in coroutines that move one step per
 * frame. Start settles which renderer is used, and each run asks Chosen for it and ends at once if
 * there is no renderer or no target. A run clones the look it finds before changing anything,
 * because the live material is overwritten every frame and the way back needs a fixed look to aim
 * for.
 */
#include "feedback/BlipManager.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

float BlipRatio(float c, float duration) {
    if (duration > 0) return c / duration;
    return c > 0 ? 1.0f : 0.0f;
}

void BlipManager::Start() {
    // A skinned renderer is a mesh renderer to the type system; here they are told apart.
    for (engine::MeshRenderer* m : gameObject().GetComponents<engine::MeshRenderer>()) {
        if (!dynamic_cast<engine::SkinnedMeshRenderer*>(m)) {
            meshRenderer = m;
            break;
        }
    }
    // A plain mesh renderer wins; the skinned one is searched for only when no plain one was found
    // or set.
    if (meshRenderer) {
        useMeshRenderer = true;
    } else {
        skinnedMeshRenderer = GetComponent<engine::SkinnedMeshRenderer>();
        if (skinnedMeshRenderer) useSkinnedMeshRenderer = true;
        else if (!useMeshRenderer && !useSkinnedMeshRenderer)
            engine::LogError("No mesh renderer set on " + gameObject().name);
    }
}

engine::Renderer* BlipManager::Chosen() const {
    if (useMeshRenderer) return meshRenderer.lookup();
    if (useSkinnedMeshRenderer) return skinnedMeshRenderer.lookup();
    return nullptr;
}

void BlipManager::ColorBlipOnce() { StartCoroutine(BlipOnce()); }
void BlipManager::ColorBlippingRepeatedly() { StartCoroutine(BlipRepeatedly()); }

engine::Routine BlipManager::BlipOnce() {
    engine::Ref<engine::Renderer> renderer = Chosen();
    if (!renderer || !blipToMat) co_return;
    const std::unique_ptr<engine::Material> start = renderer->material()->Clone();
    const float duration = blipDuration;
    float c = 0;
    // The test comes before the step, so the last ratio is above 1: with 0.5 s and frames of 0.2
    // s, c runs 0.2, 0.4, 0.6.
    while (c <= duration) {
        c += engine::Time::deltaTime();
        renderer->material()->Lerp(*start, *blipToMat, BlipRatio(c, duration));
        co_await engine::NextFrame{};
    }
    // Counts c back down to zero, so at c = 0.1 of 0.5 s the blend is 0.8 of the way home.
    while (c >= 0) {
        c -= engine::Time::deltaTime();
        renderer->material()->Lerp(*blipToMat, *start, 1.0f - BlipRatio(c, duration));
        co_await engine::NextFrame{};
    }
}

engine::Routine BlipManager::BlipRepeatedly() {
    engine::Ref<engine::Renderer> renderer = Chosen();
    if (!renderer || !blipToMat) co_return;
    const std::unique_ptr<engine::Material> start = renderer->material()->Clone();
    const float duration = blipDuration;
    float c = 0;
    while (c <= duration) {
        c += engine::Time::deltaTime();
        // Maps the sine from -1..1 to 0..1. It follows game time rather than c, so a pulse can
        // begin anywhere in the wave.
        float t = (std::sin(static_cast<float>(engine::Time::time()) * repeatedBlippingSpeed) + 1.0f) / 2.0f;
        renderer->material()->Lerp(*start, *blipToMat, t);
        co_await engine::NextFrame{};
    }
    // The way back takes half a second whatever the pulse lasted.
    c = 0;
    while (c <= 0.5f) {
        c += engine::Time::deltaTime();
        renderer->material()->Lerp(*blipToMat, *start, 2.0f * c);
        co_await engine::NextFrame{};
    }
}
