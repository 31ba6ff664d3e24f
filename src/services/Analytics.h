#pragma once
// Tells the publisher's analytics service of a level's start, success and failure. The level is
// taken before the first frame, so the end of a level reports the level that was played even
// after the counter has advanced.
#include "core/IntValue.h"
#include "engine/Component.h"

class Analytics : public engine::Component {
public:
    DataSystem::IntValue* currentLevel = nullptr;  // setting: the level number reported
    int _currentLevelCached = 0;

    void CallGameStart();
    void CallGameSuccess();
    void CallGameOver();

    void Start() override;
};
