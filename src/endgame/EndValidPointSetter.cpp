#include "endgame/EndValidPointSetter.h"

#include "endgame/EndGameHeightTracker.h"
#include "engine/Collider.h"
#include "engine/World.h"
#include "player/ClimbableSurface.h"
#include "ladders/LadderManager.h"

void EndValidPointSetter::Awake() {
    // The entry volume may sit on a child of the slope, on a layer of its own.
    cSurface = gameObject().GetComponentInParent<ClimbableSurface>(true);
    if (cSurface) cSurface->EndGame = true;
    lm = world().FindObjectOfType<LadderManager>();
    tracker = gameObject().GetComponentInParent<EndGameHeightTracker>(true);
}

void EndValidPointSetter::OnTriggerEnter(engine::Collider& other) {
    if (triggered) return;
    triggered = true;
    // The slope's own position, also when the entry volume is a child of it.
    const engine::Vector3 slope = cSurface ? cSurface->transform().position() : transform().position();
    if (validHitPoint) validHitPoint->MyValue({slope.x, 1000, other.transform().position().z});
    if (!cSurface || !lm) return;
    lm->AcceptValidClimbable(cSurface.get());
    if (!tracker) return;
    tracker->TrackHeight(&lm->transform());
}

void EndTarget::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player") && !_called) _called = true;
}
