/*
 * Steers the object's height along a shared list of points. Follow stores the list's address and
 * subscribes FollowStep, which first advances counter past points already behind, then eases y
 * towards the current one. The list must therefore outlive the subscription, which OnDestroy ends.
 */
#include "endgame/DiamondFollower.h"

#include <algorithm>

#include "engine/Time.h"
#include "services/ServiceTicker.h"

void DiamondFollower::Follow(const std::vector<engine::Vector3>& positions) {
    followPositions = &positions;
    ServiceTicker::st()->AddSubscriber(this, &DiamondFollower::FollowStep);
}

void DiamondFollower::FindNextCounter() {
    if (!followPositions) return;
    const auto& points = *followPositions;
    const float x = transform().position().x;
    for (std::size_t i = static_cast<std::size_t>(std::max(counter, 0)); i + 1 < points.size(); ++i) {
        // One call passes one point at most. With points at x 2, 5 and 8 and the object at 6, two
        // calls move counter from 0 to 2.
        if (points[i] != engine::Vector3(0) && x > points[i].x) {
            counter = static_cast<int32_t>(i + 1);
            return;
        }
    }
}

void DiamondFollower::FollowStep() {
    FindNextCounter();
    if (!followPositions || counter < 0 || static_cast<std::size_t>(counter) >= followPositions->size()) return;
    const engine::Vector3 point = (*followPositions)[static_cast<std::size_t>(counter)];
    // Points over the slab row lie far below the path; there the character comes down by itself.
    if (point.y <= -2.3f) return;
    engine::Vector3 p = transform().position();
    // A 0.02 s frame closes 4% of the gap; the cap at 1 stops a long frame from overshooting.
    p.y += (point.y - p.y) * std::min(1.0f, 2.0f * engine::Time::deltaTime());
    transform().position(p);
}

void DiamondFollower::OnDestroy() {
    if (ServiceTicker* st = ServiceTicker::st()) st->RemoveSubscriber(this, &DiamondFollower::FollowStep);
}
