#pragma once
// A quadratic curve through a start, a control and an end object, sampled into points that props
// travel along. The curve created last is the one props follow.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"

class MakeBezierCurve : public engine::Component {
public:
    static MakeBezierCurve* Instance();

    engine::Ref<engine::LineRenderer> lineRend;
    int numberOfPoints = 100;
    // Saved with the scene, so points sampled by the tool operation stay sampled.
    std::vector<engine::Vector3> positions = std::vector<engine::Vector3>(100);
    bool lineRenderer = false;
    engine::Ref<engine::GameObject> startObject;
    engine::Ref<engine::GameObject> heightObject;
    engine::Ref<engine::GameObject> finishObject;

    void Awake() override;
    void OnDestroy() override;

    // Tool operation: samples the curve at t = 1/n ... 1 into `positions` (t = 0 is left out).
    void DrawBezierCurve();
    static engine::Vector3 QuadraticBezierCurve(float t, const engine::Vector3& p0, const engine::Vector3& p1,
                                                const engine::Vector3& p2);
    void PutObjectsOnBezier(const engine::Vector3& pointPosition) {}
    void PositionBezierAnchors(const engine::Vector3& positionANcors) {}
};
