#pragma once
// Reads an upgrade's effect: the value of a progression curve at the upgrade's level (or, for
// CurveReader, at any level).
#include "core/IntValue.h"
#include "engine/Assets.h"
#include "core/UpgradeProgressionCurve.h"

namespace DataSystem {

class UpgradableValue : public engine::Asset {
public:
    IntValue* level = nullptr;
    bool useIntCurve = true;  // not read: callers choose the variant
    UpgradeProgressionCurveInt* upgradeCurveInt = nullptr;
    UpgradeProgressionCurveFloat* upgradeCurveFloat = nullptr;

    int32_t GetMyValueInt() const;
    float GetMyValueFloat() const;
};

class CurveReader : public engine::Asset {
public:
    IntValue* level = nullptr;
    bool useIntCurve = true;  // not read: callers choose the variant
    UpgradeProgressionCurveInt* upgradeCurveInt = nullptr;
    UpgradeProgressionCurveFloat* upgradeCurveFloat = nullptr;

    int32_t GetMyLevel() const;
    int32_t GetMyValueInt() const;
    float GetMyValueFloat() const;
    int32_t GetMyValueCustomInt(int customLvel) const;
    float GetMyValueCustomFloat(int customLevel) const;
};

}  // namespace DataSystem
