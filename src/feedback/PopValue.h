#pragma once
// Gains shown where they happen: a "+N" at the screen point of a world position, on one of a
// fixed set of prepared text popups (the children of this container) taken in rotation.
#include <cstdint>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/UI.h"

namespace engine {
struct Template;  // engine/World.h
}

class IPopupable {
public:
    virtual ~IPopupable() = default;
    virtual void PopHere(const engine::Vector3& worldSpacePosition, int32_t value) = 0;
};

class PopValue : public engine::Component, public IPopupable {
public:
    // The last one created.
    static PopValue* pop();

    // State.
    int32_t childCounter = 0;
    engine::Ref<engine::Camera> cam_main;  // taken before the first frame

    // Settings.
    const engine::Template* popupValue = nullptr;  // what PopFeedback copies
    engine::Ref<engine::RectTransform> myRect;      // where the copies go

    void PopHere(const engine::Vector3& worldSpacePosition, int32_t value) override;
    void PopFeedback(std::string_view value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
