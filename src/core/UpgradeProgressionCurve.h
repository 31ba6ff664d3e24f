#pragma once
// Progression curves: data assets that turn a drawn curve into a table of one value per level
// (prices, upgrade effects), built once when the asset loads. The Int variant continues its last
// step beyond the table, the Float variant holds its last entry.
//
// It sits in core, below both the upgrades (progression) and the interface writers (feedback)
// that show curve values.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Assets.h"
#include "engine/Curve.h"

namespace progression_detail {
[[noreturn]] inline void OutsideTable(const std::string& name, int level) {
    throw std::out_of_range("progression curve \"" + name + "\" has no value for level " + std::to_string(level));
}
}  // namespace progression_detail

template <class T>
class UpgradeProgressionCurve : public engine::Asset {
public:
    std::string Name;
    engine::AnimationCurve lvlProgressionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    int numberOfLevels = 10;
    T maxLevel{};
    T startLevel{};
    std::vector<T> levels;
    int Level = 0;

    // Level i samples the curve at i / n, so the last entry is taken at (n - 1) / n, not at 1.
    void SetLevelPoints() {
        const int n = std::max(0, numberOfLevels);
        levels.assign(static_cast<std::size_t>(n), T{});
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float x = lvlProgressionCurve.Evaluate(t);
            const float value = static_cast<float>(startLevel) * (1 - x) + static_cast<float>(maxLevel) * x;
            levels[static_cast<std::size_t>(i)] = static_cast<T>(value);  // ints truncate toward zero
        }
    }

    std::pair<std::string, int> GetSavableData() const { return {Name, Level}; }
    void SetSavable(const std::pair<std::string, int>& tple) {
        if (tple.first == Name) Level = tple.second;
    }

protected:
    void OnLoad() override {
        Name = assetName();
        SetLevelPoints();
    }

    // The table entry, or nullptr beyond the table's end; throws below 0 or for an empty table.
    const T* Entry(int level) const {
        if (level < 0 || levels.empty()) progression_detail::OutsideTable(Name, level);
        if (level >= static_cast<int>(levels.size())) return nullptr;
        return &levels[static_cast<std::size_t>(level)];
    }
};

class UpgradeProgressionCurveInt : public UpgradeProgressionCurve<int32_t> {
public:
    // Beyond the table: T[n-1] + (T[n-1] - T[n-2]) * (level - (n-1)). A one-entry table holds.
    int32_t GetValueAtLevel(int level) const {
        if (const int32_t* v = Entry(level)) return *v;
        const std::size_t n = levels.size();
        const int64_t last = levels[n - 1];
        const int64_t step = n >= 2 ? last - levels[n - 2] : 0;
        const int64_t value = last + step * (static_cast<int64_t>(level) - static_cast<int64_t>(n - 1));
        return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }
};

class UpgradeProgressionCurveFloat : public UpgradeProgressionCurve<float> {
public:
    // Beyond the table: the last entry.
    float GetValueAtLevel(int level) const {
        if (const float* v = Entry(level)) return *v;
        return levels.back();
    }
};
