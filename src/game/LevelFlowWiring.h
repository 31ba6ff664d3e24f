#pragma once
// The level flow's wiring: what the start press, a won and a lost level set off (the run's first
// states, analytics, the save, the end screen and the reload for the next level).
#include "engine/World.h"
#include "game/CharacterTemplate.h"
#include "interface/GameInterface.h"
#include "game/SceneServices.h"

namespace game {

void WireLevelFlow(engine::World& w, const SceneAssets& a, const Services& s, const Interface& ui,
                   const Character& character);

}  // namespace game
