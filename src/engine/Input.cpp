#include "engine/Input.h"

#include <algorithm>

#include "engine/Rendering.h"
#include "engine/UI.h"

namespace engine {

namespace {
constexpr float kReferenceDpi = 96;
constexpr std::size_t kQueueCapacity = 64;
constexpr std::size_t kFingerCapacity = 16;
}  // namespace

float ScreenScale() {
    const float dpi = Screen::Current().dpi;
    return dpi > 1 ? dpi / kReferenceDpi : 1.0f;
}

TouchInput::TouchInput() {
    // Room for a busy frame, so queueing and taking events never allocates while playing.
    pending_.reserve(kQueueCapacity);
    fingers_.reserve(kFingerCapacity);
}

TouchInput& TouchInput::For(World& world) {
    if (auto* input = world.GetSystem<TouchInput>()) return *input;
    return world.AddSystem(std::make_unique<TouchInput>());
}
TouchInput& TouchInput::Current() { return For(World::Current()); }

void TouchInput::FingerDown(int index, const Vector2& p) { pending_.push_back({Phase::Down, index, p}); }
void TouchInput::FingerMove(int index, const Vector2& p) { pending_.push_back({Phase::Move, index, p}); }
void TouchInput::FingerUp(int index, const Vector2& p) { pending_.push_back({Phase::Up, index, p}); }

void TouchInput::MouseDown(const Vector2& p) {
    if (!touchSimulation() || mouseFinger_ >= 0) return;
    mouseFinger_ = FreeIndex();
    FingerDown(mouseFinger_, p);
}
void TouchInput::MouseMove(const Vector2& p) {
    if (mouseFinger_ >= 0) FingerMove(mouseFinger_, p);
}
void TouchInput::MouseUp(const Vector2& p) {
    if (mouseFinger_ < 0) return;
    FingerUp(mouseFinger_, p);
    mouseFinger_ = -1;
}

int TouchInput::FreeIndex() const {
    // A number is in use from its queued press to its queued lift.
    for (int candidate = 0;; ++candidate) {
        bool used = false;
        for (const Finger& f : fingers_) used |= f.index == candidate && f.touching;
        for (const Raw& e : pending_) {
            if (e.index != candidate) continue;
            if (e.phase == Phase::Down) used = true;
            if (e.phase == Phase::Up) used = false;
        }
        if (!used) return candidate;
    }
}

Finger* TouchInput::Find(int index) {
    for (Finger& f : fingers_)
        if (f.index == index && f.touching) return &f;
    return nullptr;
}
const Finger* TouchInput::FindFinger(int index) const {
    for (const Finger& f : fingers_)
        if (f.index == index && f.touching) return &f;
    return nullptr;
}

int TouchInput::touchCount() const {
    int n = 0;
    for (const Finger& f : fingers_) n += f.touching ? 1 : 0;
    return n;
}

bool TouchInput::IsPointerOverGui(const Vector2& p) const {
    return ui::Raycast(World::Current(), p) != nullptr;
}

void TouchInput::Input() {
    if (driver) driver(*this);

    // Last frame's lifted fingers leave; the rest start the frame where they are.
    std::erase_if(fingers_, [](const Finger& f) { return !f.touching; });
    for (Finger& f : fingers_) {
        f.lastScreenPosition = f.screenPosition;
        f.down = false;
    }

    // Events queued while these are delivered wait for the next frame.
    const std::size_t n = pending_.size();
    for (std::size_t i = 0; i < n; ++i) Take(pending_[i]);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
}

void TouchInput::Take(Raw e) {
    World& world = World::Current();
    Finger* f = Find(e.index);
    switch (e.phase) {
    case Phase::Down: {
        if (f) return;  // a second press of a finger that is down: the device lost an up
        Finger nf;
        nf.index = e.index;
        nf.screenPosition = nf.lastScreenPosition = nf.startScreenPosition = e.position;
        nf.startTime = world.time();
        nf.touching = true;
        nf.down = true;
        fingers_.push_back(nf);
        // The interface sees the press first; the finger remembers that it was the interface's.
        const bool overGui = ui::PointerDown(world, e.position, e.index);
        // PointerDown may have queued events but never adds fingers, so the finger is still last.
        Finger& added = fingers_.back();
        added.startedOverGui = overGui;
        onFingerDown.Invoke(added);
        return;
    }
    case Phase::Move:
        if (!f || f->screenPosition == e.position) return;
        f->moveDelta = e.position - f->screenPosition;
        f->screenPosition = e.position;
        onFingerMove.Invoke(*f);
        return;
    case Phase::Up:
        if (!f) return;
        if (f->screenPosition != e.position) {
            f->moveDelta = e.position - f->screenPosition;
            f->screenPosition = e.position;
            onFingerMove.Invoke(*f);
            f = Find(e.index);
            if (!f) return;
        }
        f->touching = false;
        f->up = true;
        onFingerUp.Invoke(*f);
        return;
    }
}

void TouchInput::OnSceneUnloading() {
    // Fingers stay down across a reload; only the scene's subscribers go (they unsubscribe
    // themselves when disabled).
}

// ---- FingerDragReporter

void FingerDragReporter::Update() {
    const TouchInput& input = TouchInput::Current();
    Vector2 sum{0};
    int count = 0;
    for (const Finger& f : input.fingers()) {
        if (!f.touching && !f.up) continue;
        if (ignoreStartedOverGui && f.startedOverGui) continue;
        sum += f.scaledDelta();
        ++count;
    }
    if (count == 0) return;
    if (requiredFingerCount > 0 && count != requiredFingerCount) return;
    onDelta.Invoke(sum / static_cast<float>(count) * sensitivity);
}

// ---- InputScript

InputScript& InputScript::Tap(double time, const Vector2& p, int finger) {
    steps_.push_back({time, time, p, p, finger});
    return *this;
}
InputScript& InputScript::Drag(double start, double end, const Vector2& from, const Vector2& to, int finger) {
    steps_.push_back({start, std::max(start, end), from, to, finger});
    return *this;
}

void InputScript::Feed(TouchInput& input, double time) {
    for (Step& s : steps_) {
        if (s.upSent) continue;
        if (!s.downSent) {
            if (time + 1e-9 < s.start) continue;
            input.FingerDown(s.finger, s.from);
            s.downSent = true;
            continue;  // the lift comes in a later frame, so even a tap is a press and a release
        }
        if (time + 1e-9 >= s.end) {
            input.FingerUp(s.finger, s.to);
            s.upSent = true;
            continue;
        }
        const float t = s.end > s.start ? static_cast<float>((time - s.start) / (s.end - s.start)) : 1.0f;
        input.FingerMove(s.finger, glm::mix(s.from, s.to, math::Clamp01(t)));
    }
}

void InputScript::AttachTo(TouchInput& input) {
    input.driver = [this](TouchInput& in) { Feed(in, World::Current().time()); };
}

bool InputScript::finished() const {
    return std::all_of(steps_.begin(), steps_.end(), [](const Step& s) { return s.upSent; });
}

}  // namespace engine
