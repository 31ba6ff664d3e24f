/*
 * The turn is set outright rather than added, and the part's local x and z are zeroed, so repeated
 * enables never accumulate.
 */
#include "levels/TargetRandomizer.h"

#include "engine/GameObject.h"
#include "engine/Random.h"

void TargetRandomizer::OnEnable() {
    auto& random = engine::Random::Current();
    transform().rotation(engine::math::AngleAxis(random.Range(0.0f, 360.0f), engine::math::Forward));
    targetElement->localPosition({0, random.Range(-5.0f, 0.0f), 0});
}
