/*
 * Keeps three pieces of the interface in step with shared values: the level label, the sound
 * switch and the upgrade buttons. Each component subscribes to its values in OnEnable, draws
 * itself once, and unsubscribes in OnDisable; in between, change handlers lead back to its Write,
 * which rereads the current state instead of using the value passed in. The upgrade button also
 * animates: a bought level starts a timer that Update advances until the button is back at rest.
 */
#include "interface/InterfaceWidgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace game {

using engine::Color;

void LevelLabel::Write() {
    if (!label) return;
    if (bonusLoaded && bonusLoaded->Value) label->text("BONUS");
    else if (startedLevel) label->text(fmt::format("LEVEL {}", startedLevel->Value));
}

void LevelLabel::OnEnable() {
    if (startedLevel) startedLevel->MyValueChanged.Add(this, &LevelLabel::LevelChanged);
    if (bonusLoaded) bonusLoaded->MyValueChanged.Add(this, &LevelLabel::BonusChanged);
    // Changes made while the label was disabled reached no handler, so the text is redrawn here.
    Write();
}

void LevelLabel::OnDisable() {
    if (startedLevel) startedLevel->MyValueChanged.Remove(this, &LevelLabel::LevelChanged);
    if (bonusLoaded) bonusLoaded->MyValueChanged.Remove(this, &LevelLabel::BonusChanged);
}

void SoundToggleLabel::Write() {
    // The cast gives null for any other audio backend, and then no device counts as missing.
    const auto* silent = dynamic_cast<const engine::SilentAudio*>(&engine::Audio::backend());
    const bool missing = silent && silent->deviceMissing();
    const bool on = !missing && (!soundON || soundON->Value);
    if (label) {
        label->text(missing ? "NO SOUND\nDEVICE" : on ? "SOUND ON" : "SOUND OFF");
        label->color = on ? Color{1, 1, 1, 1} : Color{0.75f, 0.78f, 0.86f, 1};
        // The original size is kept once, so repeated writes scale from it and the 0.93 never
        // compounds.
        if (fontSize_ <= 0) fontSize_ = label->fontSize;
        label->fontSize = missing ? fontSize_ * 0.93f : fontSize_;
    }
    if (background) background->color = on ? Color::FromHex(0x1d2a52) : Color::FromHex(0x2a3148);
}

void SoundToggleLabel::OnEnable() {
    if (soundON) soundON->MyValueChanged.Add(this, &SoundToggleLabel::Changed);
    Write();
}

void SoundToggleLabel::OnDisable() {
    if (soundON) soundON->MyValueChanged.Remove(this, &SoundToggleLabel::Changed);
}

std::string UpgradeButtonView::EffectLine(const GameUpgrade& u, int level) {
    const UpgradeDefinition& d = *u.definition;
    const int now = u.effectCurve->GetValueAtLevel(std::max(0, level));
    // The level is clamped before the step is added, so a level of -3 shows the effects at 0 and
    // 1.
    const int next = u.effectCurve->GetValueAtLevel(std::max(0, level) + 1);
    return fmt::format("{}{} \u2192 {}{}{}", d.effectPrefix, now, d.effectPrefix, next, d.effectSuffix);
}

void UpgradeButtonView::Write() {
    if (!upgrade.upgrade) return;
    if (levelText) levelText->text(fmt::format("LV {}", upgrade.level->Value + 1));
    if (effectText) {
        const std::string line = EffectLine(upgrade, upgrade.level->Value);
        if (effectSize_ <= 0) effectSize_ = effectText->fontSize;
        // A long line (a high level's figures) is set smaller rather than run over the button.
        constexpr std::size_t kFits = 15;
        const std::size_t glyphs = line.size() - 2;  // the arrow is three bytes
        // Shrinks in proportion to the excess: "+100 → +110 / LEVEL" has 19 glyphs and gets 15/19
        // of the size.
        effectText->fontSize = glyphs > kFits ? effectSize_ * static_cast<float>(kFits) / static_cast<float>(glyphs)
                                              : effectSize_;
        effectText->text(line);
    }
    const bool affordable = upgrade.upgrade->CanUpgrade();
    if (background) background->color = affordable ? Color::FromHex(0x2f9e5b) : Color::FromHex(0x1d2a52);
}

void UpgradeButtonView::LevelBought(int32_t) {
    popTime_ = 0;
    Write();
}

// The pop: the button swells and settles back over a third of a second, flashing bright.
void UpgradeButtonView::Update() {
    if (popTime_ < 0) return;
    constexpr float kPop = 0.35f;
    popTime_ += world().unscaledDeltaTime();
    const float t = std::min(popTime_ / kPop, 1.0f);
    // Half a sine wave: scale 1 at the start, 1.12 at t = 0.5, and 1 again at the end.
    const float swell = 1 + 0.12f * std::sin(t * 3.14159265f);
    transform().localScale({swell, swell, 1});
    if (background && t < 1) background->color = Color::Lerp(Color::FromHex(0xbff5c9), Color::FromHex(0x2f9e5b), t);
    if (t >= 1) {
        popTime_ = -1;
        transform().localScale({1, 1, 1});
        // The flash has overwritten the background, so Write picks the colour for what the player
        // can afford now.
        Write();
    }
}

void UpgradeButtonView::OnEnable() {
    // The upgrade has to be set before the component is enabled, or nothing is subscribed.
    if (!upgrade.upgrade) return;
    upgrade.level->MyValueChanged.Add(this, &UpgradeButtonView::LevelBought);
    upgrade.upgrade->currencyInt.Variable->MyValueChanged.Add(this, &UpgradeButtonView::Changed);
    Write();
}

void UpgradeButtonView::OnDisable() {
    if (!upgrade.upgrade) return;
    upgrade.level->MyValueChanged.Remove(this, &UpgradeButtonView::LevelBought);
    upgrade.upgrade->currencyInt.Variable->MyValueChanged.Remove(this, &UpgradeButtonView::Changed);
}

}  // namespace game
