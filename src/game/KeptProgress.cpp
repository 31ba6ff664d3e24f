#include "game/KeptProgress.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/IntValue.h"
#include "core/SaveDataHolder.h"
#include "game/SceneServices.h"
#include "progression/DataCenter.h"
#include "services/LevelOutcome.h"

namespace game {

namespace {

struct KeptProgress {
    // Starting covers the build that first sees an override, where loads still reach the live
    // values; On covers later builds, where they don't.
    enum class Phase { Off, Starting, On } phase = Phase::Off;
    DataSystem::IntValue* startedLevel = nullptr;
    int32_t savedLevel = 0;  // as the save document holds it
};

// Stands in the save store's list for one of the progress values.
class KeptValue : public DataSystem::ISaveDataHolderJson {
public:
    KeptValue(DataSystem::IntValue& value, KeptProgress& kept, bool isLevel)
        : value_(value), kept_(kept), isLevel_(isLevel) {}

    DataSystem::SaveDataHolder GetMyData() override {
        DataSystem::SaveDataHolder record;
        WriteMyData(record);
        return record;
    }
    void WriteMyData(DataSystem::SaveDataHolder& record) override {
        // The phase is shared, so the first record to see the win also releases those written
        // after it.
        if (kept_.phase != KeptProgress::Phase::Off && WonAtOrPastTheSave()) kept_.phase = KeptProgress::Phase::Off;
        if (kept_.phase == KeptProgress::Phase::Off || !known_) return value_.WriteMyData(record);
        const int32_t live = value_.Value;
        // The value writes its own record, so the saved number is swapped in for the call and the
        // live one put back.
        value_.Value = saved_;
        value_.WriteMyData(record);
        value_.Value = live;
    }
    void SetMyData(const DataSystem::SaveDataHolder& loaded) override {
        const int32_t live = value_.Value;
        value_.SetMyData(loaded);  // throws for a damaged record, before anything changes here
        Know(value_.Value);
        if (kept_.phase == KeptProgress::Phase::On) value_.Value = live;  // play on from memory
    }
    void ResetMyData() override {
        value_.ResetMyData();
        Know(value_.Value);
    }

private:
    void Know(int32_t saved) {
        saved_ = saved;
        known_ = true;
        if (isLevel_) kept_.savedLevel = saved;
    }
    bool WonAtOrPastTheSave() const {
        // With startedLevel 8, built is 7: a win counts against a saved level of 7, not 9.
        const int32_t built = kept_.startedLevel ? kept_.startedLevel->Value - 1 : 0;
        return LevelOutcome::Current().kind == LevelOutcomeKind::Success && built >= kept_.savedLevel;
    }
    DataSystem::IntValue& value_;
    KeptProgress& kept_;
    bool isLevel_;
    int32_t saved_ = 0;
    bool known_ = false;  // no document read yet: the live value is what the save holds
};

}  // namespace

void KeepSavedProgress(engine::World& w, DataSystem::DataCenter& store, const SceneAssets& a) {
    auto& kept = w.Singleton<KeptProgress>();
    kept.startedLevel = a.startedLevel;
    const GameSetup& setup = w.Singleton<GameSetup>();
    // Must precede the check for an override, or Starting would become On within the same build.
    if (kept.phase == KeptProgress::Phase::Starting) kept.phase = KeptProgress::Phase::On;
    const bool asked = setup.levelOverride >= 0 || setup.seedOverride.has_value();
    if (asked && kept.phase == KeptProgress::Phase::Off) kept.phase = KeptProgress::Phase::Starting;
    struct Keepers {
        std::vector<std::unique_ptr<KeptValue>> values;
    };
    auto& keepers = w.Singleton<Keepers>();
    if (keepers.values.empty()) {
        keepers.values.push_back(std::make_unique<KeptValue>(*a.playerLevel, kept, true));
        keepers.values.push_back(std::make_unique<KeptValue>(*a.levelSeed, kept, false));
        keepers.values.push_back(std::make_unique<KeptValue>(*a.lastBonusLoaded, kept, false));
    }
    // Same order as the keepers above, since the index pairs them.
    const DataSystem::IntValue* progress[] = {a.playerLevel, a.levelSeed, a.lastBonusLoaded};
    for (auto& entry : store.dataContainers)
        for (std::size_t i = 0; i < 3; ++i)
            if (entry == static_cast<const DataSystem::ISaveDataHolderJson*>(progress[i])) entry = keepers.values[i].get();
}

}  // namespace game
