#pragma once
// Conversions between the engine's math types and Bullet's, for the physics layer's sources and
// the bench; nothing else includes Bullet.
#include <btBulletDynamicsCommon.h>

#include "engine/Math.h"

namespace engine::bullet {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// Routes Bullet's heap through the C++ allocator, so allocation counts (tests, bench) see it.
// Called before the first Bullet object of the process is made; later calls do nothing.
void InstallAllocator();

}  // namespace engine::bullet
