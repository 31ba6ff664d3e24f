/*
 * Builds animator controllers as data whose transitions refer to states and triggers by index, and
 * plays one of them on an object. The building calls resolve names when they are made, so a state
 * has to be added before a transition, event or track names it. While playing, Advance takes at
 * most one transition, moves the state's time, poses the object and then sends the events that
 * were passed. Every state change goes through Enter, whose entry count tells an event loop in
 * progress that the state it was sending for has been left or restarted.
 */
#include "engine/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace engine {

// ---- Controller

int AnimatorController::AddState(std::string name, float length, bool loop) {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    states.push_back(std::move(s));
    return static_cast<int>(states.size()) - 1;
}

// A name already present keeps its index, so several transitions can share one trigger.
void AnimatorController::AddTrigger(std::string name) {
    if (FindTrigger(name) < 0) triggers.push_back(std::move(name));
}

namespace {
// Turns a name into an index that callers use on `states` without a further check, hence the throw
// instead of -1.
int RequireState(const AnimatorController& c, std::string_view name) {
    int i = c.FindState(name);
    if (i < 0) throw std::invalid_argument(fmt::format("animator controller \"{}\": no state \"{}\"", c.assetName(), name));
    return i;
}
}  // namespace

// Both names are resolved before anything is stored, so a throw leaves the controller as it was.
// An empty trigger keeps the index at -1, and the rule then depends on its exit time alone.
void AnimatorController::AddTransition(std::string_view from, std::string_view to, std::string_view trigger,
                                       float exitTime) {
    AnimatorTransitionRule r;
    r.from = RequireState(*this, from);
    r.to = RequireState(*this, to);
    if (!trigger.empty()) {
        AddTrigger(std::string(trigger));
        r.trigger = FindTrigger(trigger);
    }
    r.exitTime = exitTime;
    transitions.push_back(r);
}

void AnimatorController::AddAnyStateTransition(std::string_view to, std::string_view trigger, bool toSelf) {
    AnimatorTransitionRule r;
    r.from = -1;
    r.to = RequireState(*this, to);
    if (!trigger.empty()) {
        AddTrigger(std::string(trigger));
        r.trigger = FindTrigger(trigger);
    }
    r.canTransitionToSelf = toSelf;
    transitions.push_back(r);
}

void AnimatorController::AddEvent(std::string_view state, float normalizedTime, std::string functionName) {
    auto& events = states[static_cast<std::size_t>(RequireState(*this, state))].events;
    events.push_back({normalizedTime, std::move(functionName)});
    // SendEvents walks the list in order, so it is kept sorted by time: events added at 0.5 and
    // then 0.2 are sent 0.2 first. The stable sort keeps events at the same time in the order they
    // were added.
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.normalizedTime < b.normalizedTime; });
}

// Pose applies tracks in the order they were added, so of two tracks on the same property of the
// same object the later one wins.
void AnimatorController::AddTrack(std::string_view state, std::string path, AnimatedProperty property,
                                  AnimationCurve curve) {
    states[static_cast<std::size_t>(RequireState(*this, state))].tracks.push_back(
        {std::move(path), property, std::move(curve)});
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}
int AnimatorController::FindTrigger(std::string_view name) const {
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i] == name) return static_cast<int>(i);
    return -1;
}

// ---- Animator

namespace {
// The lower bound keeps divisions by the length finite: a state of length 0 counts as 0.0001 s
// long.
float CycleLength(const AnimatorState& s) { return s.length > 1e-4f ? s.length : 1e-4f; }
}  // namespace

void Animator::EnsureBound() {
    if (bound_ != runtimeAnimatorController) Reset();
}

// Also forgets set triggers, but leaves `receivers_` alone, so event bindings survive disabling
// and a change of controller. With no controller or no states, `state_` stays -1, which Advance
// reads as nothing to play.
void Animator::Reset() {
    bound_ = runtimeAnimatorController;
    state_ = -1;
    stateTime_ = 0;
    triggers_.assign(bound_ ? bound_->triggers.size() : 0, 0);
    if (bound_ && !bound_->states.empty()) {
        int d = bound_->defaultState;
        Enter(d >= 0 && d < static_cast<int>(bound_->states.size()) ? d : 0, 0);
    }
}

// Turns the normalised time into seconds: 0.25 of a 2 s state starts at 0.5 s. The count rises
// even when the same state is entered again, so SendEvents notices a restart too.
void Animator::Enter(int state, float normalizedTime) {
    state_ = state;
    stateTime_ = normalizedTime * CycleLength(bound_->states[static_cast<std::size_t>(state)]);
    justEntered_ = true;
    ++entries_;
}

