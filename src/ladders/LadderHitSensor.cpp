/*
 * Passes a touch with an obstacle on to the ladder part that holds the sensor, through the same
 * call the crawler makes for a climbed part, then announces it through two global events.
 */
#include "ladders/LadderHitSensor.h"

#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "ladders/IStackable.h"
#include "ladders/LadderStackWorker.h"

void LadderHitSensor::OnEnable() {
    stackable = gameObject().GetComponentInParent<IStackable>(true);
    stackWOrker = gameObject().GetComponentInParent<LadderStackWorker>(true);
}

void LadderHitSensor::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().GetComponent<LadderObstacle>()) return;
    // OnEnable may have found no part, so the ancestors are searched again.
    if (!stackable) stackable = gameObject().GetComponentInParent<IStackable>(true);
    if (!stackable) return;
    stackable->OnClimbNotify();
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (!events.OnLadderHitObstacle.empty()) events.OnLadderHitObstacle.Invoke(stackable.get());
    if (!events.OnPlayerSlowdownReuqested.empty()) events.OnPlayerSlowdownReuqested.Invoke();
}
