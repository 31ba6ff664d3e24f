#pragma once
// The carried stack's one presence in the physics world: a trigger box on the stack's anchor that
// spans the carried parts, which stay out of the physics world while they are carried. Whatever
// comes into the box meets the stack (a crystal is taken, a lose-one zone finds the stack); an
// obstacle in it is tested here against each carried part's sensor box, as data, and hits the
// part its own sensor would have felt.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class BoxCollider;
class Collider;
class Transform;
}  // namespace engine
class IStackable;
class LadderHitSensor;
class LadderStackWorker;

class LadderStackSensor : public engine::Component {
public:
    engine::Ref<LadderStackWorker> stack;
    engine::Ref<engine::BoxCollider> reach;  // on this object; made when missing
    // The box is fitted again once it is this much too large on a side (and whenever a part is
    // outside it): a part that joins or leaves costs a refit, a stack that only moves none.
    float slack = 0.2f;

    // Whether two colliders' shapes overlap where their transforms have them now (boxes as
    // oriented boxes, spheres exactly, a capsule as its box).
    static bool Overlap(const engine::Collider& a, const engine::Collider& b);

    void Awake() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The box around the carried parts, in this object's space, as last fitted; empty stack: none.
    bool FittedBox(engine::Vector3& center, engine::Vector3& size) const;

private:
    // What the sensor knows of one carried part: its sensor and where its shapes lie in the
    // part's own space, and its place on the anchor when its box there was worked out.
    struct Carried {
        IStackable* part = nullptr;
        engine::Ref<engine::Collider> sensor;
        LadderHitSensor* hitSensor = nullptr;
        engine::Vector3 lo{0}, hi{0};  // the part's shapes, in its own space
        engine::Vector3 position{0};
        bool placed = false;
        engine::Vector3 boxLo{0}, boxHi{0};  // on the anchor
    };
    struct Touch {
        IStackable* part;
        const engine::Collider* obstacle;
        uint32_t step;  // the physics step it was last seen in
    };

    void Follow();
    void Learn(Carried& c, IStackable& part);
    void Place(Carried& c, const engine::Transform& anchor);
    void Fit();
    void TestObstacle(engine::Collider& obstacle);
    bool IsCarried(const IStackable* part) const;

    std::vector<Carried> carried_;
    std::vector<Touch> touching_;
    std::vector<LadderHitSensor*> hits_;
    uint32_t steps_ = 0;
    bool fitted_ = false;
    engine::Vector3 fitLo_{0}, fitHi_{0};
};
