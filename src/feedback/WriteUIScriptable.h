#pragma once
// Shows an int or float reference value in a text label or on a slider and rewrites it at every
// change; in int mode it can show an upgrade curve's value at that level instead, and it can
// count up to a new value in steps of 5 (upgrade labels, progress bars).
#include <string>

#include "core/ReferenceValues.h"
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "core/UpgradeProgressionCurve.h"

class WriteUIScriptable : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::Text> myTextField;
    bool useInt = true;
    DataSystem::IntReferenceValue intValue;
    DataSystem::FloatReferenceValue floatValue;
    bool useCurve = false;
    bool intCurve = true;
    UpgradeProgressionCurveInt* progressionCurveInt = nullptr;
    UpgradeProgressionCurveFloat* progressionCurveFloat = nullptr;
    bool usePrefix = false;  // not read: the prefix and suffix are always written
    bool useSufix = false;
    std::string prefix;
    std::string suFix;
    bool useSlider = false;
    bool useDefault = true;  // with useSlider: the slider's value (true) or the image's fill (false)
    engine::Ref<engine::Slider> defaultSlider;
    engine::Ref<engine::Image> fillImage;
    bool animateValueChage = false;
    bool autSubscribe = true;
    engine::ResponseList<> OnValueChanged;  // at each change, before the display is written
    engine::ResponseList<> OnValueUpdated;  // at each step of a count-up
    // State.
    float oldValue = 0;  // the number the count-up has reached

    void SetMeUp();
    void ReadValueOnChange();
    engine::Routine ValueUpdate(float newValue);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();
    void OnFloatValueChanged(float value);
    void OnIntValueChanged(int32_t value);
    void ShowOnSlider();
    void WriteFloatText();
    void WriteIntText();
    template <class... A> void Write(const char* format, A... args);
    std::string line_;  // reused so that writes do not allocate
};
