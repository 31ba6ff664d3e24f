/*
 * Flies icons from the carried stack to a counter on screen and pulses that counter when they
 * arrive. Awake collects and hides the icons, and Start finds the camera and the origin. PopHere
 * shows the next icon and text, queues a flight in lerpers and subscribes FlightStep to the
 * ticker; FlightStep moves the queued icons, and each arrival starts PulseStep. Both steps
 * unsubscribe themselves when their work is done, and OnDestroy removes both in case one is still
 * running.
 */
#include "feedback/RealWorldToUIPopupDisplay.h"

#include <algorithm>

#include "core/ExtensionMethods.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "feedback/IPopupOrigin.h"
#include "feedback/PopupValueDisplayHandler.h"
#include "services/ServiceTicker.h"

namespace {
// Where the rect's pivot sits on the screen: the point SetScreenPosition moves.
engine::Vector3 PivotOnScreen(const engine::RectTransform& rect) {
    // A rect at x = 100 with width 40 and pivot 0.5 gives x = 120.
    const engine::Rect r = rect.screenRect();
    return {r.x + rect.pivot.x * r.width, r.y + rect.pivot.y * r.height, 0};
}
}  // namespace

RealWorldToUIPopupDisplay* RealWorldToUIPopupDisplay::rwPop() {
    return engine::World::Current().Instance<RealWorldToUIPopupDisplay>();
}

void RealWorldToUIPopupDisplay::Awake() {
    world().Instance<RealWorldToUIPopupDisplay>() = this;
    if (engine::Transform* holder = popupHolder.lookup()) {
        for (engine::Transform* child : holder->children()) {
            childrenRects.emplace_back(child->gameObject().GetComponent<engine::RectTransform>());
            child->gameObject().SetActive(false);
        }
    }
    // Room for one flight per icon is reserved now, so that queuing up to that many allocates
    // nothing during play.
    lerpers.clear();
    lerpers.reserve(childrenRects.size());
}

void RealWorldToUIPopupDisplay::Start() {
    cam_main = engine::Camera::main();
    // The carried stack implements the origin.
    for (engine::Component* c : world().components()) {
        // Takes the first origin on an active object; empty entries in the component list are
        // skipped.
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        if (auto* origin = dynamic_cast<IPopupOrigin*>(c)) {
            stackWorker = origin;
            break;
        }
    }
}

void RealWorldToUIPopupDisplay::OnDestroy() {
    auto& slot = world().Instance<RealWorldToUIPopupDisplay>();
    if (slot == this) slot = nullptr;
    if (ServiceTicker* st = ServiceTicker::st()) {
        st->RemoveSubscriber(this, &RealWorldToUIPopupDisplay::FlightStep);
        st->RemoveSubscriber(this, &RealWorldToUIPopupDisplay::PulseStep);
    }
}

void RealWorldToUIPopupDisplay::PopHere(const engine::Vector3&) {
    engine::Transform* texts = textParent.lookup();
    // The scenes provide both containers with popups, the stack and a camera; without them a
    // crystal still counts, it just shows nothing.
    if (childrenRects.empty() || !texts || texts->childCount() == 0 || !stackWorker || !cam_main) return;
    // Icons and texts have separate counters because their containers may hold different numbers
    // of children.
    if (childCounter < 0 || childCounter >= static_cast<int32_t>(childrenRects.size())) childCounter = 0;
    if (textPopupChildCounter < 0 || textPopupChildCounter >= texts->childCount()) textPopupChildCounter = 0;

    engine::RectTransform* icon = childrenRects[static_cast<std::size_t>(childCounter)].lookup();
    engine::GameObject& text = texts->GetChild(textPopupChildCounter).gameObject();
    if (!icon) return;
    icon->gameObject().SetActive(true);
    text.SetActive(true);

    const engine::Vector2 offsets = stackWorker->PopupCoordinates();
    const engine::Vector3 origin =
        ExtensionMethods::WithAddY(ExtensionMethods::WithAddZ(stackWorker->PopupOriginPosition(), offsets.x), offsets.y);
    const engine::Vector3 screen = cam_main->WorldToScreenPoint(origin);
    icon->SetScreenPosition({screen.x, screen.y});
    if (auto* textRect = text.GetComponent<engine::RectTransform>()) textRect->SetScreenPosition({screen.x, screen.y});

    if (auto* handler = text.GetComponent<PopupValueDisplayHandler>()) {
        // No multiplier, or one whose value is 0, shows as +1; a value of 3 shows as +3.
        const int32_t m = reachedMultiplier ? reachedMultiplier->MyValue() : 0;
        handler->SetPopup(m == 0 ? 1 : m);
    }

    // The start is read after the icon has been moved, so it is the new place and not the one its
    // last flight ended at. The counter starts at the full duration and runs down.
    lerpers.push_back({PivotOnScreen(*icon), icon, lerpDuration});
    ServiceTicker::st()->AddSubscriber(this, &RealWorldToUIPopupDisplay::FlightStep);

    if (++textPopupChildCounter > texts->childCount() - 1) textPopupChildCounter = 0;
    if (++childCounter > static_cast<int32_t>(childrenRects.size()) - 1) childCounter = 0;
}

