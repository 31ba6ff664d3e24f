#include "render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace render {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

// Every primitive is convex, so a face's outside is away from a point inside the primitive; flat
// primitives name the side they face instead. Triangles are given in any order and stored with
// their cross product pointing inwards (counter-clockwise on a left-handed screen).
struct Builder {
    std::vector<Vector3> out;
    Vector3 inside{0};
    std::optional<Vector3> facing;

    void Tri(const Vector3& a, const Vector3& b, const Vector3& c) {
        const Vector3 n = glm::cross(b - a, c - a);
        const Vector3 outward = facing ? *facing : (a + b + c) / 3.0f - inside;
        const bool flip = glm::dot(n, outward) > 0;
        out.push_back(a);
        out.push_back(flip ? c : b);
        out.push_back(flip ? b : c);
    }
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }

    // A surface of revolution about y from a profile of (radius, y) points, bottom to top.
    void Lathe(const std::vector<Vector2>& profile, int segments, bool capBottom, bool capTop) {
        auto at = [&](std::size_t i, int s) {
            // The last segment ends exactly where the first starts: no crack along the seam.
            float a = 2 * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
            return Vector3(profile[i].x * std::cos(a), profile[i].y, profile[i].x * std::sin(a));
        };
        for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
            for (int s = 0; s < segments; ++s) {
                Vector3 a = at(i, s), b = at(i, s + 1), c = at(i + 1, s + 1), d = at(i + 1, s);
                if (profile[i].x > 1e-6f) Tri(a, b, d);
                if (profile[i + 1].x > 1e-6f) Tri(b, c, d);
            }
        }
        if (capBottom && profile.front().x > 1e-6f) {
            const Vector3 centre(0, profile.front().y, 0);
            for (int s = 0; s < segments; ++s) Tri(centre, at(0, s), at(0, s + 1));
        }
        if (capTop && profile.back().x > 1e-6f) {
            const Vector3 centre(0, profile.back().y, 0);
            const std::size_t last = profile.size() - 1;
            for (int s = 0; s < segments; ++s) Tri(centre, at(last, s), at(last, s + 1));
        }
    }

    void Cube() {
        const float h = 0.5f;
        for (int axis = 0; axis < 3; ++axis) {
            for (float side : {-h, h}) {
                Vector3 c[4];
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                const float us[4] = {-h, h, h, -h}, vs[4] = {-h, -h, h, h};
                for (int i = 0; i < 4; ++i) {
                    c[i][axis] = side;
                    c[i][u] = us[i];
                    c[i][v] = vs[i];
                }
                Quad(c[0], c[1], c[2], c[3]);
            }
        }
    }

    void Sphere(int segments) {
        std::vector<Vector2> profile;
        const int rings = segments / 2;
        for (int i = 0; i <= rings; ++i) {
            float a = -kPi / 2 + kPi * static_cast<float>(i) / rings;
            profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
        }
        profile.front().x = profile.back().x = 0;
        Lathe(profile, segments, false, false);
    }

    void Capsule(int segments) {
        std::vector<Vector2> profile;
        const int capRings = segments / 3;
        for (int i = 0; i <= capRings; ++i) {
            float a = -kPi / 2 + kPi / 2 * static_cast<float>(i) / capRings;
            profile.push_back({0.5f * std::cos(a), -0.25f + 0.25f * std::sin(a)});
        }
        for (int i = 0; i <= capRings; ++i) {
            float a = kPi / 2 * static_cast<float>(i) / capRings;
            profile.push_back({0.5f * std::cos(a), 0.25f + 0.25f * std::sin(a)});
        }
        profile.front().x = profile.back().x = 0;
        Lathe(profile, segments, false, false);
    }

    void Wedge() {
        const float h = 0.5f;
        const Vector3 bfl{-h, -h, -h}, bfr{h, -h, -h}, bbl{-h, -h, h}, bbr{h, -h, h}, tbl{-h, h, h}, tbr{h, h, h};
        Quad(bbl, bbr, bfr, bfl);  // bottom
        Quad(bbr, bbl, tbl, tbr);  // back, +z
        Quad(bfl, bfr, tbr, tbl);  // slope
        Tri(bfl, tbl, bbl);        // -x side
        Tri(bfr, bbr, tbr);        // +x side
    }
};

}  // namespace

