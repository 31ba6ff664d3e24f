/*
 * Routes crystal pickups into one of two shared scores and, after a win, drains the level's score
 * into the main one. Start hooks up the pickup events; OnGameSuccess queues a ValueFlowOver whose
 * StartFlow notes both starting values and joins the ticker, and FlowWorker then rewrites both
 * scores on each tick until the duration is up. CompleteFlows writes the end result at once, and
 * OnDestroy takes back the subscriptions.
 */
#include "progression/ScoreManager.h"

#include <algorithm>

#include "core/GlobalEventHolder.h"
#include "engine/Time.h"
#include "services/ServiceTicker.h"

namespace {
constexpr char kFlowTick[] = "FlowWorker";

// Keyed by the flow and the tick's name, so a delegate built anew for RemoveSubscriber matches the
// one that was added.
ServiceTicker::OnServiceTickDelegate FlowTick(ValueFlowOver* flow) {
    return ServiceTicker::OnServiceTickDelegate::Keyed(flow, kFlowTick, [flow] { flow->FlowWorker(); }, flow->owner);
}
}  // namespace

void ValueFlowOver::StartFlow() {
    counter = 0;
    startValueFrom = valueFrom->MyValue();
    startvalueTo = valueTo->MyValue();
    running = true;
    ServiceTicker::st()->AddSubscriber(FlowTick(this));
}

void ValueFlowOver::FlowWorker() {
    counter += engine::Time::deltaTime();
    const float t = std::clamp(duration > 0 ? counter / duration : 1.0f, 0.0f, 1.0f);
    const auto from = static_cast<float>(startValueFrom);
    valueFrom->MyValue(static_cast<int32_t>(from + (0.0f - from) * t));
    // Both scores are worked out from the starting values, so rounding does not pile up: 5
    // crystals at half time truncate to 2 left and 2 added, and the last tick lands on 0 left and
    // 5 added.
    valueTo->MyValue(DataSystem::SaturatingAdd(startvalueTo, static_cast<int64_t>(static_cast<double>(from) * t)));
    if (counter >= duration) {
        running = false;
        ServiceTicker::st()->RemoveSubscriber(FlowTick(this));
    }
}

void ScoreManager::OnEnable() {
    if (reachedMultiplier) reachedMultiplier->MyValue(0);
}

void ScoreManager::Start() {
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->OnCrystalPickedUp.Add(this, &ScoreManager::OnCrystalPickedUp);
        geh->OnCrystalPickedUpSpecial.Add(this, &ScoreManager::OnGiveMoreCrystals);
        subscribed_ = true;
    }
}

void ScoreManager::OnCrystalPickedUp() {
    const int32_t m = reachedMultiplier->MyValue();
    // Still 0 from OnEnable during the run; once it is 3, say, a crystal is worth 3 to the level's
    // score.
    if (m != 0) inGameScore->Add(m);
    else mainScore->Add(1);
}

void ScoreManager::OnGiveMoreCrystals() { mainScore->Add(1); }

void ScoreManager::OnGameSuccess() {
    auto& flow = flows_.emplace_back(inGameScore, mainScore);
    flow.owner = this;
    // The command may come due after this component is gone (the scene is left within the second).
    ServiceTicker::st()->CommandExecutionService(
        *this, 1.0f, [f = &flow] { f->StartFlow(); }, "flow", [this] { FlowDone(); }, 0, false);
}

void ScoreManager::FlowDone() {
    if (OnValueFlowFinished) OnValueFlowFinished->RaiseEmpty();
}

void ScoreManager::CompleteFlows() {
    for (auto& f : flows_) {
        if (!f.running) continue;
        f.running = false;
        if (ServiceTicker* st = ServiceTicker::st()) st->RemoveSubscriber(FlowTick(&f));
        f.valueFrom->MyValue(0);
        f.valueTo->MyValue(DataSystem::SaturatingAdd(f.startvalueTo, f.startValueFrom));
    }
    // A flow still waiting for its start: the level's score moves over now, and the flow, when it
    // starts, finds nothing left to move.
    if (inGameScore && mainScore && inGameScore->Value != 0) {
        // Read before the reset, or nothing would be left to add.
        const int32_t rest = inGameScore->Value;
        inGameScore->MyValue(0);
        mainScore->Add(rest);
    }
}

void ScoreManager::OnDisable() {
    if (inGameScore) inGameScore->ResetMyData();
}

void ScoreManager::OnDestroy() {
    if (subscribed_) {
        if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
            geh->OnCrystalPickedUp.Remove(this, &ScoreManager::OnCrystalPickedUp);
            geh->OnCrystalPickedUpSpecial.Remove(this, &ScoreManager::OnGiveMoreCrystals);
        }
    }
    if (ServiceTicker* st = ServiceTicker::st()) {
        // Every flow, started or not: the tick holds a raw pointer into flows_, which goes with
        // this component.
        for (auto& f : flows_) st->RemoveSubscriber(FlowTick(&f));
    }
}
