/*
 * Takes an effect from the scene's pool, places it here, and only then activates it and emits, so
 * that it does not appear at its previous place.
 */
#include "feedback/ParticleWorker.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "services/ObjectPooler.h"

void ParticleWorker::PlayParticle() {
    GameLogic::ObjectPooler* pooler = GameLogic::ObjectPooler::op();
    if (!pooler) {
        engine::LogError(DebugName() + ": PlayParticle with no object pool in the scene");
        return;
    }
    engine::ParticleSystem* effect = pooler->GetOneParticle(selectedid);
    // A missing effect is passed over silently, while a missing pool is logged.
    if (!effect) return;
    effect->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    // Pooled effects are parked inactive; an inactive effect would emit particles nobody sees.
    effect->gameObject().SetActive(true);
    effect->Emit(10);
}