std::span<const int> MeshCuts(engine::PrimitiveMesh mesh) {
    using engine::PrimitiveMesh;
    // Multiples of four, so that every cut reaches the sides of its box on both axes across.
    static constexpr int kSphere[] = {16, 12, 8}, kCapsule[] = {12, 8}, kLathe[] = {16, 12, 8}, kNone[] = {0};
    switch (mesh) {
    case PrimitiveMesh::Sphere: return kSphere;
    case PrimitiveMesh::Capsule: return kCapsule;
    case PrimitiveMesh::Cylinder:
    case PrimitiveMesh::Cone: return kLathe;
    default: return kNone;
    }
}

std::vector<Vector3> BuildMesh(engine::PrimitiveMesh mesh, int segments) {
    using engine::PrimitiveMesh;
    if (segments <= 0) segments = MeshCuts(mesh).front();
    Builder b;
    switch (mesh) {
    case PrimitiveMesh::Cube: b.Cube(); break;
    case PrimitiveMesh::Sphere: b.Sphere(segments); break;
    case PrimitiveMesh::Cylinder: b.Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, segments, true, true); break;
    case PrimitiveMesh::Capsule: b.Capsule(segments); break;
    case PrimitiveMesh::Plane:
        b.facing = Vector3(0, 1, 0);
        b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
        break;
    case PrimitiveMesh::Quad:
        b.facing = Vector3(0, 0, -1);
        b.Quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
        break;
    case PrimitiveMesh::Cone: b.Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, segments, true, false); break;
    case PrimitiveMesh::Wedge:
        b.inside = Vector3(0, -1.0f / 6, 1.0f / 6);  // the centroid: the origin lies on the slope
        b.Wedge();
        break;
    }
    return std::move(b.out);
}

std::vector<MeshEdge> BuildEdges(engine::PrimitiveMesh mesh, int segments) {
    const std::vector<Vector3> positions = BuildMesh(mesh, segments);
    // Corners are found again by their position on a fine grid: the builder gives the same
    // corner the same coordinates in every triangle that shares it.
    using Key = std::tuple<long, long, long>;
    auto key = [](const Vector3& v) {
        return Key{std::lround(v.x * 1e5f), std::lround(v.y * 1e5f), std::lround(v.z * 1e5f)};
    };
    struct Edge { Vector3 from, to; std::vector<Vector3> normals; };
    std::map<std::pair<Key, Key>, Edge> edges;
    std::vector<std::pair<Key, Key>> order;  // first seen first: the same buffer every run
    for (std::size_t t = 0; t + 2 < positions.size(); t += 3) {
        const Vector3 n = glm::cross(positions[t + 2] - positions[t], positions[t + 1] - positions[t]);
        const float len = glm::length(n);
        if (len < 1e-9f) continue;  // the slivers where a lathe meets its axis
        for (std::size_t k = 0; k < 3; ++k) {
            const Vector3& a = positions[t + k];
            const Vector3& b = positions[t + (k + 1) % 3];
            Key ka = key(a), kb = key(b);
            const bool swapped = kb < ka;
            if (swapped) std::swap(ka, kb);
            auto [it, added] = edges.try_emplace({ka, kb}, Edge{swapped ? b : a, swapped ? a : b, {}});
            if (added) order.push_back({ka, kb});
            it->second.normals.push_back(n / len);
        }
    }
    std::vector<MeshEdge> out;
    for (const auto& k : order) {
        const Edge& e = edges.at(k);
        Vector3 a = e.normals[0], b;
        if (e.normals.size() == 1) b = -a;  // a rim: the face is seen from either side
        else if (e.normals.size() == 2 && glm::dot(e.normals[0], e.normals[1]) < 0.9999f) b = e.normals[1];
        else continue;  // within one flat face (a quad's diagonal), or not an edge of a solid
        out.push_back({e.from, e.to, a, b});
    }
    return out;
}

}  // namespace render