void Animator::SetTrigger(std::string_view name) {
    // Binding comes first: otherwise a trigger set just after the controller was assigned would be
    // wiped by the Reset that the next Advance makes.
    EnsureBound();
    int i = bound_ ? bound_->FindTrigger(name) : -1;
    if (i < 0) {
        DebugLog(fmt::format("{}: the animator has no trigger \"{}\"", DebugName(), name));
        return;
    }
    triggers_[static_cast<std::size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    EnsureBound();
    int i = bound_ ? bound_->FindTrigger(name) : -1;
    if (i >= 0) triggers_[static_cast<std::size_t>(i)] = 0;
}

bool Animator::GetTrigger(std::string_view name) const {
    // A const call cannot bind. A controller assigned but not yet bound has had no trigger set, so
    // the flags of the previous one must not be read for it.
    if (bound_ != runtimeAnimatorController || !bound_) return false;
    int i = bound_->FindTrigger(name);
    return i >= 0 && triggers_[static_cast<std::size_t>(i)] != 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0) return info;
    if (bound_ != runtimeAnimatorController) {
        // Not yet bound (the controller was just set): it would start in the default state.
        if (runtimeAnimatorController && !runtimeAnimatorController->states.empty()) {
            int d = std::clamp(runtimeAnimatorController->defaultState, 0,
                               static_cast<int>(runtimeAnimatorController->states.size()) - 1);
            info.state = &runtimeAnimatorController->states[static_cast<std::size_t>(d)];
        }
        return info;
    }
    if (!bound_ || state_ < 0) return info;
    const AnimatorState& s = bound_->states[static_cast<std::size_t>(state_)];
    // Points into the controller's own vector, so the info is not to be kept across an AddState,
    // which may move the states.
    info.state = &s;
    info.normalizedTime = stateTime_ / CycleLength(s);
    return info;
}

// Set triggers stay set, and the object keeps its old pose until the next Advance that moves time.
void Animator::Play(std::string_view stateName, float normalizedTime) {
    EnsureBound();
    int i = bound_ ? bound_->FindState(stateName) : -1;
    if (i < 0) {
        DebugLog(fmt::format("{}: the animator has no state \"{}\"", DebugName(), stateName));
        return;
    }
    Enter(i, normalizedTime);
}

