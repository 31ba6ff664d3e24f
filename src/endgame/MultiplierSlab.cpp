#include "endgame/MultiplierSlab.h"

#include "endgame/LevelWin.h"
#include "engine/Collider.h"
#include "engine/World.h"
#include "player/AnimationHandler.h"

void LandingTrigger::Start() { animHandler = world().FindObjectOfType<AnimationHandler>(); }

void LandingTrigger::OnTriggerEnter(engine::Collider&) {
    if (completed) return;
    completed = true;
    // Only the first landing of the level wins; this trigger still plays its own response.
    LevelWin::Land(animHandler.lookup(), LandingReason(), "multiplier request");
    OnSlabHit.Invoke();
}

void FailSafeTrigger::Start() {
    transform().SetParent(nullptr, true);
    LandingTrigger::Start();
}
