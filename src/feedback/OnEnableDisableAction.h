#pragma once
// Scene wiring on activation: OnEnableDisableAction runs its enable responses before its first
// frame and on every activation (so twice at scene start) and its disable responses on every
// deactivation; OnEnableAction runs its responses on every activation.
#include "engine/Callback.h"
#include "engine/Component.h"

class OnEnableDisableAction : public engine::Component {
public:
    engine::ResponseList<> OnEnableAction;
    engine::ResponseList<> OnDisableAction;

    void Start() override { OnEnableAction.Invoke(); }
    void OnEnable() override { OnEnableAction.Invoke(); }
    void OnDisable() override { OnDisableAction.Invoke(); }
};

class OnEnableAction : public engine::Component {
public:
    engine::ResponseList<> OnEnableActionInvoker;

    void OnEnable() override { OnEnableActionInvoker.Invoke(); }
};
