/*
 * Trades currency for levels: Price reads the curve at the current level, CanUpgrade holds it
 * against the balance, and Upgrade makes the same test itself before it moves both values.
 */
#include "progression/UpgradeScriptable.h"

#include "engine/Object.h"

namespace DataSystem {

namespace {
// A setting left empty is a configuration error: raised so the engine reports it, never a crash.
template <class T>
T& Set(T* p, const char* what) {
    if (!p) throw engine::MissingReferenceError(std::string("UpgradeScriptable: ") + what + " is not set");
    return *p;
}
}  // namespace

int32_t UpgradeScriptable::Price() const {
    return Set(priceCurveUpgradeInt, "priceCurveUpgradeInt").GetValueAtLevel(Set(level.Variable, "level").Value);
}

bool UpgradeScriptable::CanUpgrade() const {
    // Widened to 64 bits so the subtraction cannot overflow; a balance of 100 against a price of
    // 100 leaves 0, which is enough.
    return static_cast<int64_t>(Set(currencyInt.Variable, "currencyInt").Value) - Price() >= 0;
}

void UpgradeScriptable::Upgrade() {
    IntValue& currency = Set(currencyInt.Variable, "currencyInt");
    IntValue& lvl = Set(level.Variable, "level");
    // Taken before anything changes: a missing setting throws with currency and level untouched
    // and no event raised.
    const int32_t price = Price();
    if (static_cast<int64_t>(currency.Value) - price >= 0) {
        currency.Add(-static_cast<int64_t>(price));
        lvl.Add(1);
    }
    OnUpgradeTried.Invoke();
}

void UpgradeScriptable::ManualForcedUpgrade() {
    Set(level.Variable, "level").Add(1);
}

}  // namespace DataSystem
