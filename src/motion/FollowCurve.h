#pragma once
// A prop that walks along the level's sampled curve: at most one point per frame and one per
// 0.01 s, round and round all of the curve's points.
#include "engine/Component.h"

class FollowCurve : public engine::Component {
public:
    int positionCounter = 0;
    double nextStepTime = 0;

    void Update() override;
};
