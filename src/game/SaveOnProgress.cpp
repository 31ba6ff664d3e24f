/*
 * Watches the savable values through their change events and writes the store when one has really
 * changed. The change handlers only set `dirty`; LateUpdate then decides, by interval and by
 * comparison with `written_`, whether to call SaveNow. Callers may also call SaveNow directly,
 * which skips both checks.
 */
#include "game/SaveOnProgress.h"

#include "core/BoolValue.h"
#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "engine/World.h"
#include "game/SaveAssets.h"
#include "progression/DataCenter.h"

namespace game {

// A missing asset is skipped, so one created after OnEnable goes unwatched until the next enable.
template <class F>
void SaveOnProgress::ForEachValue(F&& f) {
    auto& assets = world().assets();
    for (const SavableAsset& s : SavableAssets()) {
        switch (s.kind) {
            case SavableAsset::Kind::Int:
                if (auto* v = assets.Find<DataSystem::IntValue>(s.name)) f(v->MyValueChanged, &SaveOnProgress::IntChanged);
                break;
            case SavableAsset::Kind::Float:
                if (auto* v = assets.Find<DataSystem::FloatValue>(s.name))
                    f(v->MyValueChanged, &SaveOnProgress::FloatChanged);
                break;
            case SavableAsset::Kind::Bool:
                if (auto* v = assets.Find<DataSystem::BoolValue>(s.name))
                    f(v->MyValueChanged, &SaveOnProgress::BoolChanged);
                break;
        }
    }
}

void SaveOnProgress::OnEnable() {
    written_.reserve(SavableAssets().size());
    ForEachValue([this](auto& event, auto method) { event.Add(this, method); });
}

void SaveOnProgress::OnDisable() {
    ForEachValue([this](auto& event, auto method) { event.Remove(this, method); });
}

void SaveOnProgress::IntChanged(int32_t) { dirty = true; }
void SaveOnProgress::FloatChanged(float) { dirty = true; }
void SaveOnProgress::BoolChanged(bool) { dirty = true; }

// A missing asset still yields 0, so each number keeps its position and two walks compare slot by
// slot.
template <class F>
void ForEachSavedNumber(engine::AssetStore& assets, F&& f) {
    for (const SavableAsset& s : SavableAssets()) {
        double value = 0;
        switch (s.kind) {
            case SavableAsset::Kind::Int:
                if (auto* v = assets.Find<DataSystem::IntValue>(s.name)) value = v->Value;
                break;
            case SavableAsset::Kind::Float:
                if (auto* v = assets.Find<DataSystem::FloatValue>(s.name)) value = v->Value;
                break;
            case SavableAsset::Kind::Bool:
                if (auto* v = assets.Find<DataSystem::BoolValue>(s.name)) value = v->Value ? 1 : 0;
                break;
        }
        f(value);
    }
}

bool SaveOnProgress::Unchanged() {
    if (written_.empty()) return false;
    std::size_t i = 0;
    bool same = true;
    // After the first mismatch `i` stops advancing; the size check below also catches a shorter
    // walk.
    ForEachSavedNumber(world().assets(), [&](double v) { same = same && i < written_.size() && written_[i++] == v; });
    return same && i == written_.size();
}

void SaveOnProgress::Remember() {
    written_.clear();
    ForEachSavedNumber(world().assets(), [&](double v) { written_.push_back(v); });
}

void SaveOnProgress::SaveNow() {
    // Without a store `dirty` stays set, so the change remains pending.
    if (!store) return;
    store->SaveUsingSaveDataHolder();
    Remember();
    dirty = false;
    lastSave = world().time();
}

void SaveOnProgress::LateUpdate() {
    // `dirty` survives the wait, so a burst's last value is still written: after a save at 10.0 s,
    // changes at 10.1 wait until 10.25 by default.
    if (!dirty || world().time() - lastSave < minimumInterval) return;
    if (Unchanged()) {
        dirty = false;
        return;
    }
    SaveNow();
}

}  // namespace game
