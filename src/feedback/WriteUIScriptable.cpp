#include "feedback/WriteUIScriptable.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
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
// One decimal as the game's number format "f1" writes it: a value exactly half-way rounds away
// from zero (1.25 shows 1.3), where printf would round to even.
struct F1 {
    float v;
};
template <class Curve>
Curve& CurveSet(Curve* c, const char* which) {
    if (!c) throw engine::MissingReferenceError(std::string("WriteUIScriptable: ") + which + " is not set");
    return *c;
}
}  // namespace

template <>
struct fmt::formatter<F1> : fmt::formatter<double> {
    auto format(F1 f, format_context& ctx) const {
        const double tenths = static_cast<double>(f.v) * 10;  // exact: a float's 24 bits times 10 fit a double
        if (std::fabs(tenths - std::trunc(tenths)) == 0.5)
            return fmt::format_to(ctx.out(), "{:.1f}", std::round(tenths) / 10);
        return fmt::format_to(ctx.out(), "{:.1f}", static_cast<double>(f.v));
    }
};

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

void WriteUIScriptable::WriteFloatText() { Write("{}", F1{Variable(floatValue.Variable, "floatValue").Value}); }

void WriteUIScriptable::WriteIntText() {
    const int32_t value = Variable(intValue.Variable, "intValue").Value;
    if (!useCurve) Write("{}", value);
    else if (intCurve) Write("{}", CurveSet(progressionCurveInt, "progressionCurveInt").GetValueAtLevel(value));
    else Write("{}", F1{CurveSet(progressionCurveFloat, "progressionCurveFloat").GetValueAtLevel(value)});
}

template <class... A>
void WriteUIScriptable::Write(const char* format, A... args) {
    line_.clear();
    line_ += prefix;
    fmt::format_to(std::back_inserter(line_), fmt::runtime(format), args...);
    line_ += suFix;
    myTextField->text(line_);
}
