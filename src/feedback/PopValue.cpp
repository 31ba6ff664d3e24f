/*
 * Shows values on popups, reusing the container's children in rotation. Awake publishes the
 * instance that pop() returns and Start takes the camera; PopHere then activates the next child,
 * moves it to the screen point and hands the number to its handler. PopFeedback works apart from
 * the rotation and instantiates a new copy of its template on every call.
 */
#include "feedback/PopValue.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/Log.h"
#include "feedback/PopupValueDisplayHandler.h"

PopValue* PopValue::pop() { return engine::World::Current().Instance<PopValue>(); }

void PopValue::Awake() { world().Instance<PopValue>() = this; }
void PopValue::OnDestroy() {
    auto& slot = world().Instance<PopValue>();
    // Cleared only while it still points here, so an instance created later keeps its place.
    if (slot == this) slot = nullptr;
}

void PopValue::Start() { cam_main = engine::Camera::main(); }

void PopValue::PopHere(const engine::Vector3& worldSpacePosition, int32_t value) {
    engine::Transform& container = transform();
    const int count = container.childCount();
    // The scenes give the container at least one popup; without one there is nothing to show.
    if (count == 0) return;
    // The counter is public and the number of children can change, so an index out of range starts
    // over at 0.
    if (childCounter < 0 || childCounter >= count) childCounter = 0;

    engine::GameObject& popup = container.GetChild(childCounter).gameObject();
    popup.SetActive(true);
    // Tried again in case Start found no camera. Without one the popup stays where it was but
    // still shows its value.
    if (!cam_main) cam_main = engine::Camera::main();
    if (engine::Camera* cam = cam_main.lookup()) {
        if (auto* rect = popup.GetComponent<engine::RectTransform>()) {
            engine::Vector3 screen = cam->WorldToScreenPoint(worldSpacePosition);
            rect->SetScreenPosition({screen.x, screen.y});
        }
    }
    if (auto* handler = popup.GetComponent<PopupValueDisplayHandler>()) handler->SetPopup(value);

    ++childCounter;
    if (childCounter > count - 1) childCounter = 0;
}

void PopValue::PopFeedback(std::string_view value) {
    engine::RectTransform* rect = myRect.lookup();
    if (!popupValue || !rect) {
        engine::LogError(gameObject().name + ": PopFeedback needs its template and its rect");
        return;
    }
    engine::Transform& parent = rect->transform();
    engine::GameObject& copy =
        world().Instantiate(*popupValue, parent.position(), engine::math::Identity(), &parent);
    parent.localPosition(engine::Vector3(0));
    rect->anchoredPosition = {0, 0};
    if (auto* label = copy.GetComponentInChildren<engine::Text>()) label->text(value);
}