void Animator::BindEvent(std::string functionName, Callback<> receiver) {
    receivers_.push_back({std::move(functionName), std::move(receiver)});
}
// Removes one binding, the latest that matches; a receiver bound twice under a name stays bound
// once.
void Animator::UnbindEvent(std::string_view functionName, const Callback<>& receiver) {
    for (std::size_t i = receivers_.size(); i-- > 0;) {
        if (receivers_[i].name == functionName && receivers_[i].callback == receiver) {
            receivers_.erase(receivers_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Animator::OnEnable() { Reset(); }

void Animator::LateUpdate() { Advance(Time::deltaTime()); }

void Animator::Advance(float deltaTime) {
    EnsureBound();
    if (!bound_ || state_ < 0) return;

    // One transition a frame: from any state first, then from the current one.
    const AnimatorState* current = &bound_->states[static_cast<std::size_t>(state_)];
    // Measured before this frame's step, so an exit time is acted on in the frame after the one
    // that reaches it. With a 2 s state and exit time 1, a frame starting at 1.99 s (0.995) still
    // waits.
    const float nt = stateTime_ / CycleLength(*current);
    for (int pass = 0; pass < 2; ++pass) {
        bool taken = false;
        // Within a pass the first rule that holds wins, so the order in which transitions were
        // added is their priority.
        for (const AnimatorTransitionRule& r : bound_->transitions) {
            if (pass == 0 ? r.from != -1 : r.from != state_) continue;
            // Without this, a trigger from any state would restart the state it leads to. The
            // trigger is not used up by the skip.
            if (pass == 0 && r.to == state_ && !r.canTransitionToSelf) continue;
            if (r.trigger < 0 && r.exitTime < 0) continue;  // no condition at all: never
            if (r.trigger >= 0 && !triggers_[static_cast<std::size_t>(r.trigger)]) continue;
            if (r.exitTime >= 0 && nt < r.exitTime) continue;
            // Cleared only once all conditions hold, so a trigger that came before the exit time
            // waits for it.
            if (r.trigger >= 0) triggers_[static_cast<std::size_t>(r.trigger)] = 0;
            Enter(r.to, 0);
            taken = true;
            break;
        }
        if (taken) break;
    }

    // Read again because a transition may have changed the state; the step then uses the new
    // state's length and speed.
    current = &bound_->states[static_cast<std::size_t>(state_)];
    const float len = CycleLength(*current);
    const float step = deltaTime * speed * current->speed;
    // With time or speed at zero a transition is still taken, but nothing is posed or sent.
    // `justEntered_` stays set, so events at the entry time go out with the first step that moves.
    if (step <= 0) return;
    const float from = stateTime_ / len;
    stateTime_ += step;
    // Posing comes before the events, so receivers see this frame's pose, and a receiver that
    // changes the state cannot make this step pose the new one.
    Pose();
    SendEvents(from, stateTime_ / len);
}

namespace {
// The child at a '/'-separated path below `t`, or null.
Transform* FindPath(Transform& t, std::string_view path) {
    // For "a/b" this finds "a" below `t`, then "b" below that; an empty path gives `t` itself.
    Transform* at = &t;
    while (at && !path.empty()) {
        std::size_t slash = path.find('/');
        at = at->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}
}  // namespace

void Animator::Pose() {
    const AnimatorState& s = bound_->states[static_cast<std::size_t>(state_)];
    if (s.tracks.empty()) return;
    // At 2.25 a looping state poses at 0.25 and any other at 1.
    const float nt = stateTime_ / CycleLength(s);
    // A looping state poses by the fraction of its cycle; one that does not holds its last pose.
    const float at = s.loop ? nt - std::floor(nt) : std::min(nt, 1.0f);
    for (const AnimationTrack& track : s.tracks) {
        Transform* target = track.path.empty() ? &transform() : FindPath(transform(), track.path);
        // Paths are looked up at each pose, so a track whose child is absent is skipped until the
        // child exists.
        if (!target) continue;
        const float v = track.curve.Evaluate(at);
        GameObject& go = target->gameObject();
        switch (track.property) {
            case AnimatedProperty::LocalScale: target->localScale(Vector3(v)); break;
            case AnimatedProperty::AnchoredPositionY:
                if (auto* rect = go.GetComponent<RectTransform>()) rect->anchoredPosition.y = v;
                break;
            case AnimatedProperty::GraphicAlpha:
                if (auto* g = go.GetComponent<Graphic>()) g->color.a = v;
                break;
            case AnimatedProperty::FontSize:
                if (auto* text = go.GetComponent<Text>()) text->fontSize = v;
                break;
        }
    }
}

void Animator::SendEvents(float from, float to) {
    const bool inclusiveStart = justEntered_;
    // Cleared before any receiver runs: a receiver that calls Play sets it again for the new
    // state, and that must last until the next send.
    justEntered_ = false;
    const AnimatorState& s = bound_->states[static_cast<std::size_t>(state_)];
    if (s.events.empty()) return;
    const unsigned entry = entries_;
    // A non-looping state plays one cycle; a looping one sends its events again every cycle.
    const int lastCycle = s.loop ? static_cast<int>(std::floor(to)) : 0;
    // A step may cross the end of a cycle. From 1.9 to 2.1 covers cycles 1 and 2, so events at
    // 0.95 and 0.05 are both sent, at 1.95 and 2.05.
    for (int cycle = s.loop ? static_cast<int>(std::floor(from)) : 0; cycle <= lastCycle; ++cycle) {
        for (const AnimationEvent& e : s.events) {
            float at = static_cast<float>(cycle) + e.normalizedTime;
            // The start is left out because the previous step already sent an event lying exactly
            // there; only the first step after an entry includes it.
            bool due = (inclusiveStart ? at >= from : at > from) && at <= to;
            if (!due) continue;
            bool received = false;
            // The size is read each round, so a receiver bound under this name during the send is
            // called as well.
            for (std::size_t i = 0; i < receivers_.size(); ++i) {
                if (receivers_[i].name != e.functionName) continue;
                received = true;
                // A receiver that throws is reported with its owner, and the remaining receivers
                // still run.
                try {
                    receivers_[i].callback();
                } catch (const std::exception& ex) {
                    ReportCallbackException(receivers_[i].callback.owner(), ex.what());
                }
                if (entries_ != entry || !isActiveAndEnabled()) return;  // a receiver changed what plays
            }
            if (!received) {
                // Names with no bound receiver fall back to a message to the whole object, which
                // may also change the state or disable the animator, so the same check follows.
                received = gameObject().SendMessage(e.functionName);
                if (entries_ != entry || !isActiveAndEnabled()) return;
            }
            if (!received)
                DebugLog(fmt::format("{}: animation event \"{}\" of state \"{}\" has no receiver", DebugName(),
                                     e.functionName, s.name));
        }
    }
}

}  // namespace engine
