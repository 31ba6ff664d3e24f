#pragma once
// The second touch path: tracks fingers in two slots from the touch input's finger events,
// reports every frame the movement of the finger that moved most, and hands itself to every
// component of the scene that asks for it.
#include <array>
#include <vector>

#include "core/IReferenceInjector.h"
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

// One tracked finger.
struct FingerData {
    int index = 0;
    engine::Vector2 deltaMovement{0};  // at the finger's last move event
    engine::Vector2 position{0};
    engine::Vector2 oldPosition{0};
    bool touching = false;  // the slot is in use
};

// Something that can be tapped through the depth-based touch; nothing in the game is, yet.
class ITappable {
public:
    virtual ~ITappable() = default;
    virtual int MyID() const = 0;
    virtual void Tap() = 0;
};

class InputControlManager : public engine::Component {
public:
    engine::Event<bool, engine::Vector2> OnFingerDown;  // down (true) or up, screen position
    engine::Event<engine::Vector2> OnFingerMove;
    engine::Event<engine::Vector2> OnFingerDataMoveDelta;
    std::array<FingerData, 2> fingersData{};
    std::vector<engine::Finger> activeTouches;
    bool touching = false;
    bool moving = false;

    bool Touching() const { return touching; }

    void SetupFInger(FingerData& slot, const engine::Finger& finger);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void FingerDown(const engine::Finger& finger);
    void FingerMove(const engine::Finger& finger);
    void FingerUp(const engine::Finger& finger);
    engine::TouchInput* input_ = nullptr;
};
