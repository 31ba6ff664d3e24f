#pragma once
// Named states of the character's behaviour (running, climbing, rotating the ladder, end game)
// and the driver that starts, drives every physics step and completes the active set.
#include <span>
#include <vector>

#include "engine/Assets.h"
#include "engine/Callback.h"
#include "engine/Component.h"

class State_Scriptable : public engine::Asset {
public:
    engine::Event<> OnStateDrive;
    engine::Event<> OnStateCompleted;
    engine::Event<> OnStateStarted;
};

// The per-physics-step work of a component in its state.
class IStatable {
public:
    virtual ~IStatable() = default;
    virtual void Drive() = 0;
};

class StateDriver : public engine::Component {
public:
    std::vector<State_Scriptable*> activeStates;
    bool stateChange = false;
    float statechangeLimitter = 0;

    // Completes the active states, then starts the given ones in order.
    void SetActiveState(std::span<State_Scriptable* const> state);
    void SetActiveState(std::initializer_list<State_Scriptable*> state) {
        SetActiveState(std::span<State_Scriptable* const>(state.begin(), state.size()));
    }
    // Forgets the active states without completing them.
    void ClearStates() { activeStates.clear(); }

    void Awake() override;
    void FixedUpdate() override;
};
