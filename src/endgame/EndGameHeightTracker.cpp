/*
 * Publishes the character's distance from this object while the climb lasts and moves the arrow
 * and slope with it. TrackHeight subscribes to the ticker and to the resume event; StopTracking
 * undoes both, whether called by that event or by OnDisable.
 */
#include "endgame/EndGameHeightTracker.h"

#include "core/GlobalEventHolder.h"
#include "engine/World.h"
#include "services/ServiceTicker.h"

void EndGameHeightTracker::TrackHeight(engine::Transform* player) {
    trackedPlayer = player;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnMovementResumed.Add(this, &EndGameHeightTracker::StopTracking);
    ServiceTicker::st()->AddSubscriber(this, &EndGameHeightTracker::TrackingStep);
}

void EndGameHeightTracker::StopTracking() {
    if (ServiceTicker* st = ServiceTicker::st()) st->RemoveSubscriber(this, &EndGameHeightTracker::TrackingStep);
    // Leaving the resume event as well: a later resume has nothing left to freeze.
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnMovementResumed.Remove(this, &EndGameHeightTracker::StopTracking);
}

// Needs a slope; GoFly checks for one before calling.
void EndGameHeightTracker::SetScale(const engine::Vector3& scale) { slope->localScale(scale); }

void EndGameHeightTracker::TrackingStep() {
    const engine::Vector3 player = trackedPlayer->position();
    // The straight-line distance, not just the rise: 3 along and 4 up count as 5.
    achievedHeight->MyValue(engine::math::Distance(player, transform().position()));
    if (engine::Transform* arrow = arrowTrackHead.lookup()) {
        const engine::Vector3 p = arrow->position();
        arrow->position({p.x, player.y, p.z});
    }
    if (engine::Transform* s = slope.lookup()) {
        const engine::Vector3 p = s->position();
        // Only y follows the player, 0.2 below.
        s->position({p.x, player.y - 0.2f, p.z});
    }
}

void EndGameHeightTracker::OnDisable() { StopTracking(); }
