#pragma once
// Pulls the play camera back and shifts the framed target as the carried stack grows.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class VirtualCamera;
}
class LadderStackWorker;

class LadderStackCameraFOV : public engine::Component {
public:
    engine::Ref<LadderStackWorker> stackWorker;
    engine::Ref<engine::VirtualCamera> cmv_virtual;  // of the object tagged "CMV_PlayCam"
    float startFOV = 0;
    float maxFov = 20;
    int maxStackNumberToMaxFOV = 30;
    engine::Vector2 camYOffset{0.5f, 0.5f};  // x at an empty stack, y at maxStackNumberToMaxFOV
    float camDistanceChangeSpeed = 2.5f;

    void Start() override;
    void Update() override;
};
