#pragma once
// The steering bot of headless runs (`rungs sim`, the level benchmark): a script of presses and
// drags fed through the real input path.
#include "engine/Input.h"

namespace game {

// After the start press at `start`, drags a finger from lane to lane and back until `until`, the
// way a player weaves between rows of parts.
void ScriptLanes(engine::InputScript& script, double start, double until);

}  // namespace game
