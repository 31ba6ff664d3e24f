#pragma once
// The game's own frame pump: tick callbacks run once a frame in the order added, and delayed
// commands run once after a delay or on every pass for a duration, then complete. Reached
// through `ServiceTicker::st()`.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Component.h"

// One pending command.
struct ServiceStack {
    std::string name;
    float executionTimer = 0;
    double startTime = 0;  // game time the command was given
    float duration = 0;
    bool worker = false;
    std::function<void()> MyCommand;
    std::function<void()> OnComplete;
    // A command given on behalf of a component does nothing once that component is gone; its
    // actions then need no handle of their own (which would not fit a function's inline room).
    bool owned = false;
    engine::Ref<engine::Component> owner;
};

class ServiceTicker : public engine::Component {
public:
    using OnServiceTickDelegate = engine::Callback<>;

    static ServiceTicker* st();

    engine::Event<> OnServiceTick;
    // A deque: actions may schedule further commands while the scan holds on to one.
    std::deque<ServiceStack> commandStack;
    std::vector<OnServiceTickDelegate> currentDelegates;
    bool commandRunning = false;

    // Adds the callback unless an equal one was added through here already.
    void AddSubscriber(const OnServiceTickDelegate& deletgate);
    void RemoveSubscriber(const OnServiceTickDelegate& delegateToRemove);
    template <class T>
    void AddSubscriber(T* obj, void (T::*m)()) { AddSubscriber(OnServiceTickDelegate::Of(obj, m)); }
    template <class T>
    void RemoveSubscriber(T* obj, void (T::*m)()) { RemoveSubscriber(OnServiceTickDelegate::Of(obj, m)); }

    void CommandExecutionService(float delayTimer, std::function<void()> cmnd, std::string name_,
                                 std::function<void()> callback, float duration, bool worker);
    void CommandExecutionService(engine::Component& owner, float delayTimer, std::function<void()> cmnd,
                                 std::string name_, std::function<void()> callback, float duration, bool worker);
    // One pass over the pending commands.
    void CommandWorker();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
