#include "levels/MakeBezierCurve.h"

#include <algorithm>

#include "core/Utility.h"
#include "engine/World.h"

MakeBezierCurve* MakeBezierCurve::Instance() { return engine::World::Current().Instance<MakeBezierCurve>(); }

void MakeBezierCurve::Awake() { world().Instance<MakeBezierCurve>() = this; }

void MakeBezierCurve::OnDestroy() {
    // The slot must not keep pointing at a destroyed curve.
    auto& slot = world().Instance<MakeBezierCurve>();
    if (slot == this) slot = nullptr;
}

engine::Vector3 MakeBezierCurve::QuadraticBezierCurve(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                                      const engine::Vector3& p2) {
    return Utility::QuadraticBezierCurve(t, p0, p1, p2);
}

void MakeBezierCurve::DrawBezierCurve() {
    if (numberOfPoints < 1) return;
    // More points than the array holds is a set-up fault; nothing is written past its end.
    const int count = std::min(numberOfPoints, static_cast<int>(positions.size()));
    for (int i = 1; i <= count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(numberOfPoints);
        positions[static_cast<std::size_t>(i - 1)] =
            QuadraticBezierCurve(t, startObject->transform().position(), heightObject->transform().position(),
                                 finishObject->transform().position());
    }
    if (lineRenderer) lineRend->positions = positions;
}
