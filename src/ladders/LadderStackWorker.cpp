/*
 * Keeps the carried ladder parts in ladderStacked, ordered bottom to top, and moves them on and
 * off the stack. Parts join at the top through AcceptStacker and leave from the top, from a hit
 * part upwards, or all together. currentStackHead is the part the next one is put on, so it has to
 * follow changes to the list. Around a climb, parts are first marked, then RemoveClimbedLadder
 * drops the marked ones and leaves the rest without a parent, and ReAssignRemainingLadder seats
 * those on the anchor again.
 */
#include "ladders/LadderStackWorker.h"

#include <algorithm>

#include "core/GlobalEventHolder.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Haptics.h"
#include "engine/Rigidbody.h"
#include "engine/Transform.h"
#include "feedback/CallHaptic.h"
#include "feedback/PopValue.h"
#include "feedback/Sounder.h"
#include "ladders/LadderStackSensor.h"
#include "ladders/LadderTypeWorker.h"

using namespace engine;

namespace {

Transform& TransformOf(const Ref<IStackable>& part) { return part->GetTransformable()->GetMyTransform(); }

void RaiseSlowdown() {
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    if (!events.OnPlayerSlowdownReuqested.empty()) events.OnPlayerSlowdownReuqested.Invoke();
}

}  // namespace

void LadderStackWorker::OnEnable() {
    sndr = GetComponent<Sounder>();
    EnsureSensor();
}

// The carried parts are out of the physics world; the anchor's sensor meets what they meet.
void LadderStackWorker::EnsureSensor() {
    // AcceptStacker calls this again for each matching part, so a stackHead assigned after
    // OnEnable still gets its sensor. Once sensor_ is set, the call ends here.
    if (!stackHead || sensor_) return;
    GameObject& anchor = stackHead->gameObject();
    LadderStackSensor* sensor = anchor.GetComponent<LadderStackSensor>();
    if (!sensor) sensor = &anchor.AddComponent<LadderStackSensor>();
    sensor->stack = this;
    sensor_ = sensor;
}

void LadderStackWorker::Start() {
    // Room for a tall stack, so stacking a part in a frame takes nothing from the heap.
    ladderStacked.reserve(kReservedParts);
    if (stackHead) stackHead->transform().ReserveChildren(kReservedParts);
    StartCoroutine(SubscribeLater());
}

Routine LadderStackWorker::SubscribeLater() {
    // Until this wait is over, obstacle and enemy events do not reach the stack.
    co_await WaitForSeconds{0.2f};
    GlobalEventHolder& events = *GlobalEventHolder::geh();
    events.OnLadderHitObstacle.Add(this, &LadderStackWorker::OnObstaclehit);
    events.OnEnemyHit.Add(this, &LadderStackWorker::OnEnemyHitHandler);
}

void LadderStackWorker::AcceptStacker(Collider* other) {
    if (!other) return;
    GameObject& go = other->gameObject();
    Ref<IStackable> part = go.GetComponent<IStackable>();
    // The Stacked flag also marks used-up parts: a part of the wrong type gets it below, so
    // touching it again costs nothing more.
    if (part && !part->Stacked()) {
        if (part->GetLadderType() == currentType) {
            EnsureSensor();
            // The list is tested as well as currentStackHead, because emptying the stack on an
            // enemy hit or a lost last part leaves currentStackHead on a part that is gone. The
            // first part rests on the anchor body, later ones on the current top.
            if (!ladderStacked.empty() && currentStackHead) part->SetOnStack(currentStackHead.get());
            else part->SetOnStack(*stackHead);
            TransformOf(part).SetParent(&stackHead->transform());
            part->Touched(false);
            ladderStacked.push_back(part);
            ladderStacked.front()->DontReadHits(true);
            if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HeavyHaptic();
            if (PopValue* popup = PopValue::pop()) {
                // popupCoordinates.x is the offset along z, not x; y is the height.
                const Vector3 at = transform().position() + Vector3(0, popupCoordinates.y, popupCoordinates.x);
                popup->PopHere(at, 1);
            }
        } else {
            // A part of another type costs one carried part: a stack of 5 drops to 4. An empty
            // stack loses nothing, yet the part is used up all the same.
            LoseTopPart();
            // Consumed: it stays where it lies and never counts again.
            part->Stacked(true);
        }
        if (!ladderStacked.empty()) currentStackHead = ladderStacked.back();
    }
    // Checked apart from the part test above, so a collider with this tag needs no IStackable.
    if (go.CompareTag("LoseOne")) {
        LoseTopPart();
        if (!ladderStacked.empty()) currentStackHead = ladderStacked.back();
    }
}

// Leaves currentStackHead on the part just removed, so callers must point it at the new top. An
// empty stack gives no haptic and no slowdown.
void LadderStackWorker::LoseTopPart() {
    if (ladderStacked.empty()) return;
    Ref<IStackable> top = ladderStacked.back();
    top->RemoveFromStack();
    ladderStacked.pop_back();
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticMedium();
    RaiseSlowdown();
}

IStackable* LadderStackWorker::GetLastLadder() const {
    return ladderStacked.empty() ? nullptr : ladderStacked.back().lookup();
}

