#pragma once
// The score rules: a crystal adds 1 to the main score during the run and the reached multiplier
// to the level's score in the end game; on success the level's score flows into the main score.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "engine/Component.h"

// Counts one shared value down to 0 while another counts up by the same amount, over `duration`
// seconds of frame ticks.
class ValueFlowOver {
public:
    DataSystem::IntValue* valueFrom = nullptr;
    DataSystem::IntValue* valueTo = nullptr;
    int32_t startValueFrom = 0;
    int32_t startvalueTo = 0;
    float duration = 1;
    float counter = 0;
    bool running = false;  // from StartFlow until the final values are written

    // The component whose flows these are: the flow's tick is skipped once it is gone.
    const engine::Object* owner = nullptr;

    ValueFlowOver(DataSystem::IntValue* frm, DataSystem::IntValue* to) : valueFrom(frm), valueTo(to) {}

    void StartFlow();
    // On the ticker's frame tick while the flow runs.
    void FlowWorker();
};

class ScoreManager : public engine::Component {
public:
    // Settings.
    DataSystem::GameEvent* OnValueFlowFinished = nullptr;
    DataSystem::IntValue* inGameScore = nullptr;
    DataSystem::IntValue* mainScore = nullptr;
    DataSystem::IntValue* reachedMultiplier = nullptr;

    void OnCrystalPickedUp();
    void OnGiveMoreCrystals();
    // Wired to the level's success: the flow starts one second later.
    void OnGameSuccess();
    void FlowDone();
    // Writes what every flow of this level would still write, at once: a level left before its
    // score has flowed keeps it (the next level's load reads the save, which follows this).
    void CompleteFlows();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // A flow outlives the call that starts it; the scene's flows (one per success) live here.
    // A deque: the ticker's commands hold on to their flow. Its first block is there from the
    // start, so a win takes nothing from the heap.
    std::deque<ValueFlowOver> flows_;
    bool subscribed_ = false;
};
