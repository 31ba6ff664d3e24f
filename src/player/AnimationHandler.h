#pragma once
// The single door to the character's animation controller: every request for a named transition
// clears the other pending movement triggers first, so the last request of a frame wins. It also
// runs the knock-down after an enemy hit: the fall, slowdown requests for as long as the fall
// plays, and running again at its end.
#include <string_view>

#include "engine/Animator.h"
#include "engine/Component.h"

class Sounder;

class AnimationHandler : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::Animator> animator;

    // State.
    engine::Ref<Sounder> sounder;  // on the same object, found before the first frame

    // `message` is the caller's note of why; it changes nothing.
    void AnimatorTransition(std::string_view transition, std::string_view message = {});
    // The knock-down; subscribed to the enemy-hit event.
    void SetFallFlat();
    // Subscribed to the idle-pose request.
    void RequestIddle();
    // The knock-down checker, on the ticker's frame tick while the fall plays.
    void AnimationStoppedWorkerChecker();

    void Start() override;
    void OnDestroy() override;
};
