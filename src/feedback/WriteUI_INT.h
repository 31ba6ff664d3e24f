#pragma once
// Shows a shared int in a text label and rewrites it at every change, optionally counting up to
// the new value over half a second (score, currency and level labels).
#include <cstdint>
#include <string>

#include "core/IntValue.h"
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/UI.h"

class WriteUI_INT : public engine::Component {
public:
    // Settings.
    engine::Ref<engine::Text> myTextField;  // empty: the label on this object
    DataSystem::IntValue* intValue = nullptr;
    bool usePrefix = false;  // not read: the prefix and suffix are always written
    bool useSufix = false;
    std::string prefix;
    std::string suFix;
    bool animateValueChage = false;
    bool autSubscribe = true;
    engine::ResponseList<> OnValueChanged;  // at each change, before the label is written
    // State.
    int32_t oldValue = 0;  // where the last count-up ended; the next one starts from it

    void INIT();
    void SetMeUp();
    void ReadValueOnChange();
    engine::Routine ValueUpdate(int32_t newValue);
    void TestValue();

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnIntValueChanged(int32_t value);
    void Write(int32_t number);
    DataSystem::IntValue& Value() const;
    std::string line_;  // reused so that a count-up writes without allocating
};
