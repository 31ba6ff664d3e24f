/*
 * Drives tick callbacks and timed commands from Update. Subscribers are kept twice, in the event
 * that calls them and in currentDelegates, which is searched for duplicates, so both must change
 * together. Commands wait in commandStack until a CommandWorker pass finds them due, runs their
 * action and completion, and erases them.
 */
#include "services/ServiceTicker.h"

#include <algorithm>

#include "engine/World.h"

namespace {
constexpr std::size_t kReservedSubscribers = 256;

// An action that throws is logged and counts as run: the pass goes on, and the command still
// completes on its schedule instead of throwing on every pass and holding back those behind it.
void Run(ServiceTicker& ticker, const ServiceStack& cmd, const std::function<void()>& action) {
    // The owned flag tells a command given without an owner, which runs, from one whose owner is
    // gone, which is skipped.
    if (!action || (cmd.owned && !cmd.owner)) return;
    try {
        action();
    } catch (const std::exception& e) {
        ticker.world().ReportException(&ticker, "command \"" + cmd.name + "\"", e.what());
    }
}
}  // namespace

ServiceTicker* ServiceTicker::st() { return engine::World::Current().Instance<ServiceTicker>(); }

void ServiceTicker::Awake() {
    world().Instance<ServiceTicker>() = this;
    // Room for the subscribers a level gathers as it plays (parts joining the stack, popups).
    OnServiceTick.Reserve(kReservedSubscribers);
    currentDelegates.reserve(kReservedSubscribers);
}
void ServiceTicker::OnDestroy() {
    auto& slot = world().Instance<ServiceTicker>();
    if (slot == this) slot = nullptr;
}

void ServiceTicker::AddSubscriber(const OnServiceTickDelegate& d) {
    if (std::find(currentDelegates.begin(), currentDelegates.end(), d) != currentDelegates.end()) return;
    OnServiceTick.Add(d);
    currentDelegates.push_back(d);
}

void ServiceTicker::RemoveSubscriber(const OnServiceTickDelegate& d) {
    auto it = std::find(currentDelegates.begin(), currentDelegates.end(), d);
    if (it == currentDelegates.end()) return;
    OnServiceTick.Remove(d);
    currentDelegates.erase(it);
}

void ServiceTicker::CommandExecutionService(float delayTimer, std::function<void()> cmnd, std::string name_,
                                            std::function<void()> callback, float duration, bool worker) {
    ServiceStack s;
    s.executionTimer = delayTimer;
    s.startTime = engine::Time::time();
    s.MyCommand = std::move(cmnd);
    s.name = std::move(name_);
    s.OnComplete = std::move(callback);
    s.duration = duration;
    s.worker = worker;
    commandStack.push_back(std::move(s));
    // From the first command on, CommandWorker is a tick callback as well as a direct call in
    // Update, so later frames make two passes over the commands.
    if (!commandRunning) {
        commandRunning = true;
        OnServiceTick.Add(this, &ServiceTicker::CommandWorker);
    }
}

void ServiceTicker::CommandExecutionService(engine::Component& owner, float delayTimer, std::function<void()> cmnd,
                                            std::string name_, std::function<void()> callback, float duration,
                                            bool worker) {
    CommandExecutionService(delayTimer, std::move(cmnd), std::move(name_), std::move(callback), duration, worker);
    // The call above only appends and runs no command, so the back of the deque is still the new
    // one.
    commandStack.back().owned = true;
    commandStack.back().owner = &owner;
}

void ServiceTicker::CommandWorker() {
    if (commandStack.empty()) return;
    const double now = engine::Time::time();
    for (std::size_t i = 0; i < commandStack.size();) {
        ServiceStack& cmd = commandStack[i];  // stays valid when actions append commands
        if (cmd.worker) Run(*this, cmd, cmd.MyCommand);
        const double elapsed = now - cmd.startTime;
        // A zero duration waits for the delay, and a zero delay is due on the next pass. With a
        // duration the delay is not looked at: delay 5 and duration 2 completes just after 2
        // seconds.
        bool due = cmd.duration == 0 ? elapsed >= cmd.executionTimer : elapsed > cmd.duration;
        if (!due) {
            ++i;
            continue;
        }
        Run(*this, cmd, cmd.MyCommand);
        // The owner is checked again here, so an action that destroys its own component also
        // cancels the completion.
        Run(*this, cmd, cmd.OnComplete);
        // The erase moves the next command into index i, so i must not advance; cmd is no longer
        // valid after it.
        commandStack.erase(commandStack.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ServiceTicker::Update() {
    if (!OnServiceTick.empty()) OnServiceTick.Invoke();
    CommandWorker();
}
