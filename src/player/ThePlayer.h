#pragma once
// Marks the character's object; at the level's success it switches off every component on it.
#include "engine/Component.h"

class ThePlayer : public engine::Component {
public:
    // Wired to the level-success event.
    void ONGameSuccessHandler();
};
