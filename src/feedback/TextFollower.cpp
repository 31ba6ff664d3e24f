/*
 * Copies the target's position each physics step; without a target, stays put.
 */
#include "feedback/TextFollower.h"

void TextFollower::FixedUpdate() {
    if (engine::Transform* t = target.lookup()) transform().position(t->position());
}
