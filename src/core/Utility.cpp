/*
 * Math, geometry, scene-query and log helpers that keep no state of their own; random numbers come
 * from the engine's current generator. When a query finds nothing, the caller gets a fallback
 * instead of an exception: a zero point, the input position or a box of no size. The DebugText
 * overloads return at once outside the editor, and the ones given a colour or a sender build their
 * line through FormatDebugText.
 */
#include "core/Utility.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/Physics.h"
#include "engine/Noise.h"
#include "engine/Rendering.h"
#include "engine/Transform.h"
#include "engine/World.h"

using engine::Vector3;

// t is 0 at iMin and 1 at iMax: 5 in 0..10 mapped to 100..200 gives t = 0.5, then 150. The input
// range must not be empty, since its width is the divisor.
float Utility::RemapValues(float iMin, float iMax, float oMin, float oMax, float v) {
    float t = (v - iMin) / (iMax - iMin);
    return (1.0f - t) * oMin + t * oMax;
}
float Utility::LerpCustom(float a, float b, float t) { return (1.0f - t) * a + t * b; }
float Utility::InverseLerpCUstom(float a, float b, float v) { return (v - a) / (b - a); }

int Utility::GetRandomIndex(std::size_t count) {
    return engine::Random::Current().Range(0, static_cast<int>(count));
}

// The weights sum to 1, and at t = 0.5 they are 0.25, 0.5 and 0.25, so the curve is pulled towards
// `height` without reaching it.
Vector3 Utility::QuadraticBezierCurve(float t, const Vector3& start, const Vector3& height, const Vector3& finish) {
    float u = 1.0f - t;
    return u * u * start + 2.0f * u * t * height + t * t * finish;
}

bool Utility::LineLineIntersection(Vector3& intersection, const Vector3& linePoint1, const Vector3& lineVec1,
                                   const Vector3& linePoint2, const Vector3& lineVec2) {
    Vector3 lineVec3 = linePoint2 - linePoint1;
    Vector3 c12 = glm::cross(lineVec1, lineVec2);
    Vector3 c32 = glm::cross(lineVec3, lineVec2);
    float planar = glm::dot(lineVec3, c12);
    float sq = glm::dot(c12, c12);
    // The lines must share a plane (planar near 0) and not be parallel (sq near 0). Neither vector
    // is normalized, so very short directions also count as parallel.
    if (std::fabs(planar) < 0.0001f && sq > 0.0001f) {
        // The factor may be negative or above 1, as the lines are endless. From the origin along
        // (1,0,0), against (2,-1,0) along (0,1,0), it is 2 / 1, giving (2,0,0).
        intersection = linePoint1 + lineVec1 * (glm::dot(c32, c12) / sq);
        return true;
    }
    intersection = Vector3(0);
    return false;
}

Vector3 Utility::ClosestPointOnLine(const Vector3& vA, const Vector3& vB, const Vector3& vPoint) {
    Vector3 d = engine::math::Normalized(vB - vA);
    // s is the distance along the segment from vA; the two tests below hold the result to its
    // ends.
    float s = glm::dot(vPoint - vA, d);
    if (s <= 0) return vA;
    if (s >= glm::length(vB - vA)) return vB;
    return vA + d * s;
}

float Utility::PerlinNoiseRandomizator(float time) { return engine::PerlinNoise(time + 0.2f, time); }

bool Utility::RandomPositionOnNavmesh(const Vector3& sourcePosition, Vector3& hitPos) {
    auto& rnd = engine::Random::Current();
    engine::Vector2 c = rnd.insideUnitCircle();
    float r = rnd.Range(0.0f, 120.0f);
    // The circle's y becomes the world z, so the candidate keeps the source height and lies at
    // most 120 away.
    Vector3 candidate{sourcePosition.x + c.x * r, sourcePosition.y, sourcePosition.z + c.y * r};
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(candidate, hit, 50.0f, engine::NavMesh::AllAreas)) {
        hitPos = hit.position;
        return true;
    }
    hitPos = sourcePosition;
    return false;
}

