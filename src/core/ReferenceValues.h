#pragma once
// Settings that are either an embedded constant or a shared value asset.
#include "core/FloatValue.h"
#include "core/IntValue.h"

namespace DataSystem {

template <class T, class Asset>
struct ReferenceValue {
    bool UseConstant = true;
    T ConstantValue{};
    Asset* Variable = nullptr;

    T Value() const { return UseConstant ? ConstantValue : Variable->Value; }
    void Value(T v) {
        if (UseConstant) ConstantValue = v;
        else Variable->MyValue(v);
    }
};

struct IntReferenceValue : ReferenceValue<int32_t, IntValue> {};
struct FloatReferenceValue : ReferenceValue<float, FloatValue> {};

}  // namespace DataSystem
