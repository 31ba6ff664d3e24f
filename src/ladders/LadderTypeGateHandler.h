#pragma once
// Colour gates and the character's sensor that turns gate and enemy contacts into the game-wide
// type-changed and enemy-hit events.
#include "core/LadderTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"

struct LadderTypeDefinition;
class LadderTypeWorker;

class LadderTypeGateHandler : public engine::Component {
public:
    engine::Ref<LadderTypeWorker> typeWorker;  // holds the gate's type and paints the gate

    // Both forms leave the gate ignoring definitions for the rest of the level.
    void InitializeGate(int value);
    void InitializeGate(const LadderTypeDefinition& ltd);
    LadderTypes GetGateType() const;
};

class GateTypeChangerHandler : public engine::Component {
public:
    bool over = false;  // when true, enemy contacts are not reported

    void OnTriggerEnter(engine::Collider& other) override;
};
