/*
 * Sorts components by what a renderer draws of them, remembering the answer for each dynamic type
 * in a fixed hash table that fills as new types turn up.
 */
#include "render/ComponentKinds.h"

#include <cstdint>

#include "engine/Rendering.h"

namespace render {

namespace {

ComponentKind Classify(const engine::Component& c) {
    if (dynamic_cast<const engine::MeshRenderer*>(&c)) return ComponentKind::Mesh;
    if (dynamic_cast<const engine::LineRenderer*>(&c)) return ComponentKind::Line;
    if (dynamic_cast<const engine::ParticleSystem*>(&c)) return ComponentKind::Particles;
    if (dynamic_cast<const engine::Light*>(&c)) return ComponentKind::Light;
    return ComponentKind::Other;
}

}  // namespace

ComponentKind ComponentKinds::Of(const engine::Component& c) {
    // Open addressing on the type's own record: a type the program knows has one.
    const std::type_info* type = &typeid(c);
    // The low four address bits vary little, so they are dropped before the mask wraps the rest:
    // 0x2010 gives 513, slot 1.
    std::size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) & (kSize - 1);
    for (std::size_t probe = 0; probe < kSize; ++probe, i = (i + 1) & (kSize - 1)) {
        if (types_[i] == type) return kinds_[i];
        if (!types_[i]) {
            types_[i] = type;
            kinds_[i] = Classify(c);
            return kinds_[i];
        }
    }
    // With every slot taken by other types, the answer is worked out afresh and not kept.
    return Classify(c);
}

}  // namespace render
