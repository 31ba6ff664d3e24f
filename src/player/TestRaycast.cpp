/*
 * Casts three forward rays, 10 units long, from 3, 2 and 1 units below the object, one per layer
 * mask, and keeps the name of what each hit, or an empty string on a miss.
 */
#include "player/TestRaycast.h"

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

using namespace engine;

void TestRaycast::FixedUpdate() {
    const Transform& t = transform();
    auto probe = [&](float drop, int mask, std::string& out) {
        RaycastHit hit;
        if (Physics::Raycast(t.position() - Vector3{0, drop, 0}, t.forward(), hit, 10, mask) && hit.collider)
            out = hit.collider->gameObject().name;
        else
            out.clear();
    };
    probe(3, layer1, layer1Detection);
    probe(2, layer2, layer2Detection);
    probe(1, layer3, layer3Detection);
}
