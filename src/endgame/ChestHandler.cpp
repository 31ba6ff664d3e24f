/*
 * Ends the row at the chest. SpawnDiamonds creates diamond copies above the chest and sends each
 * crystal to a random spot around it. ChestSlab reports its first trigger entry to LevelWin and
 * then runs its own response list.
 */
#include "endgame/ChestHandler.h"

#include "endgame/LevelWin.h"
#include "engine/Collider.h"
#include "engine/World.h"
#include "player/AnimationHandler.h"
#include "progression/CrystalPickup.h"

void ChestHandler::SpawnDiamonds() {
    if (!diamond) return;
    engine::Random& random = world().random();
    const engine::Vector3 chest = transform().position();
    for (int32_t i = 0; i < numberOfDiamonds; ++i) {
        const float a = random.Range(0.1f, 0.4f);
        const float b = random.Range(-0.2f, 0.2f);
        engine::GameObject& copy = world().Instantiate(*diamond, chest + engine::Vector3(0, a, b), engine::math::Identity());
        CrystalPickup* crystal = copy.GetComponentInChildren<CrystalPickup>(true);
        if (!crystal) return;  // a template without its crystal: the burst stops here
        const engine::Vector3 s = random.insideUnitSphere();
        const float r = random.Range(2.0f, 5.0f);
        // Only x and z scatter, so the target keeps the chest's height: s = (0.5, 0.8, -0.2) with
        // r = 4 gives chest + (2, 0, -0.8).
        crystal->SetPosition(chest, chest + engine::Vector3(s.x * r, 0, s.z * r));
    }
}

void ChestSlab::SetPosition(const engine::Vector3& point) { transform().position(point); }

void ChestSlab::Start() { animHandler = world().FindObjectOfType<AnimationHandler>(); }

void ChestSlab::OnTriggerEnter(engine::Collider&) {
    if (completed) return;
    // Set before the calls below, so another entry during them does nothing.
    completed = true;
    LevelWin::Land(animHandler.lookup(), "ChestLanding");
    OnSlabHit.Invoke();
}
