/*
 * Gives a gate its type and locks it, and turns the character's trigger contacts into global
 * events. A touched gate's type is read back through its type worker and sent along; an enemy
 * contact raises the hit event unless reporting is off.
 */
#include "ladders/LadderTypeGateHandler.h"

#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "ladders/LadderTypeWorker.h"
// The enemy marker belongs to the forward drive's files.
#include "player/EnemyHandler.h"

void LadderTypeGateHandler::InitializeGate(int value) {
    typeWorker->setIgnore = true;
    typeWorker->InitToRandom(value);
}

void LadderTypeGateHandler::InitializeGate(const LadderTypeDefinition& ltd) {
    typeWorker->SetNewDefinition(ltd);
    // Locked last, because SetNewDefinition returns early once the flag is true.
    typeWorker->setIgnore = true;
}

LadderTypes LadderTypeGateHandler::GetGateType() const { return typeWorker->GetMyLadderType(); }

void GateTypeChangerHandler::OnTriggerEnter(engine::Collider& other) {
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (auto* gate = other.gameObject().GetComponent<LadderTypeGateHandler>()) {
        if (!events.OnLaderTypeChanged.empty()) events.OnLaderTypeChanged.Invoke(gate->GetGateType());
        return;
    }
    if (!over && other.gameObject().GetComponent<EnemyHandler>() && !events.OnEnemyHit.empty())
        events.OnEnemyHit.Invoke();
}
