#pragma once
// Where a lit mesh lies against the fog, for drawing it with the cheapest of the lit programs that
// shows it as the exact fog would (see LitFog): how near and how far from the eye its box comes,
// how far a fog worked out at its corners could stray from the exact one inside its faces, and
// for a long box that straddles the fog's start, the stretch of it wholly nearer.
#include <optional>

#include "engine/Math.h"

namespace render {

// `model` takes the unit box [-0.5, 0.5] on every axis into the world. Nearest: to the box where
// its sides are square to one another (as they are but under a stretched parent turned about a
// child), otherwise to the sphere round it; farthest: to its farthest corner.
float NearestDistance(const engine::Matrix4& model, const engine::Vector3& eye);
float FarthestDistance(const engine::Matrix4& model, const engine::Vector3& eye);

// How far, at most about, a distance interpolated in a straight line from the corners of a face
// of the box strays from the true distance: the distance bends only across the line of sight,
// by one over the distance, so the box's extent across the line of sight is what counts.
float DistanceStray(const engine::Matrix4& model, const engine::Vector3& eye, float nearest);

// The stretch [from, to] of the box along its longest axis (from -0.5 to 0.5) wholly within
// `reach` of the eye, if the box has one and reaches beyond it.
struct Stretch { int axis; float from, to; };
std::optional<Stretch> StretchWithin(const engine::Matrix4& model, const engine::Vector3& eye, float reach);

// The model of the part of the box from `from` to `to` along `axis`.
engine::Matrix4 PartOf(const engine::Matrix4& model, int axis, float from, float to);

}  // namespace render
