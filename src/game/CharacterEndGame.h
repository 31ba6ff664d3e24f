#pragma once
// The end game on the character's own object: the flight that the end-game state starts, the
// diamond spawner that lays out its path and the follower that glides along it. The multipliers
// come from the content's end piece (through the world's game setup), the rest from the tuning.
#include "engine/GameObject.h"
#include "game/Tuning.h"

namespace game {

void AddEndGame(engine::GameObject& character, const Tuning& tuning);

}  // namespace game
