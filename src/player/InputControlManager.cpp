#include "player/InputControlManager.h"

#include "engine/World.h"

using namespace engine;

void InputControlManager::Awake() {
    input_ = &TouchInput::For(world());
    for (FingerData& slot : fingersData) slot = FingerData{};
}

void InputControlManager::OnEnable() {
    // Paired with OnDisable, so a manager switched off and on again keeps the simulation.
    input_->EnableTouchSimulation();
    input_->onFingerDown.Add(this, &InputControlManager::FingerDown);
    input_->onFingerUp.Add(this, &InputControlManager::FingerUp);
    input_->onFingerMove.Add(this, &InputControlManager::FingerMove);
    activeTouches = input_->fingers();
    for (auto* injector : world().FindObjectsOfType<IReferenceInjector<InputControlManager>>())
        injector->SetMeUp(this);
}

void InputControlManager::OnDisable() {
    input_->onFingerDown.Remove(this, &InputControlManager::FingerDown);
    input_->onFingerUp.Remove(this, &InputControlManager::FingerUp);
    input_->onFingerMove.Remove(this, &InputControlManager::FingerMove);
    input_->DisableTouchSimulation();
}

void InputControlManager::SetupFInger(FingerData& slot, const Finger& finger) {
    slot.index = finger.index;
    slot.position = slot.oldPosition = finger.screenPosition;
    slot.touching = true;
    slot.deltaMovement = Vector2{0};
}

void InputControlManager::FingerDown(const Finger& finger) {
    if (finger.startedOverGui || input_->IsPointerOverGui(finger.screenPosition) || !finger.touching) return;
    // Every free slot takes the finger: with both free, both follow it, and a second finger
    // finds none until the first lifts.
    for (FingerData& slot : fingersData)
        if (!slot.touching) SetupFInger(slot, finger);
    touching = true;
    OnFingerDown.Invoke(true, finger.screenPosition);
}

// Only a finger held in a slot counts: matching the number alone would let a finger whose press
// went to the interface (or a lifted slot's old number) take a slot without coming down in it.
void InputControlManager::FingerMove(const Finger& finger) {
    bool tracked = false;
    for (const FingerData& slot : fingersData) tracked |= slot.touching && slot.index == finger.index;
    if (!tracked) return;
    touching = moving = true;
    OnFingerMove.Invoke(finger.screenPosition);
    for (FingerData& slot : fingersData) {
        if (!slot.touching || slot.index != finger.index) continue;
        slot.position = finger.screenPosition;
        slot.deltaMovement = finger.screenPosition - slot.oldPosition;
        slot.oldPosition = finger.screenPosition;
    }
}

void InputControlManager::FingerUp(const Finger& finger) {
    for (FingerData& slot : fingersData)
        if (slot.index == finger.index) slot.touching = false;
    OnFingerDown.Invoke(false, finger.screenPosition);
    touching = moving = false;
}

void InputControlManager::Update() {
    activeTouches = input_->fingers();
    if (!moving) return;
    std::size_t best = 0;
    float bestLength = -1;
    for (std::size_t i = 0; i < fingersData.size(); ++i) {
        const FingerData& slot = fingersData[i];
        const float length = glm::length(slot.deltaMovement);
        if (slot.touching && length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    OnFingerDataMoveDelta.Invoke(fingersData[best].deltaMovement);
}
