/*
 * Eases the play camera's distance and vertical framing each frame towards targets worked out from
 * the number of carried parts. Start takes the camera's own distance as the empty-stack end of
 * that range.
 */
#include "ladders/LadderStackCameraFOV.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/VirtualCamera.h"
#include "engine/World.h"
#include "ladders/LadderStackWorker.h"

void LadderStackCameraFOV::Start() {
    stackWorker = GetComponent<LadderStackWorker>();
    if (engine::GameObject* cam = world().FindWithTag("CMV_PlayCam"))
        cmv_virtual = cam->GetComponent<engine::VirtualCamera>();
    if (cmv_virtual) startFOV = cmv_virtual->cameraDistance;
}

void LadderStackCameraFOV::Update() {
    if (!stackWorker || !cmv_virtual || maxStackNumberToMaxFOV == 0) return;
    // Linear in the stack size and not clamped: a stack beyond the end values pulls further back.
    const float share = static_cast<float>(stackWorker->ladderStacked.size()) /
                        static_cast<float>(maxStackNumberToMaxFOV);
    const float targetY = camYOffset.x + (camYOffset.y - camYOffset.x) * share;
    // From 10 to 20 over 30 parts, 15 parts aim at 15 and 45 parts at 25.
    const float targetDistance = startFOV + (maxFov - startFOV) * share;
    // The cap makes a long frame land on the target instead of overshooting it.
    const float k = std::min(1.0f, engine::Time::deltaTime() * camDistanceChangeSpeed);
    engine::VirtualCamera& cam = *cmv_virtual;
    cam.cameraDistance += (targetDistance - cam.cameraDistance) * k;
    cam.screenY += (targetY - cam.screenY) * k;
}
