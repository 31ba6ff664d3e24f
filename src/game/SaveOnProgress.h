#pragma once
// Writes the save whenever a savable value changes, at the end of the frame of the change, so
// that killing the game loses at most the level being played. A burst of changes (a score
// counting up every frame) is written at most every `minimumInterval` seconds, and its last
// value always.
#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace DataSystem {
class DataCenter;
}

namespace game {

class SaveOnProgress : public engine::Component {
public:
    // Settings.
    engine::Ref<DataSystem::DataCenter> store;
    float minimumInterval = 0.25f;
    // State.
    bool dirty = false;
    double lastSave = -1e9;

    // Writes now (a purchase, a setting: the player expects them kept the moment they tap).
    void SaveNow();

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void IntChanged(int32_t);
    void FloatChanged(float);
    void BoolChanged(bool);
    template <class F> void ForEachValue(F&& f);
    // Setting a value announces it even when it stays the same (a score set every frame): the
    // values as last written, in the order of the savable assets, let an unchanged save be
    // skipped. Empty until this component has written once.
    std::vector<double> written_;
    bool Unchanged();
    void Remember();
};

}  // namespace game
