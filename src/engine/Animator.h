#pragma once
// Animation controllers and the animator that plays them. A controller is data: named states
// (length in seconds, loop flag, events at marked normalised times), trigger parameters, and
// transitions taken when their trigger is set (and, for those with an exit time, once the state has
// played that far). The animator on an object runs one controller: playback speed, the current
// state's name, length and normalised time, and animation events that call the methods bound to
// their names.
//
// Each frame, in LateUpdate (after the frame's Update and physics, so every request of the frame
// is in): the first transition whose conditions hold is taken (transitions from any state first),
// then the state's time advances, the state's tracks pose the object and the events it passes are
// sent. A trigger stays set until a transition uses it or it is reset.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Curve.h"

namespace engine {

struct AnimationEvent {
    float normalizedTime = 0;  // within one cycle of the state, [0, 1]
    std::string functionName;
};

// What a track moves: the object's uniform scale, its interface rect's height above its anchors,
// or its text or image's alpha and font size.
enum class AnimatedProperty { LocalScale, AnchoredPositionY, GraphicAlpha, FontSize };

// A property posed by a curve over the state's normalised time within one cycle, on the
// animator's object or on the child at `path` (names separated by '/').
struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalScale;
    AnimationCurve curve;
};

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds of one cycle at speed 1
    bool loop = false;
    float speed = 1;
    std::vector<AnimationEvent> events;
    std::vector<AnimationTrack> tracks;
};

struct AnimatorTransitionRule {
    int from = -1;                     // a state index; -1: from any state
    int to = 0;                        // a state index
    int trigger = -1;                  // a trigger index; -1: no trigger needed
    float exitTime = -1;               // >= 0: only once the state's normalised time has reached it
    bool canTransitionToSelf = false;  // for transitions from any state
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorState> states;
    std::vector<std::string> triggers;
    std::vector<AnimatorTransitionRule> transitions;
    int defaultState = 0;

    // Building: returns the new state's index; the first state added is the default.
    int AddState(std::string name, float length, bool loop);
    void AddTrigger(std::string name);
    // A transition from the state `from` to `to` on `trigger` (empty: none; then an exit time is
    // needed), added to the triggers when new. Unknown state names throw: controllers are content
    // built in code, and a typo there must not pass silently.
    void AddTransition(std::string_view from, std::string_view to, std::string_view trigger, float exitTime = -1);
    void AddAnyStateTransition(std::string_view to, std::string_view trigger, bool canTransitionToSelf = false);
    void AddEvent(std::string_view state, float normalizedTime, std::string functionName);
    void AddTrack(std::string_view state, std::string path, AnimatedProperty property, AnimationCurve curve);

    int FindState(std::string_view name) const;    // -1 when unknown
    int FindTrigger(std::string_view name) const;  // -1 when unknown
};

// What the animator is playing on a layer.
struct AnimatorStateInfo {
    const AnimatorState* state = nullptr;
    float normalizedTime = 0;  // integer part: completed cycles; a non-looping state goes past 1 and holds

    bool IsName(std::string_view name) const { return state && state->name == name; }
    std::string_view name() const { return state ? std::string_view(state->name) : std::string_view(); }
    float length() const { return state ? state->length : 0; }
    bool loop() const { return state && state->loop; }
};

class Animator : public Component {
public:
    AnimatorController* runtimeAnimatorController = nullptr;
    float speed = 1;  // playback speed of the whole controller

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // Whether a trigger is set and not yet used.
    bool GetTrigger(std::string_view name) const;

    // Only layer 0 exists; other layers read as playing nothing.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Jumps to a state at once.
    void Play(std::string_view stateName, float normalizedTime = 0);

    // The receivers of the animation events named `functionName` (a name may have several, as
    // several components of the object may have the method).
    void BindEvent(std::string functionName, Callback<> receiver);
    void UnbindEvent(std::string_view functionName, const Callback<>& receiver);

    // Enabling starts the controller again from its default state with no trigger set, as an
    // engine animator does after it was disabled.
    void OnEnable() override;
    void LateUpdate() override;

    // Advances by `deltaTime` seconds of game time: transitions, then time and events.
    void Advance(float deltaTime);

private:
    void EnsureBound();
    void Reset();
    void Enter(int state, float normalizedTime);
    void SendEvents(float from, float to);
    void Pose();

    const AnimatorController* bound_ = nullptr;
    int state_ = -1;
    float stateTime_ = 0;  // seconds into the state, at the state's own speed
    unsigned entries_ = 0;  // counts state entries, so an event that changes state stops the rest
    bool justEntered_ = false;  // events at the entry time itself are still due
    std::vector<char> triggers_;
    struct Receiver {
        std::string name;
        Callback<> callback;
    };
    std::vector<Receiver> receivers_;
};

}  // namespace engine
