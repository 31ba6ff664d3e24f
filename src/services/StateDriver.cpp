#include "services/StateDriver.h"

void StateDriver::SetActiveState(std::span<State_Scriptable* const> state) {
    // Copy first: the argument may be a view of activeStates itself.
    std::vector<State_Scriptable*> next(state.begin(), state.end());
    stateChange = true;
    while (!activeStates.empty()) {
        State_Scriptable* s = activeStates.front();
        if (s && !s->OnStateCompleted.empty()) s->OnStateCompleted.Invoke();
        if (!activeStates.empty()) activeStates.erase(activeStates.begin());
    }
    activeStates.insert(activeStates.end(), next.begin(), next.end());
    for (std::size_t i = 0; i < activeStates.size(); ++i) {
        State_Scriptable* s = activeStates[i];
        if (s && !s->OnStateStarted.empty()) s->OnStateStarted.Invoke();
    }
    stateChange = false;
}

void StateDriver::FixedUpdate() {
    if (stateChange) return;
    for (std::size_t i = 0; i < activeStates.size(); ++i) {
        State_Scriptable* s = activeStates[i];
        if (s && !s->OnStateDrive.empty()) s->OnStateDrive.Invoke();
    }
}
