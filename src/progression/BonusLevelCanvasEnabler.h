#pragma once
// Shows the bonus end screen instead of the regular one when the loaded level is a bonus level.
#include "core/BoolValue.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

class BonusLevelCanvasEnabler : public engine::Component {
public:
    DataSystem::BoolValue* bonusLevelLoaded = nullptr;
    engine::Ref<engine::GameObject> retularScreen;
    engine::Ref<engine::GameObject> bonusScreen;

    void Start() override;

private:
    engine::Routine SwitchScreens();
};