void Utility::DirectROtation(engine::Transform& rotatedObject, const Vector3& rotateTowardsMe,
                             const Vector3& crossDirectionWithme, const Vector3& axisToMatchTheCross) {
    Vector3 p = rotatedObject.position();
    Vector3 f = rotatedObject.forward();
    // c1 is perpendicular to both the target direction and the current forward, so the result
    // depends on how the object is turned before the call.
    Vector3 c1 = glm::cross(rotateTowardsMe - p, f);
    Vector3 c2 = glm::cross(c1, crossDirectionWithme);
    rotatedObject.rotation(engine::math::FromToRotation(axisToMatchTheCross, -c2));
}

std::vector<int> Utility::GetEqualChunks(int totalNumber, int chunksNumber) {
    std::vector<int> out;
    if (chunksNumber <= 0) return out;
    // Integer division drops the remainder, which the last chunk takes up: 10 in 3 chunks gives 3,
    // 6, 10.
    int step = totalNumber / chunksNumber;
    out.reserve(static_cast<std::size_t>(chunksNumber));
    for (int i = 1; i < chunksNumber; ++i) out.push_back(step * i);
    out.push_back(totalNumber);
    return out;
}

engine::Bounds Utility::GetMaxBoundsOmniKnowing(engine::GameObject& g) {
    engine::Bounds b{g.transform().position(), Vector3(0)};
    bool any = false;
    for (engine::Renderer* r : g.GetComponentsInChildren<engine::Renderer>()) {
        if (!r->enabled()) continue;
        // The first enabled renderer replaces the starting box; encapsulating instead would always
        // stretch the result to the object's pivot.
        if (!any) b = r->bounds();
        else b.Encapsulate(r->bounds());
        any = true;
    }
    return b;
}

// ---- Debug text

std::string Utility::FormatDebugText(std::string_view message, std::string_view color, bool withHash,
                                     const engine::Object* sender) {
    const std::string& product = engine::Application::productName;
    std::string line;
    if (withHash) {
        line = "<color=" + std::string(color) + ">#</color><color=" + std::string(color) + "> ";
    } else {
        line = "<color=" + std::string(color) + "> ";
    }
    line += product + "_" + std::string(message);
    if (sender) {
        std::string text;
        // An object that is neither a component nor a game object leaves the sender text empty.
        if (auto* c = dynamic_cast<const engine::Component*>(sender))
            text = c->gameObject().name + " (" + c->TypeName() + ")";
        else if (auto* go = dynamic_cast<const engine::GameObject*>(sender))
            text = go->name + " (GameObject)";
        line += "  sender: " + text;
    }
    line += "</color>";
    return line;
}

void Utility::DebugText(std::string_view message) {
    if (!engine::Application::isEditor()) return;
    engine::DebugLog("<color=red>#</color><color=white> " + engine::Application::productName + "_" +
                     std::string(message) + "</color>");
}
void Utility::DebugText(std::string_view message, std::string_view color) {
    if (!engine::Application::isEditor()) return;
    engine::DebugLog(FormatDebugText(message, color, false, nullptr));
}
void Utility::DebugText(std::string_view message, const engine::Object* sender) {
    if (!engine::Application::isEditor()) return;
    std::string line = "<color=red>#</color><color=white> " + engine::Application::productName + "_" +
                       std::string(message);
    if (sender) {
        // Formatting an empty message lets the sender part be cut out and reused; it already ends
        // with the closing tag, which the other branch has to add itself.
        std::string full = FormatDebugText("", "white", false, sender);  // "... sender: X</color>"
        line += full.substr(full.find("  sender: "));
    } else {
        line += "</color>";
    }
    engine::DebugLog(line);
}
void Utility::DebugText(std::string_view message, std::string_view color, const engine::Object* sender) {
    if (!engine::Application::isEditor()) return;
    engine::DebugLog(FormatDebugText(message, color, true, sender));
}

Vector3 Utility::GetTerrainPosition(const Vector3& pos, uint32_t layer) {
    // pos.y plays no part in the search: ground above 50 is not found, and the ray ends at -1950.
    const Vector3 from{pos.x, 50.0f, pos.z};
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(from, engine::math::Down, hit, 2000.0f, static_cast<int>(layer))) return hit.point;
    return pos;
}
