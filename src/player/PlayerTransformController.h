#pragma once
// Offsets a model holder within a square by the reported finger movement while moving forward
// on its own.
#include "core/IReferenceInjector.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class InputControlManager;

class PlayerTransformController : public engine::Component, public IReferenceInjector<InputControlManager> {
public:
    engine::Ref<InputControlManager> icm;
    engine::Ref<engine::Transform> modelHolder;
    float maxCircularOffset = 15;  // half the side of the square
    float touchSensitivity = 10;
    float deltaTouchX = 0;
    float deltaTouchY = 0;
    float forwardSpeed = 0;
    float movementLerpSpeed = 4;

    void SetMeUp(InputControlManager* myReference) override;
    void OnTouchMove(engine::Vector2 position);

    void FixedUpdate() override;
    void OnDestroy() override;
};
