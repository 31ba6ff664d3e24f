#pragma once
// Stand-in for the forward drive until the character's own components land: runs the character
// along the built level once started; at the foot of the end slope the level counts as won.
#include "engine/Component.h"
#include "engine/GameObject.h"

class TransformPositioner;

namespace game {

class StandInRun : public engine::Component {
public:
    float speed = 8;  // units per second
    bool running = false;
    engine::Ref<engine::GameObject> endSlope;
    engine::Ref<TransformPositioner> positioner;  // on the same object, found before the first frame

    void Begin() { running = true; }
    void Start() override;
    void Update() override;
};

}  // namespace game
