#pragma once
// Steering is off while the character is on a ladder: from the start of a climb (the swing and the
// crawl) until running resumes. The crawler pulls the character towards each part in turn, and a
// sideways drag on top of that would keep it from ever reaching one: the climb would never end.
// Drags made on the ladder are dropped, not saved up for the moment the character runs on.
//
// The translator is switched off rather than its input source: the drag reporter keeps feeding
// `remainingDelta`, which is cleared when steering comes back. The knock-down of the forward drive
// switches the same translator on and off; while a climb lasts this component keeps it off.
#include <initializer_list>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class State_Scriptable;
class VellManualTranslate;

namespace game {

class SteeringPause : public engine::Component {
public:
    // Settings.
    engine::Ref<VellManualTranslate> steering;
    std::vector<State_Scriptable*> climbStates;  // any of them starting pauses the steering
    State_Scriptable* running = nullptr;         // its start lets it go again
    // State.
    bool paused = false;

    void Pause();
    void Resume();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

// Adds the pause to the character, beside its translator.
SteeringPause& AddSteeringPause(engine::GameObject& character, VellManualTranslate& steering,
                                State_Scriptable* running, std::initializer_list<State_Scriptable*> climbStates);

}  // namespace game