void LadderStackWorker::UpdateCurrentStackType(const LadderTypeDefinition& typeDefinition) {
    if (sndr) sndr->PlaySoundHandler("GatePass");
    // Later pickups are compared with this type. The parts already carried are converted along
    // with it, so the stack stays of one type.
    currentType = typeDefinition.myType;
    for (const Ref<IStackable>& part : ladderStacked) part->SetLadderType(typeDefinition);
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HeavyHaptic();
}

void LadderStackWorker::OnObstaclehit(IStackable* stackable) {
    auto it = std::find(ladderStacked.begin(), ladderStacked.end(), stackable);
    if (it == ladderStacked.end()) return;
    const std::size_t k = static_cast<std::size_t>(it - ladderStacked.begin());
    // k stays put because each erase moves the next part down into its place. With 6 parts and a
    // hit on index 2, the parts at 2 to 5 leave and those at 0 and 1 remain.
    while (k < ladderStacked.size()) {
        Ref<IStackable> part = ladderStacked[k];
        part->OnClimbNotify();
        part->RemoveFromStack();
        ladderStacked.erase(ladderStacked.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (!ladderStacked.empty()) currentStackHead = ladderStacked.back();
}

void LadderStackWorker::OnEnemyHitHandler() {
    // Raised once per hit, even with an empty stack, while the haptic below plays for each part
    // lost.
    RaiseSlowdown();
    while (!ladderStacked.empty()) {
        Ref<IStackable> part = ladderStacked.front();
        part->OnClimbNotify();
        part->RemoveFromStack();
        ladderStacked.erase(ladderStacked.begin());
        if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->ManualHaptic(HapticTypes::HeavyImpact);
    }
}

// Strips the stack as an enemy hit does, but without slowdown or haptics.
void LadderStackWorker::GameOverHandler() {
    while (!ladderStacked.empty()) {
        Ref<IStackable> part = ladderStacked.front();
        part->OnClimbNotify();
        part->RemoveFromStack();
        ladderStacked.erase(ladderStacked.begin());
    }
}

// Only marks the parts; they stay in the list until RemoveClimbedLadder takes them out.
void LadderStackWorker::AllLadderClimbed() {
    for (const Ref<IStackable>& part : ladderStacked) part->OnClimbNotify();
}

void LadderStackWorker::DeParent() {
    for (const Ref<IStackable>& part : ladderStacked) TransformOf(part).SetParent(nullptr);
}

// Undoes DeParent by hanging each listed part under the anchor again; the argument is not read.
void LadderStackWorker::StiffenTheLadder(float) {
    for (const Ref<IStackable>& part : ladderStacked) TransformOf(part).SetParent(&stackHead->transform());
}

void LadderStackWorker::RefreshStack() {
    if (ladderStacked.empty()) return;
    for (const Ref<IStackable>& part : ladderStacked) {
        part->DontReadHits(false);
        part->Touched(false);
    }
    // Set after the loop has cleared the flag on each part, since the bottom part may be a
    // different one than before.
    ladderStacked.front()->DontReadHits(true);
}

void LadderStackWorker::RemoveClimbedLadder() {
    for (const Ref<IStackable>& part : ladderStacked) {
        // The erase below asks PendingRemoval a second time, so RemoveFromStack must leave that
        // flag on. It has to run first, as an erased part can no longer be reached through the
        // list.
        if (part->PendingRemoval()) part->RemoveFromStack();
        TransformOf(part).SetParent(nullptr);
    }
    // Exactly the condemned parts leave the list. Climbed parts are the lowest ones, but a part
    // condemned by an obstacle while it lay in the level carries the flag onto the stack too;
    // dropping the bottom part for every flag found would leave such a stack's healthy parts
    // hanging in the air, kinematic and out of the list.
    std::erase_if(ladderStacked, [](const Ref<IStackable>& part) { return part->PendingRemoval(); });
    currentStackHead = ladderStacked.empty() ? nullptr : ladderStacked.back();
}

void LadderStackWorker::ReAssignRemainingLadder() {
    if (ladderStacked.empty()) {
        currentStackHead = nullptr;
        return;
    }
    Ref<IStackable> bottom = ladderStacked.front();
    bottom->SetOnStack(*stackHead);
    TransformOf(bottom).rotation(stackHead->transform().rotation());
    currentStackHead = bottom;
    // Goes bottom to top because each part is seated on, and takes its rotation from, the one
    // below, which must already be in place. currentStackHead climbs along and ends on the new
    // top.
    for (std::size_t i = 1; i < ladderStacked.size(); ++i) {
        Ref<IStackable> part = ladderStacked[i];
        Transform& t = TransformOf(part);
        t.SetParent(nullptr);
        part->SetOnStackImmediate(currentStackHead.get());
        t.rotation(TransformOf(currentStackHead).rotation());
        currentStackHead = part;
        part->Touched(false);
    }
    // The loop detached the parts above the bottom one; this makes them children of the anchor
    // again, as the stack sensor expects of carried parts.
    StiffenTheLadder(1);
}

Vector3 LadderStackWorker::PopupOriginPosition() const { return transform().position(); }
