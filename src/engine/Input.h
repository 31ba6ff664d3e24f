#pragma once
// Touch input: fingers on the screen (the mouse is one while its button is held) and the
// per-frame drag report the game steers by. Front ends push raw events through the plain
// interface (the window's event pump, a headless script, a bot); the frame's input phase turns
// them into fingers, gives a press to the interface first (pointer-down), then raises finger
// down, move and up in the order the events came.
//
// Positions are screen pixels from the bottom left, as the UI and Camera::WorldToScreenPoint use.
// A scaled movement is a movement divided by the screen's scale (dpi / 96), so a drag of one
// centimetre reads the same on every screen.
#include <functional>
#include <vector>

#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/World.h"

namespace engine {

// The screen's scale: its dpi over the 96 dpi of a plain desktop screen (1 when unknown).
float ScreenScale();

struct Finger {
    int index = 0;                  // lowest free number when it came down; the mouse is one too
    Vector2 screenPosition{};       // now
    Vector2 lastScreenPosition{};   // at the previous frame's input phase
    Vector2 startScreenPosition{};  // where it came down
    Vector2 moveDelta{};            // the movement of its last move event
    double startTime = 0;           // game time when it came down
    bool touching = false;          // false once lifted (it stays listed until the next frame)
    bool down = false;              // came down this frame
    bool up = false;                // lifted this frame
    bool startedOverGui = false;    // its press went to an interface element

    // Movement since the previous frame, in pixels and scaled.
    Vector2 screenDelta() const { return screenPosition - lastScreenPosition; }
    Vector2 scaledDelta() const { return screenDelta() / ScreenScale(); }
    Vector2 scaledMoveDelta() const { return moveDelta / ScreenScale(); }
};

class TouchInput : public System {
public:
    // The current world's input, added to the world on first use (SetUpWorld adds it up front).
    static TouchInput& Current();
    static TouchInput& For(World& world);

    // The plain interface. Events queue up and take effect in the next input phase.
    void FingerDown(int index, const Vector2& position);
    void FingerMove(int index, const Vector2& position);
    void FingerUp(int index, const Vector2& position);
    // The mouse: a finger of its own while the button is held, when mouse-as-finger is on.
    void MouseDown(const Vector2& position);
    void MouseMove(const Vector2& position);
    void MouseUp(const Vector2& position);
    // The lowest finger number not in use (queued presses included), for a pump that maps device
    // ids to fingers.
    int FreeIndex() const;

    // The mouse is a finger in a desktop build; a component that wants touch simulation switched
    // on for its lifetime enables and disables it in pairs.
    bool mouseIsFinger = true;
    void EnableTouchSimulation() { ++simulationUsers_; }
    void DisableTouchSimulation() { if (simulationUsers_ > 0) --simulationUsers_; }
    bool touchSimulation() const { return mouseIsFinger || simulationUsers_ > 0; }

    // Called at the start of every input phase, before the queued events are taken: a headless
    // script or bot pushes this frame's events from here.
    std::function<void(TouchInput&)> driver;

    Event<const Finger&> onFingerDown;
    Event<const Finger&> onFingerMove;
    Event<const Finger&> onFingerUp;

    // The fingers of this frame: touching ones and those lifted this frame, in the order they
    // came down.
    const std::vector<Finger>& fingers() const { return fingers_; }
    const Finger* FindFinger(int index) const;
    int touchCount() const;
    // True when an interface element that takes presses lies under the point.
    bool IsPointerOverGui(const Vector2& position) const;

    void Input() override;
    void OnSceneUnloading() override;

    TouchInput();

private:
    enum class Phase { Down, Move, Up };
    struct Raw { Phase phase; int index; Vector2 position; };
    Finger* Find(int index);
    void Take(Raw e);  // by value: listeners may queue more events while it runs

    std::vector<Raw> pending_;
    std::vector<Finger> fingers_;
    int mouseFinger_ = -1;  // the finger the held mouse button is, -1 when up
    int simulationUsers_ = 0;
};

// Reports every frame the scaled movement of the touching fingers (their average), for drags
// that steer. Fingers whose press went to the interface are left out unless asked otherwise.
class FingerDragReporter : public Component {
public:
    bool ignoreStartedOverGui = true;
    int requiredFingerCount = 0;  // 0: any number of fingers
    float sensitivity = 1;
    // Runs every frame while a qualifying finger touches, with the scaled movement × sensitivity.
    ResponseList<Vector2> onDelta;

    void Update() override;
};

// Timed finger events played into the input of a headless run: taps and straight drags at
// given game times. Attach it as the input's driver.
class InputScript {
public:
    InputScript& Tap(double time, const Vector2& position, int finger = 0);
    // Down at `from` at `start`, moving in a straight line every frame, up at `to` at `end`.
    InputScript& Drag(double start, double end, const Vector2& from, const Vector2& to, int finger = 0);
    // Feeds the events due by the current game time.
    void Feed(TouchInput& input, double time);
    void AttachTo(TouchInput& input);
    bool finished() const;

private:
    struct Step { double start, end; Vector2 from, to; int finger; bool downSent = false, upSent = false; };
    std::vector<Step> steps_;
};

}  // namespace engine
