/*
 * Two seconds after Start, swaps the regular screen for the bonus one if the flag is set; without
 * a flag object nothing changes.
 */
#include "progression/BonusLevelCanvasEnabler.h"

void BonusLevelCanvasEnabler::Start() { StartCoroutine(SwitchScreens()); }

engine::Routine BonusLevelCanvasEnabler::SwitchScreens() {
    co_await engine::WaitForSeconds{2};
    if (!bonusLevelLoaded || !bonusLevelLoaded->MyValue()) co_return;
    if (engine::GameObject* regular = retularScreen.lookup()) regular->SetActive(false);
    if (engine::GameObject* bonus = bonusScreen.lookup()) bonus->SetActive(true);
}
