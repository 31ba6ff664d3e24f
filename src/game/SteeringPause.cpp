/*
 * Switches the translator off when a climb state starts and on again when running starts, driven
 * by the states' OnStateStarted events. `paused` links the two: Resume acts only after a Pause,
 * and Update uses it to hold the translator off in between.
 */
#include "game/SteeringPause.h"

#include "player/VellManualTranslate.h"
#include "services/StateDriver.h"

namespace game {

void SteeringPause::Pause() {
    paused = true;
    if (VellManualTranslate* s = steering.lookup()) {
        s->ResetDelta();
        s->enabled(false);
    }
}

void SteeringPause::Resume() {
    // A running start with no climb before it leaves the translator as it is, so one switched off
    // elsewhere stays off.
    if (!paused) return;
    paused = false;
    if (VellManualTranslate* s = steering.lookup()) {
        s->ResetDelta();
        s->enabled(true);
    }
}

void SteeringPause::OnEnable() {
    for (State_Scriptable* s : climbStates)
        if (s) s->OnStateStarted.Add(this, &SteeringPause::Pause);
    if (running) running->OnStateStarted.Add(this, &SteeringPause::Resume);
}

void SteeringPause::OnDisable() {
    for (State_Scriptable* s : climbStates)
        if (s) s->OnStateStarted.Remove(this, &SteeringPause::Pause);
    if (running) running->OnStateStarted.Remove(this, &SteeringPause::Resume);
}

void SteeringPause::Update() {
    // Someone else switched the translator back on mid-climb (a knock-down ending): off again.
    if (!paused) return;
    // Going through Pause also resets the delta left from while the translator was on.
    if (VellManualTranslate* s = steering.lookup(); s && s->enabled()) Pause();
}

SteeringPause& AddSteeringPause(engine::GameObject& character, VellManualTranslate& steering,
                                State_Scriptable* running, std::initializer_list<State_Scriptable*> climbStates) {
    auto& pause = character.AddComponent<SteeringPause>();
    pause.steering = &steering;
    pause.running = running;
    pause.climbStates.assign(climbStates.begin(), climbStates.end());
    return pause;
}

}  // namespace game
