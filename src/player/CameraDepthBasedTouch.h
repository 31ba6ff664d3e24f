/*
 * Joins an input manager, handed in through SetMeUp, to the scene under the finger. Both event
 * handlers feed one private step that needs the camera found in Start, and the selection fields
 * carry over from touch to touch.
 */
#pragma once
// Turns touches into a world point in front of the main camera and taps tappable objects under
// the finger.
#include <string>

#include "core/IReferenceInjector.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Physics.h"

namespace engine {
class Camera;
}
namespace DataSystem {
class Vector3Value;
}
class InputControlManager;

class CameraDepthBasedTouch : public engine::Component, public IReferenceInjector<InputControlManager> {
public:
    engine::Ref<engine::Camera> cam_main;
    // Optional: when null, no point is published but tapping still works.
    DataSystem::Vector3Value* touchPosition = nullptr;
    // Kept so that the subscriptions can be taken off the same manager later.
    engine::Ref<InputControlManager> icm;
    engine::LayerMask objectDetectionLayer = engine::Physics::DefaultRaycastLayers;
    int selectedID = 0;
    bool selected = false;
    // Name of the last object the ray hit, tappable or not.
    std::string hitObject;

    void SetMeUp(InputControlManager* myReference) override;
    void OnFingerMove(engine::Vector2 position);
    void OnFingerTouch(bool touched, engine::Vector2 position);

    void Start() override;
    void OnDestroy() override;

private:
    void TouchAt(engine::Vector2 position);
};
