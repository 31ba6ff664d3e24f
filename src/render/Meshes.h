#pragma once
// The primitive meshes as triangle lists of positions, each of unit size around the origin (the
// renderer shades them flat with each face's own normal, taken from its corners). Seen from outside, faces wind
// counter-clockwise on the screen of the left-handed world, GL's default front faces; their
// right-handed cross product (b - a) x (c - a) therefore points inwards.
//   Cube      [-0.5, 0.5] on every axis
//   Sphere    diameter 1
//   Cylinder  diameter 1, height 1 along y
//   Capsule   diameter 1, height 1 along y, half-sphere caps a quarter of the height each
//   Plane     unit square in xz at y = 0, facing +y
//   Quad      unit square in xy at z = 0, facing -z (towards a camera looking along +z)
//   Cone      base of diameter 1 at y = -0.5, tip at y = +0.5
//   Wedge     a ramp on the unit square base: height 0 at z = -0.5 rising to 1 at z = +0.5
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"

namespace render {

inline constexpr int kPrimitiveMeshCount = 8;

// The numbers of segments around a round mesh (sphere, cylinder, capsule, cone) it can be built
// with, the finest first; a single 0 for the meshes that are not round. Fewer segments serve
// round things that are small on the screen, where the finest cut's facets would be a pixel or
// two across and cost the software GL as much as a large mesh.
std::span<const int> MeshCuts(engine::PrimitiveMesh mesh);

// `segments`: one of the mesh's cuts, 0 for the finest. A sphere has half as many rings as
// segments, a capsule's caps a third as many rings each (rounded down).
std::vector<engine::Vector3> BuildMesh(engine::PrimitiveMesh mesh, int segments = 0);

// An edge of a mesh between two faces that are not in one plane (or along its rim, where a flat
// mesh's one face is seen from either side): its ends and the outward normals of the faces on
// either side of it. The renderer draws the outline along those where one face is turned to the
// eye and the other away.
struct MeshEdge {
    engine::Vector3 from, to, normalA, normalB;
};
std::vector<MeshEdge> BuildEdges(engine::PrimitiveMesh mesh, int segments = 0);

}  // namespace render
