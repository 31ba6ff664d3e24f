#pragma once
// An upgrade bought with currency: its price at each level comes from a progression curve. The
// interface's upgrade buttons call it.
#include "core/ReferenceValues.h"
#include "engine/Assets.h"
#include "engine/Callback.h"
#include "core/UpgradeProgressionCurve.h"

namespace DataSystem {

class UpgradeScriptable : public engine::Asset {
public:
    engine::Event<> OnUpgradeTried;  // after every attempt, bought or not
    IntReferenceValue currencyInt;   // its Variable is used
    IntReferenceValue level;         // its Variable is used
    UpgradeProgressionCurveInt* priceCurveUpgradeInt = nullptr;

    bool CanUpgrade() const;
    // Pays the price at the current level and raises the level: the currency announces first.
    void Upgrade();
    // Raises the level without a price.
    void ManualForcedUpgrade();

private:
    int32_t Price() const;
};

}  // namespace DataSystem
