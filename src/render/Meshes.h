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
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"

namespace render {

inline constexpr int kPrimitiveMeshCount = 8;

std::vector<engine::Vector3> BuildMesh(engine::PrimitiveMesh mesh);

// One corner of the strip drawn along an edge of a mesh between two faces that are not in one
// plane (or along its rim, where a flat mesh's one face is seen from either side): the edge's
// ends, the outward normals of the faces on either side of it, and where on the strip the corner
// lies (along: 0 at `from`, 1 at `to`; across: -1 or +1). Six corners, two triangles, an edge.
struct EdgeCorner {
    engine::Vector3 from, to, normalA, normalB;
    float along, across;
};
std::vector<EdgeCorner> BuildEdges(engine::PrimitiveMesh mesh);

}  // namespace render
