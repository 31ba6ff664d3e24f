#pragma once
// For each collected crystal: an icon that flies from above the carried stack to the crystal
// counter, a "+N" text popup beside it, and a pulse of the counter when the icon arrives. Prepared
// icons and texts are reused in rotation. Reached through `RealWorldToUIPopupDisplay::rwPop()`.
#include <cstdint>
#include <vector>

#include "core/IntValue.h"
#include "engine/Curve.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/UI.h"

class IPopupOrigin;

// One icon in flight.
struct PopupLerper {
    engine::Vector3 startPos{};
    engine::Ref<engine::RectTransform> rect;
    float lerpCounter = 0;
};

class RealWorldToUIPopupDisplay : public engine::Component {
public:
    // The last display created.
    static RealWorldToUIPopupDisplay* rwPop();

    // Settings.
    engine::Ref<engine::Transform> popupHolder;
    engine::Ref<engine::Transform> textParent;
    engine::Ref<engine::RectTransform> lerpPoint;
    float lerpDuration = 0.5f;
    engine::Vector3 lerpPointMaxPopScale{1.3f, 1.3f, 1.3f};
    float popDuration = 0.25f;
    engine::AnimationCurve popCurve;
    DataSystem::IntValue* reachedMultiplier = nullptr;

    // State.
    std::vector<engine::Ref<engine::RectTransform>> childrenRects;
    int32_t childCounter = 0;
    int32_t textPopupChildCounter = 0;
    float popCoutner = 0;
    std::vector<PopupLerper> lerpers;
    // The carried stack, found before the first frame (the stack implements the origin).
    engine::Ref<IPopupOrigin> stackWorker;
    engine::Ref<engine::Camera> cam_main;

    // `worldSpacePosition` is not used: the popups start above the carried stack.
    void PopHere(const engine::Vector3& worldSpacePosition);
    // On the ticker's frame tick while icons fly, and while the counter pulses.
    void FlightStep();
    void PulseStep();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
