#pragma once
// What the end screens and the run's HUD tell beyond single values: the win's tally (the slab's
// multiplier, the flight's crystals times it, the level's reward with the income, the new total counting up and
// staying there), the fail screen's reason, and how far the level has gone.
#include <cstdint>
#include <functional>
#include <string>

#include "core/IntValue.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/UI.h"

namespace game {

// On the success screen: shown when the run is won. Its rows appear one after another; the total
// then counts up to what the level earned and stays on it while the level's score flows into the
// crystals behind it.
class WinTally : public engine::Component {
public:
    DataSystem::IntValue* reachedMultiplier = nullptr;
    DataSystem::IntValue* inGameScore = nullptr;
    DataSystem::IntValue* mainScore = nullptr;
    DataSystem::IntValue* levelPay = nullptr;  // the level's reward and the income, paid as it was won
    engine::Ref<engine::Text> multiplierText, crystalsText, rewardText, totalText;
    // Revealed in this order.
    engine::Ref<engine::GameObject> rows[4];
    float rowInterval = 0.35f;
    float countDuration = 1.2f;

    void OnEnable() override;
    void Update() override;

    // What the level earned: the most the level's score held before it flowed away.
    int earned() const { return earned_; }
    int target() const { return before_ + paid_ + earned_; }

    // "×5"; a crystal row "12 × 5 = 60" (or "12" without a multiplier).
    static std::string MultiplierLine(int multiplier);
    static std::string CrystalsLine(int earned, int multiplier);

private:
    void Show(int row);
    int multiplier_ = 0, paid_ = 0, before_ = 0, earned_ = 0, shownTotal_ = -1, shownEarned_ = -1;
    float since_ = 0;
    bool flowing_ = false;
};

// On the fail screen: says why the run ended, from the level's outcome.
class FailReason : public engine::Component {
public:
    engine::Ref<engine::Text> reasonText;
    bool twoLines = false;  // the figures on a line of their own (a narrow screen)
    void OnEnable() override;

    // "The ladder was too short: 9 parts, 13 needed", "The ladder fell over the gap: ..."
    static std::string Describe(bool overGap, int partsCarried, int partsNeeded, bool twoLines = false);
};

// A bar under the level label filled by the share of the track run so far.
class LevelProgress : public engine::Component {
public:
    engine::Ref<engine::Image> fill;
    // Where the run starts (the character) and ends (the end slope); the finish is looked for
    // until it stands, since the level is built after the interface.
    std::function<engine::Transform*()> findCharacter, findFinish;

    void Update() override;

private:
    engine::Transform* character_ = nullptr;
    engine::Transform* finish_ = nullptr;
    float startX_ = 0;
};

}  // namespace game