void RealWorldToUIPopupDisplay::FlightStep() {
    // The subscription ends on the tick after the last flight is gone, not inside the loop below.
    if (lerpers.empty()) {
        ServiceTicker::st()->RemoveSubscriber(this, &RealWorldToUIPopupDisplay::FlightStep);
        return;
    }
    // Worked out anew on every tick, so flights follow the counter if it moves.
    const engine::Vector3 target = PivotOnScreen(*lerpPoint) + engine::Vector3(-40, -80, 0);
    const float dt = engine::Time::deltaTime();
    for (std::size_t i = 0; i < lerpers.size();) {
        PopupLerper& l = lerpers[i];
        engine::RectTransform* icon = l.rect.lookup();
        if (!icon) {
            // Erasing shifts the next flight into index i, so i must not advance here. A flight
            // whose icon is gone is dropped without a pulse.
            lerpers.erase(lerpers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // With a duration of 1 s and 0.25 s left, t is 0.75. The clamp holds the icon at the
        // target once the counter drops below zero, and a duration of zero gives 1 on the first
        // tick.
        const float t = std::clamp(lerpDuration > 0 ? 1.0f - l.lerpCounter / lerpDuration : 1.0f, 0.0f, 1.0f);
        const engine::Vector3 at = l.startPos + (target - l.startPos) * t;
        icon->SetScreenPosition({at.x, at.y});
        // Lowered after the move, so with a positive duration the first step still draws the icon
        // at its start.
        l.lerpCounter -= dt;
        const engine::Vector3 d = PivotOnScreen(*icon) - target;
        // Arrival is judged by distance, not time. The limit is on the square, so it means a
        // distance of about 0.45.
        if (engine::math::SqrMagnitude(d) < 0.2f) {
            icon->gameObject().SetActive(false);
            lerpers.erase(lerpers.begin() + static_cast<std::ptrdiff_t>(i));
            // Every arrival replays the counter's pulse from its start; the ticker keeps one
            // subscription however many icons arrive during a pulse.
            popCoutner = 0;
            ServiceTicker::st()->AddSubscriber(this, &RealWorldToUIPopupDisplay::PulseStep);
            continue;
        }
        ++i;
    }
}

void RealWorldToUIPopupDisplay::PulseStep() {
    popCoutner += engine::Time::deltaTime();
    // Capped at the duration so that the last step, which still runs below after unsubscribing,
    // reads the curve exactly at 1.
    if (popCoutner >= popDuration) {
        popCoutner = popDuration;
        ServiceTicker::st()->RemoveSubscriber(this, &RealWorldToUIPopupDisplay::PulseStep);
    }
    const float c = popCurve.Evaluate(popDuration > 0 ? popCoutner / popDuration : 1.0f);
    const engine::Vector3 one(1, 1, 1);
    // A curve value of 0 gives scale 1 and a value of 1 gives the full pop scale; with a pop scale
    // of 1.5, a value of 0.5 gives 1.25.
    lerpPoint->transform().localScale(one + (lerpPointMaxPopScale - one) * c);
}
