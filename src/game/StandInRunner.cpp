/*
 * Moves its object along x while running; on reaching the end slope it stops there and reports the
 * win.
 */
#include "game/StandInRunner.h"

#include "core/GlobalEventHolder.h"
#include "engine/World.h"
#include "motion/TransformPositioner.h"
#include "services/LevelOutcome.h"

namespace game {

void StandInRun::Start() { positioner = gameObject().GetComponent<TransformPositioner>(); }

void StandInRun::Update() {
    if (!running) return;
    // The level stands from its builder's first frame on, which may be this one.
    if (!endSlope) endSlope = world().Find("EndSlope");
    const float endX = endSlope ? endSlope->transform().position().x : 0;
    engine::Vector3 p = transform().position();
    p.x += speed * engine::Time::deltaTime();
    const bool arrived = p.x >= endX;
    // Keeps a long frame from overshooting: at speed 8, 0.25 s from x = 99 gives 101, cut back to
    // an end at 100.
    if (arrived) p.x = endX;
    if (positioner) positioner->SetPosition(p.x, p.y, p.z, 1);
    else transform().position(p);
    if (!arrived) return;
    // Cleared so that later frames return at the top and the win is not raised again.
    running = false;
    LevelOutcome::Set(LevelOutcomeKind::Success);
    if (GlobalEventHolder* geh = GlobalEventHolder::geh(); geh && geh->OnGameSuccess) geh->OnGameSuccess->RaiseEmpty();
}

}  // namespace game
