#pragma once
// The first level's hint that the character is steered by dragging: a hand that slides from side
// to side along a track under "DRAG TO STEER", shown from the start press until the player's first
// drag, then gone for good.
#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace game {

class DragHint : public engine::Component {
public:
    engine::Ref<engine::RectTransform> hand;
    engine::Ref<engine::GameObject> shown;  // the hint's own objects, hidden until the run starts
    float sweep = 80;                      // half the hand's travel, in screen pixels
    float period = 1.6f;                   // seconds for one sweep there and back
    // A finger that has moved this share of the screen's width since it came down is a drag.
    float dragShare = 0.03f;
    // Only the first level teaches: the level the run started (1 for the first) and the bonus flag.
    DataSystem::IntValue* startedLevel = nullptr;
    DataSystem::BoolValue* bonusLoaded = nullptr;

    void Show();
    bool dragged() const { return dragged_; }

    void Update() override;

private:
    bool showing_ = false, dragged_ = false;
    float t_ = 0;
};

}  // namespace game
