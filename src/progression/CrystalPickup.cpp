/*
 * Collects a crystal once, on touch or at the end of a scripted move. Both ways go through PickUp,
 * which plays the effects, raises the pick-up event and deactivates the object. SetPosition hands
 * the move to the service ticker, whose calls to PositionWorker go on until the time is up.
 */
#include "progression/CrystalPickup.h"

#include <algorithm>

#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "feedback/CallHaptic.h"
#include "feedback/RealWorldToUIPopupDisplay.h"
#include "services/ObjectPooler.h"
#include "services/ServiceTicker.h"

// No tag is checked here: whatever enters the trigger collects the crystal.
void CrystalPickup::OnTriggerEnter(engine::Collider&) { PickUp(); }

void CrystalPickup::PickUp() {
    if (used) return;
    // Set before the effects and the event, so a handler that leads back here cannot count the
    // crystal twice.
    used = true;
    const engine::Vector3 here = transform().position();
    // The burst, the popup and the buzz are the scene's services; a bare world may lack them and
    // the crystal still counts.
    if (GameLogic::ObjectPooler* pool = GameLogic::ObjectPooler::op()) {
        if (engine::ParticleSystem* burst = pool->GetOneParticle(1)) {
            burst->transform().position(here);
            burst->gameObject().SetActive(true);
            burst->Emit(5);
        }
    }
    if (RealWorldToUIPopupDisplay* popups = RealWorldToUIPopupDisplay::rwPop()) popups->PopHere(here);
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnCrystalPickedUp.Invoke();
    gameObject().SetActive(false);
}

void CrystalPickup::SetPosition(const engine::Vector3& startPoint, const engine::Vector3& endPoint) {
    start = startPoint;
    end = endPoint;
    ServiceTicker::st()->AddSubscriber(this, &CrystalPickup::PositionWorker);
}

void CrystalPickup::PositionWorker() {
    counter += engine::Time::deltaTime();
    // A duration of zero or less goes straight to the end, and the clamp stops a late frame from
    // overshooting: 0.6 s of 0.5 gives 1, not 1.2.
    const float t = std::clamp(duratino > 0 ? counter / duratino : 1.0f, 0.0f, 1.0f);
    engine::Transform* mover = transform().parent() ? transform().parent() : &transform();
    mover->position(start + (end - start) * t);
    if (duratino <= counter) {
        ServiceTicker::st()->RemoveSubscriber(this, &CrystalPickup::PositionWorker);
        // For a crystal already collected on the way this does nothing, yet the special event is
        // still raised.
        PickUp();
        if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnCrystalPickedUpSpecial.Invoke();
    }
}

void CrystalPickup::OnDestroy() {
    // Destroyed in mid-move, it would otherwise stay subscribed to the ticker.
    if (ServiceTicker* st = ServiceTicker::st()) st->RemoveSubscriber(this, &CrystalPickup::PositionWorker);
}
