#include "feedback/WriteUIScriptable.h"

#include <fmt/format.h>

#include <charconv>
#include <iterator>

namespace {
// The text reads a reference's variable even when the reference is set to its constant: such a
// component must have the variable set, and says so when it has not.
template <class Asset>
Asset& Variable(Asset* variable, const char* which) {
    if (!variable) throw engine::MissingReferenceError(std::string("WriteUIScriptable: ") + which + ".Variable is not set");
    return *variable;
}
template <class Ref>
auto ReferenceValueOf(const Ref& r, const char* which) {
    if (!r.UseConstant) Variable(r.Variable, which);
    return r.Value();
}
template <class Curve>
Curve& CurveSet(Curve* c, const char* which) {
    if (!c) throw engine::MissingReferenceError(std::string("WriteUIScriptable: ") + which + " is not set");
    return *c;
}
}  // namespace

void WriteUIScriptable::OnEnable() {
    if (!autSubscribe) return;
    ReadValueOnChange();
    Subscribe();
}

void WriteUIScriptable::SetMeUp() {
    ReadValueOnChange();
    Subscribe();
}

void WriteUIScriptable::Subscribe() {
    if (!useInt) {
        if (!floatValue.UseConstant)
            Variable(floatValue.Variable, "floatValue").MyValueChanged.Add(this, &WriteUIScriptable::OnFloatValueChanged);
    } else if (!intValue.UseConstant) {
        Variable(intValue.Variable, "intValue").MyValueChanged.Add(this, &WriteUIScriptable::OnIntValueChanged);
    }
}

void WriteUIScriptable::OnDisable() {
    if (!useInt) {
        if (!floatValue.UseConstant && floatValue.Variable)
            floatValue.Variable->MyValueChanged.Remove(this, &WriteUIScriptable::OnFloatValueChanged);
    } else if (!intValue.UseConstant && intValue.Variable) {
        intValue.Variable->MyValueChanged.Remove(this, &WriteUIScriptable::OnIntValueChanged);
    }
}

void WriteUIScriptable::ReadValueOnChange() {
    if (useSlider) {
        ShowOnSlider();
    } else if (animateValueChage) {
        const float target = useInt ? static_cast<float>(ReferenceValueOf(intValue, "intValue"))
                                    : ReferenceValueOf(floatValue, "floatValue");
        StartCoroutine(ValueUpdate(target));
    } else if (useInt) {
        WriteIntText();
    } else {
        WriteFloatText();
    }
}

void WriteUIScriptable::OnFloatValueChanged(float value) {
    OnValueChanged.Invoke();
    if (useSlider) ShowOnSlider();
    else if (animateValueChage) StartCoroutine(ValueUpdate(value));
    else WriteFloatText();
}

void WriteUIScriptable::OnIntValueChanged(int32_t value) {
    OnValueChanged.Invoke();
    if (useSlider) ShowOnSlider();  // a slider always shows the float reference
    else if (animateValueChage) StartCoroutine(ValueUpdate(static_cast<float>(value)));
    else WriteIntText();
}

// Never counts down, and ends on the first step of 5 at or above the target without a final
// write, so a label can rest a little past the value.
engine::Routine WriteUIScriptable::ValueUpdate(float newValue) {
    while (oldValue < newValue) {
        oldValue += 5;
        char buf[32];
        auto end = std::to_chars(buf, buf + sizeof buf, oldValue).ptr;
        myTextField->text(std::string_view(buf, static_cast<std::size_t>(end - buf)));
        OnValueUpdated.Invoke();
        co_await engine::WaitForSeconds{0.03f};
    }
}

void WriteUIScriptable::ShowOnSlider() {
    const float v = ReferenceValueOf(floatValue, "floatValue");
    if (useDefault) defaultSlider->value(v);
    else fillImage->fillAmount(v);
}

void WriteUIScriptable::WriteFloatText() { Write("{:.1f}", Variable(floatValue.Variable, "floatValue").Value); }

void WriteUIScriptable::WriteIntText() {
    const int32_t value = Variable(intValue.Variable, "intValue").Value;
    if (!useCurve) Write("{}", value);
    else if (intCurve) Write("{}", CurveSet(progressionCurveInt, "progressionCurveInt").GetValueAtLevel(value));
    else Write("{:.1f}", CurveSet(progressionCurveFloat, "progressionCurveFloat").GetValueAtLevel(value));
}

template <class... A>
void WriteUIScriptable::Write(const char* format, A... args) {
    line_.clear();
    line_ += prefix;
    fmt::format_to(std::back_inserter(line_), fmt::runtime(format), args...);
    line_ += suFix;
    myTextField->text(line_);
}
