/*
 * An accepted move raises the bar: after one at 3, requests at 1 are dropped until a reset at 3 or
 * more.
 */
#include "motion/TransformPositioner.h"

#include "engine/Transform.h"

void TransformPositioner::SetPosition(float x, float y, float z, int priority) {
    if (!ableToMove || priority < lastPrio) return;
    transform().position({x, y, z});
    lastPrio = priority;
}

void TransformPositioner::ResetPriority(int priority) {
    if (priority >= lastPrio) lastPrio = 0;
}
