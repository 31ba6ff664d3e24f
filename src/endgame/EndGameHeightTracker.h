#pragma once
// Measures how high the character climbs on the end slope, every frame from `TrackHeight` until
// the walk resumes, and keeps the slope's visual and the arrow marker at the character's height.
#include "core/FloatValue.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Transform.h"

class EndGameHeightTracker : public engine::Component {
public:
    // Settings.
    DataSystem::FloatValue* achievedHeight = nullptr;
    // State.
    engine::Ref<engine::Transform> trackedPlayer;
    // Settings.
    engine::Ref<engine::Transform> arrowTrackHead;
    engine::Ref<engine::Transform> slope;

    void TrackHeight(engine::Transform* player);
    void StopTracking();
    void SetScale(const engine::Vector3& scale);
    // On the ticker's frame tick while tracking.
    void TrackingStep();

    void OnDisable() override;
};
