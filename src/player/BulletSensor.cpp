/*
 * The destruction does not depend on the haptic, which is skipped when there is no instance.
 */
#include "player/BulletSensor.h"

#include "engine/Collider.h"
#include "engine/World.h"
#include "feedback/CallHaptic.h"

void BulletSensor::OnTriggerEnter(engine::Collider& other) {
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
    world().Destroy(other.gameObject());
}
