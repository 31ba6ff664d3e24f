#include "interface/ResultScreens.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

#include "engine/World.h"
#include "services/LevelOutcome.h"

namespace game {

// ---- The win's tally.

std::string WinTally::MultiplierLine(int multiplier) { return fmt::format("\u00d7{}", multiplier); }

std::string WinTally::CrystalsLine(int earned, int multiplier) {
    if (multiplier <= 0) return fmt::format("{}", earned);
    return fmt::format("{} \u00d7 {} = {}", earned / multiplier, multiplier, earned);
}

void WinTally::OnEnable() {
    multiplier_ = reachedMultiplier ? reachedMultiplier->Value : 0;
    paid_ = levelPay ? std::max(0, levelPay->Value) : 0;
    earned_ = inGameScore ? inGameScore->Value : 0;
    // The reward is paid as the level is won, just before this screen shows.
    before_ = (mainScore ? mainScore->Value : 0) - paid_;
    since_ = 0;
    flowing_ = false;
    shownTotal_ = shownEarned_ = -1;
    if (multiplierText) multiplierText->text(MultiplierLine(multiplier_));
    if (rewardText) rewardText->text(fmt::format("+{}", paid_));
    for (auto& row : rows)
        if (row) row->SetActive(false);
}

void WinTally::Show(int row) {
    if (rows[row] && !rows[row]->activeSelf()) rows[row]->SetActive(true);
}

void WinTally::Update() {
    since_ += world().unscaledDeltaTime();
    // Diamonds collected after the landing (the chest's) still add to the level's score; once it
    // starts flowing into the crystals it only falls, and the tally keeps what it had.
    if (inGameScore) {
        if (inGameScore->Value < earned_) flowing_ = true;
        if (!flowing_) earned_ = std::max(earned_, inGameScore->Value);
    }
    for (int i = 0; i < 4; ++i)
        if (since_ >= rowInterval * static_cast<float>(i + 1)) Show(i);
    if (crystalsText && earned_ != shownEarned_) {
        shownEarned_ = earned_;
        crystalsText->text(CrystalsLine(earned_, multiplier_));
    }
    const float start = rowInterval * 4;
    const float t = std::clamp((since_ - start) / countDuration, 0.0f, 1.0f);
    // Eased out: fast at first, settling on the total.
    const float eased = 1 - (1 - t) * (1 - t);
    const int total = before_ + static_cast<int>(std::lround(static_cast<float>(target() - before_) * eased));
    if (totalText && total != shownTotal_) {
        shownTotal_ = total;
        totalText->text(fmt::format("{}", total));
    }
}

// ---- The fail screen's reason.

std::string FailReason::Describe(bool overGap, int partsCarried, int partsNeeded, bool twoLines) {
    std::string s = overGap ? "the ladder fell over the gap" : "the ladder was too short";
    if (partsCarried >= 0 && partsNeeded > partsCarried)
        s += fmt::format(":{}{} part{}, {} needed", twoLines ? "\n" : " ", partsCarried, partsCarried == 1 ? "" : "s",
                         partsNeeded);
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

void FailReason::OnEnable() {
    if (!reasonText) return;
    const LevelOutcome& o = LevelOutcome::Current();
    reasonText->text(Describe(o.kind == LevelOutcomeKind::FailEmpty, o.partsCarried, o.partsNeeded, twoLines));
}

// ---- Progress.

void LevelProgress::Update() {
    if (!character_ && findCharacter) {
        character_ = findCharacter();
        if (character_) startX_ = character_->position().x;
    }
    if (!finish_ && findFinish) finish_ = findFinish();
    if (!fill || !character_ || !finish_) return;
    const float length = finish_->position().x - startX_;
    const float share = length > 0 ? std::clamp((character_->position().x - startX_) / length, 0.0f, 1.0f) : 0.0f;
    // Only a visible step is written: a still screen stays still.
    if (std::fabs(share - fill->fillAmount()) >= 0.002f || (share == 1.0f && fill->fillAmount() != 1.0f))
        fill->fillAmount(share);
}

}  // namespace game
