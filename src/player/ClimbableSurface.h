#pragma once
// The marker of every object the character can climb: walls, steps and the end slope. EndGame
// makes a climb on it the end-game climb, which never fails; FailSurface drops every carried part
// when a climb on it starts.
#include "engine/Component.h"
#include "engine/Math.h"

class ClimbableSurface : public engine::Component {
public:
    bool EndGame = false;
    bool FailSurface = false;
    engine::Vector3 height{0};

    engine::Vector3 GetMyHeight() const { return height; }
    // The unique instance number of the surface's object.
    int GetMyId() const;
};
