#pragma once
// Targets of animation events: OnAnimationEnd and OnAnimationEndPopup run their responses when a
// clip reaches its end mark; DeactivateAfterANimationEnd tells code that a clip started or ended
// and then removes its object (destroyed after 0.01 s, or deactivated at once).
#include "engine/Callback.h"
#include "engine/Component.h"

class OnAnimationEnd : public engine::Component {
public:
    engine::ResponseList<> OnAnimationEndEvent;
    void OnAnimationEnded() { OnAnimationEndEvent.Invoke(); }
};

class OnAnimationEndPopup : public engine::Component {
public:
    engine::ResponseList<> OnAnimationEndEvent;
    void OnAnimationEnded() { OnAnimationEndEvent.Invoke(); }
};

class DeactivateAfterANimationEnd : public engine::Component {
public:
    engine::Event<> OnAnimationStarted;
    engine::Event<> OnAnimationEnded;
    bool destroyObjectONEnd = false;

    void OnClipStarted();
    void OnClipEnd();
};
