/*
 * Disables its object's whole component list, this component included.
 */
#include "player/ThePlayer.h"

#include "engine/GameObject.h"

void ThePlayer::ONGameSuccessHandler() {
    for (const auto& c : gameObject().components()) c->enabled(false);
}
