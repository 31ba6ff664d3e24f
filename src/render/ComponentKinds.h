#pragma once
// What a renderer draws of a component, by its type. Every frame walks every component of the
// world; a cast tried against each of them (most are neither renderers nor lights) cost as much
// as drawing the interface. The type is looked up instead, and each new type is cast once.
#include <cstddef>
#include <typeinfo>

#include "engine/Component.h"

namespace render {

enum class ComponentKind : unsigned char { Other, Mesh, Line, Particles, Light };

class ComponentKinds {
public:
    ComponentKind Of(const engine::Component& c);

private:
    static constexpr std::size_t kSize = 512;  // a power of two, far more than the game's types
    const std::type_info* types_[kSize] = {};
    ComponentKind kinds_[kSize] = {};
};

}  // namespace render
