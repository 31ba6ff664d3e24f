#pragma once
// Ping-pong between two local x positions, after a start delay; `speedOfMovement` is passes per
// second. It heads for the right end first unless it starts at it.
#include "engine/Component.h"
#include "engine/Math.h"

class Mover : public engine::Component {
public:
    float leftAncor = -1;
    float rightAncor = 1;
    float speedOfMovement = 1;
    engine::Vector3 left{0};
    engine::Vector3 right{0};
    engine::Vector3 startPosition{0};
    float movementCounter = 0;  // 0...1 from left to right
    bool changeDirection = false;
    float delayMovement = 1;    // seconds before it starts

    void OnEnable() override;
    void Update() override;
};
