#pragma once
// A named list of materials that props can pick from; the list has no behaviour of its own.
#include <vector>

#include "engine/Assets.h"
#include "engine/Rendering.h"

class MaterialsList : public engine::Asset {
public:
    std::vector<engine::Material*> allMaterials;
};
