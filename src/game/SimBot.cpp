/*
 * Scripts drags weaving middle, left, middle, right; each starts in the lane where the previous
 * one ended.
 */
#include "game/SimBot.h"

#include "engine/Rendering.h"

namespace game {

void ScriptLanes(engine::InputScript& script, double start, double until) {
    const auto& s = engine::Screen::Current();
    const float y = static_cast<float>(s.height) * 0.35f;
    const float mid = static_cast<float>(s.width) * 0.5f;
    const float lane = static_cast<float>(s.width) * 0.12f;
    const float lanes[] = {mid, mid - lane, mid, mid + lane};
    int at = 0;
    // With start 0, drags run 1.0 to 1.3, then 2.5 to 2.8; each ends before `until`.
    for (double t = start + 1.0; t + 0.4 < until; t += 1.5) {
        const float from = lanes[at % 4], to = lanes[(at + 1) % 4];
        script.Drag(t, t + 0.3, {from, y}, {to, y}, 1);
        ++at;
    }
}

}  // namespace game
