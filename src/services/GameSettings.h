#pragma once
// Level tuning numbers kept in the scene; nothing reads them.
#include "engine/Component.h"

class GameSettings : public engine::Component {
public:
    float Radius = 0;
    float SpeedOfLevel = 0;
    float ForwardDistance = 0;
};
