#pragma once
// Simple movers for props: a constant drift (MoveOverTime), a constant turn every physics step
// (RotateObstacle), and a follower that trails chosen axes of a target (FollowMe).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Transform;
}

class MoveOverTime : public engine::Component {
public:
    engine::Vector3 direction{1, 0, 0};
    float speed = 1;
    bool _shouldMove = false;

    void SetShouldMove(bool value) { _shouldMove = value; }
    void Update() override;
};

class RotateObstacle : public engine::Component {
public:
    float speed = 1;
    engine::Vector3 rotationAxis{0, 1, 0};  // Euler degrees per second at speed 1, local axes

    void FixedUpdate() override;
};

class FollowMe : public engine::Component {
public:
    engine::Ref<engine::Transform> objectToFollow;
    engine::Vector3 folowAxes{1, 1, 1};  // 1 follows that coordinate, 0 pins it to 0
    float smoothFollow = 5;

    void FixedUpdate() override;
};
