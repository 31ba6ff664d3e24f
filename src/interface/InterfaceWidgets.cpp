#include "interface/InterfaceWidgets.h"

#include <fmt/format.h>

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
    Write();
}

void LevelLabel::OnDisable() {
    if (startedLevel) startedLevel->MyValueChanged.Remove(this, &LevelLabel::LevelChanged);
    if (bonusLoaded) bonusLoaded->MyValueChanged.Remove(this, &LevelLabel::BonusChanged);
}

void SoundToggleLabel::Write() {
    const bool on = !soundON || soundON->Value;
    if (label) {
        label->text(on ? "SOUND ON" : "SOUND OFF");
        label->color = on ? Color{1, 1, 1, 1} : Color{1, 1, 1, 0.6f};
    }
    if (background) background->color = on ? Color{0.08f, 0.12f, 0.25f, 0.55f} : Color{0.08f, 0.12f, 0.25f, 0.3f};
}

void SoundToggleLabel::OnEnable() {
    if (soundON) soundON->MyValueChanged.Add(this, &SoundToggleLabel::Changed);
    Write();
}

void SoundToggleLabel::OnDisable() {
    if (soundON) soundON->MyValueChanged.Remove(this, &SoundToggleLabel::Changed);
}

void UpgradeButtonView::Write() {
    if (!upgrade.upgrade) return;
    if (levelText) levelText->text(fmt::format("LV {}", upgrade.level->Value + 1));
    const bool affordable = upgrade.upgrade->CanUpgrade();
    if (background)
        background->color = affordable ? Color::FromHex(0x2f9e5b) : Color{0.08f, 0.12f, 0.25f, 0.5f};
}

void UpgradeButtonView::OnEnable() {
    if (!upgrade.upgrade) return;
    upgrade.level->MyValueChanged.Add(this, &UpgradeButtonView::Changed);
    upgrade.upgrade->currencyInt.Variable->MyValueChanged.Add(this, &UpgradeButtonView::Changed);
    Write();
}

void UpgradeButtonView::OnDisable() {
    if (!upgrade.upgrade) return;
    upgrade.level->MyValueChanged.Remove(this, &UpgradeButtonView::Changed);
    upgrade.upgrade->currencyInt.Variable->MyValueChanged.Remove(this, &UpgradeButtonView::Changed);
}

}  // namespace game
