/*
 * Show starts the hint if the level allows it; Update then slides the hand and hides the hint at
 * the first drag. `dragged_` is never cleared here, so later Show calls do nothing.
 */
#include "interface/DragHint.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace game {

void DragHint::Show() {
    if (dragged_ || showing_) return;
    if (!startedLevel || startedLevel->Value != 1 || (bonusLoaded && bonusLoaded->Value)) return;
    showing_ = true;
    t_ = 0;
    if (shown) shown->SetActive(true);
}

void DragHint::Update() {
    if (!showing_) return;
    const float dt = world().unscaledDeltaTime();
    if (!dragged_) {
        const auto& screen = world().Singleton<engine::Screen>();
        // A 1080-pixel width at 0.03 gives 32.4 pixels; the floor of 1 keeps a zero width from
        // counting a still finger.
        const float enough = dragShare * static_cast<float>(std::max(1, screen.width));
        for (const engine::Finger& f : engine::TouchInput::For(world()).fingers())
            if (!f.startedOverGui && std::fabs(f.screenPosition.x - f.startScreenPosition.x) >= enough) dragged_ = true;
    }
    if (dragged_) {
        showing_ = false;
        if (shown) shown->SetActive(false);
        return;
    }
    t_ += dt;
    // Eased there and back: the hand lingers at the ends as a finger would.
    const float phase = std::fmod(t_, period) / period;
    // With period 1.6 and sweep 80, x is -80 at 0 s, 0 at 0.4 s and 80 at 0.8 s.
    const float x = -std::cos(phase * 2 * 3.14159265f) * sweep;
    if (engine::RectTransform* h = hand.lookup()) h->anchoredPosition.x = x;
}

}  // namespace game
