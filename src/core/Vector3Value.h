#pragma once
// A shared vector (last valid climb hit point, touch position); not saved.
#include "core/ValueAsset.h"
#include "engine/Math.h"

namespace DataSystem {

class Vector3Value : public ValueAsset<engine::Vector3> {
public:
    void SetName() { Name = assetName(); }

protected:
    void OnLoad() override;
};

}  // namespace DataSystem
