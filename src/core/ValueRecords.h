#pragma once
// Plain records: the bodies of saved int and float values, and a flag holder.
#include <cstdint>
#include <string>

namespace DataSystem {

struct IntBasic {
    std::string Name;
    int32_t Value = 0;
    IntBasic() = default;
    IntBasic(std::string name, int32_t v) : Name(std::move(name)), Value(v) {}
};

struct FloatBasic {
    std::string Name;
    float Value = 0;
    FloatBasic() = default;
    FloatBasic(std::string name, float v) : Name(std::move(name)), Value(v) {}
};

struct CriteriaBool {
    bool _value = false;
};

// The shortest text that reads back as the same 32-bit float ("0.1", "3", "1e+20").
std::string ShortestFloatText(float v);

}  // namespace DataSystem
