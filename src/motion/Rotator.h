#pragma once
// Turns an object about its local z axis: ping-pong between two angles, once from the left angle
// to the right one (`toFixedPosition`), or on and on (`continuous`).
#include "engine/Component.h"
#include "engine/Math.h"

class Rotator : public engine::Component {
public:
    float leftAncor = -45;   // degrees about local z
    float rightAncor = 45;
    float speedOfRotation = 1;
    engine::Vector3 startPosition{0};
    bool continuous = false;
    bool toFixedPosition = false;
    float movementCounter = 0;
    bool changeDirection = false;

    void OnEnable() override;
    void Update() override;

private:
    engine::Quaternion Between() const;
};
