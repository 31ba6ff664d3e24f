#include "services/StateDriver.h"

#include <algorithm>
#include <array>

void StateDriver::SetActiveState(std::span<State_Scriptable* const> state) {
    // Copy first: the argument may be a view of activeStates itself. A handful fit on the stack,
    // so a change of state in a frame takes nothing from the heap.
    std::array<State_Scriptable*, 8> few{};
    std::vector<State_Scriptable*> many;
    std::span<State_Scriptable* const> next;
    if (state.size() <= few.size()) {
        std::copy(state.begin(), state.end(), few.begin());
        next = std::span<State_Scriptable* const>(few.data(), state.size());
    } else {
        many.assign(state.begin(), state.end());
        next = many;
    }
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

void StateDriver::Awake() { activeStates.reserve(8); }

void StateDriver::FixedUpdate() {
    if (stateChange) return;
    for (std::size_t i = 0; i < activeStates.size(); ++i) {
        State_Scriptable* s = activeStates[i];
        if (s && !s->OnStateDrive.empty()) s->OnStateDrive.Invoke();
    }
}
