/*
 * Looks up a progression curve at a level. CurveReader's plain getters pass its own level to the
 * custom ones, which take a level from the caller and so work without the level asset; only the
 * curve asked for has to be set.
 */
#include "progression/UpgradableValue.h"

#include "engine/Object.h"

namespace DataSystem {

namespace {
template <class T>
T& Set(T* p, const char* owner, const char* what) {
    // The text names the class and the setting, as in "CurveReader: level is not set".
    if (!p) throw engine::MissingReferenceError(std::string(owner) + ": " + what + " is not set");
    return *p;
}
}  // namespace

int32_t UpgradableValue::GetMyValueInt() const {
    // The level is read on each call, so a raised level counts at once.
    return Set(upgradeCurveInt, "UpgradableValue", "upgradeCurveInt")
        .GetValueAtLevel(Set(level, "UpgradableValue", "level").Value);
}
float UpgradableValue::GetMyValueFloat() const {
    return Set(upgradeCurveFloat, "UpgradableValue", "upgradeCurveFloat")
        .GetValueAtLevel(Set(level, "UpgradableValue", "level").Value);
}

int32_t CurveReader::GetMyLevel() const { return Set(level, "CurveReader", "level").Value; }
int32_t CurveReader::GetMyValueInt() const { return GetMyValueCustomInt(GetMyLevel()); }
float CurveReader::GetMyValueFloat() const { return GetMyValueCustomFloat(GetMyLevel()); }
int32_t CurveReader::GetMyValueCustomInt(int customLvel) const {
    return Set(upgradeCurveInt, "CurveReader", "upgradeCurveInt").GetValueAtLevel(customLvel);
}
float CurveReader::GetMyValueCustomFloat(int customLevel) const {
    return Set(upgradeCurveFloat, "CurveReader", "upgradeCurveFloat").GetValueAtLevel(customLevel);
}

}  // namespace DataSystem
