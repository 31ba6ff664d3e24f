#pragma once
// Pauses the damped rotator of its object while the character climbs, and lets it go 0.3 s after
// the climb's last step.
#include "engine/Component.h"
#include "engine/Object.h"

class VellManualRotate;
class LadderCrawler;

class StopRotationWhileClimbing : public engine::Component {
public:
    engine::Ref<VellManualRotate> rotate;
    engine::Ref<LadderCrawler> crawler;

    void StopRotation();
    void ResumeRotation();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
