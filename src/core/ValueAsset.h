#pragma once
// The common shape of the shared value assets: one value, written through MyValue, which always
// calls the change subscribers (even when the value does not change); loading and resetting
// assign directly and call nobody.
#include <string>

#include "engine/Assets.h"
#include "engine/Callback.h"

namespace DataSystem {

template <class T>
class ValueAsset : public engine::Asset {
public:
    using ValueType = T;

    std::string Name;
    T Value{};
    engine::Event<T> MyValueChanged;
    bool savable = false;
    T defaultValue{};

    T MyValue() const { return Value; }
    void MyValue(T v) {
        Value = v;
        if (!MyValueChanged.empty()) MyValueChanged.Invoke(Value);
    }
};

}  // namespace DataSystem
