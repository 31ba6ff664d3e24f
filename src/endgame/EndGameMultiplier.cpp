/*
 * Prepares the multiplier row on activation and answers for it during the climb. OnEnable places
 * the row, computes slab widths, creates the first slab and hands values to the slabs among its
 * children, then schedules the event subscription. When the end climb is reached, the chosen child
 * blips and the multiplier event is raised. GetReachedMultiplier works apart from this, from the
 * player's x and the thresholds.
 */
#include "endgame/EndGameMultiplier.h"

#include "core/GlobalEventHolder.h"
#include "endgame/MultiplierSlab.h"
#include "engine/World.h"
#include "feedback/BlipManager_Chained.h"
#include "player/ThePlayer.h"

void EndGameMultiplier::Awake() { RegisterInvokable("InvokeSubscription", [this] { InvokeSubscription(); }); }

void EndGameMultiplier::OnEnable() {
    engine::Transform& row = transform();
    // Detached, so the former parent's moves no longer carry the row.
    row.SetParent(nullptr, true);
    const engine::Vector3 p = row.position();
    row.position({p.x, -5, p.z});

    // The returns here and before the slab is created also skip the subscription and the player
    // lookup at the end.
    if (!requestedDistance) return;
    requestedDistance->MyValue(300);

    slabWidths.clear();
    const float w = MultiplierNumber > 0 ? requestedDistance->MyValue() / static_cast<float>(MultiplierNumber) : 0;
    for (int32_t i = 0; i < MultiplierNumber; ++i) {
        const float c = multiplierScaleCurve.Evaluate(static_cast<float>(i) / static_cast<float>(MultiplierNumber));
        // The curve blends between double and half the even width. With 300 over 10 slabs, w is
        // 30: c = 0 gives 60, c = 1 gives 15.
        slabWidths.push_back(0.5f * w * c + 2 * w * (1 - c));
    }

    if (!multiplierSlab || slabWidths.empty()) return;
    const engine::Vector3 at = row.position();
    world().Instantiate(*multiplierSlab, {at.x + 0.5f * slabWidths[0], at.y, at.z}, engine::math::Identity());

    if (!multiplierValues.empty()) {
        std::size_t j = 0;
        for (engine::Transform* child : row.children()) {
            if (child->gameObject().GetComponent<BlipManager_Chained>()) {
                // The slab's landing volume may be a child of the slab it lands on.
                MultiplierSlab* slab = child->gameObject().GetComponentInChildren<MultiplierSlab>(true);
                if (!slab) break;  // a blip without its slab stops the handing out here
                slab->SlabValue(multiplierValues[j]);
            }
            // The index advances for children without a blip too, so values follow the child
            // order. With three values, the fourth child is matched with the first value again.
            if (++j >= multiplierValues.size()) j = 0;
        }
    }

    Invoke("InvokeSubscription", 0.2f);
    player = world().FindObjectOfType<ThePlayer>();
}

void EndGameMultiplier::InvokeSubscription() {
    // Activated again, the row schedules this again; one subscription is enough.
    if (subscribed_) return;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->OnEndClimbReached.Add(this, &EndGameMultiplier::OnEndClimbReached);
        subscribed_ = true;
    }
}

void EndGameMultiplier::OnEndClimbReached() {
    // The index is a setting, so it is checked against the list; the event below is raised even
    // when no child blips.
    if (reachedChildIndex >= 0 && static_cast<std::size_t>(reachedChildIndex) < usableChildren.size()) {
        if (engine::Transform* child = usableChildren[static_cast<std::size_t>(reachedChildIndex)].lookup()) {
            if (auto* blip = child->gameObject().GetComponent<BlipManager_Chained>()) blip->ColorBlipRunner();
        }
    }
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnMultiplierReached.Invoke(1);
}

int32_t EndGameMultiplier::GetReachedMultiplier() const {
    int32_t result = 0;
    const engine::Component* p = player.lookup();
    if (!p || multiplierHeights.empty()) return result;
    const float x = p->transform().position().x;
    const float last = multiplierHeights.back();
    for (std::size_t i = 0; i < multiplierHeights.size(); ++i) {
        // Thresholds ascend, so the last one passed wins: with 10, 20 and 30, x = 25 gives the
        // second value.
        if (x >= multiplierHeights[i] && i < multiplierValues.size()) result = multiplierValues[i];
        // The maximum takes over 1.5 before the last threshold, at 28.5 in that example.
        if (x >= last - 1.5f && maxMultiplier) result = maxMultiplier->MyValue();
    }
    return result;
}

void EndGameMultiplier::OnDestroy() {
    if (!subscribed_) return;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnEndClimbReached.Remove(this, &EndGameMultiplier::OnEndClimbReached);
}
