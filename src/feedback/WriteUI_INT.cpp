#include "feedback/WriteUI_INT.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/Time.h"

DataSystem::IntValue& WriteUI_INT::Value() const {
    if (!intValue) throw engine::MissingReferenceError("WriteUI_INT: intValue is not set");
    return *intValue;
}

void WriteUI_INT::OnEnable() { INIT(); }

void WriteUI_INT::OnDisable() {
    if (intValue) intValue->MyValueChanged.Remove(this, &WriteUI_INT::OnIntValueChanged);
}

void WriteUI_INT::INIT() {
    if (!myTextField) myTextField = GetComponent<engine::Text>();
    if (!myTextField) return;
    if (autSubscribe) {
        ReadValueOnChange();
        Value().MyValueChanged.Add(this, &WriteUI_INT::OnIntValueChanged);
    }
}

void WriteUI_INT::SetMeUp() {
    ReadValueOnChange();
    Value().MyValueChanged.Add(this, &WriteUI_INT::OnIntValueChanged);
}

void WriteUI_INT::ReadValueOnChange() {
    if (animateValueChage) StartCoroutine(ValueUpdate(Value().Value));
    else Write(Value().Value);
}

void WriteUI_INT::OnIntValueChanged(int32_t value) {
    OnValueChanged.Invoke();
    if (animateValueChage) StartCoroutine(ValueUpdate(value));
    else Write(Value().Value);
}

// Opens at about two thirds of the way (t starts near 1/3 + one frame) and ends on the exact
// value after half a second; the last animated frame may pass it by a fraction of a step.
engine::Routine WriteUI_INT::ValueUpdate(int32_t newValue) {
    float c = 0.5f;
    while (c > 0) {
        c -= engine::Time::deltaTime();
        const float t = (1.5f - c) / 1.5f;
        Write(static_cast<int32_t>(static_cast<float>(oldValue) + static_cast<float>(newValue - oldValue) * t));
        co_await engine::NextFrame{};
    }
    oldValue = newValue;
    Write(newValue);
}

void WriteUI_INT::TestValue() { Value().MyValue(Value().Value + 100); }

void WriteUI_INT::Write(int32_t number) {
    line_.clear();
    line_ += prefix;
    fmt::format_to(std::back_inserter(line_), "{}", number);
    line_ += suFix;
    myTextField->text(line_);
}
