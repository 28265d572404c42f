#pragma once
// Queries against convex hulls and triangle meshes, on Bullet's GJK (exact for round casters: a capsule's
// or sphere's radius is its margin; hulls and triangles carry no margin) and exact plane and triangle tests
// for rays. Results are in world space; 0 means no contact, 1 a hit on the way, 2 an overlap at the start.
#include <btBulletCollisionCommon.h>

#include "platform/physics/query_geometry.hpp"

namespace velmar::convex {

// GJK casts stop once the gap is below this.
inline constexpr float kCastTolerance = 1e-5f;

int CastVsHull(const btConvexHullShape& hull, const btTransform& xf, const geom::SweptCapsule& c, Vec3 dir,
               float maxT, geom::Contact& out);
int CastVsMesh(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
               Vec3 dir, float maxT, geom::Contact& out);
bool OverlapHull(const btConvexHullShape& hull, const btTransform& xf, const geom::SweptCapsule& c,
                 Vec3 fallbackNormal, geom::Contact& out);
bool OverlapMesh(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
                 Vec3 fallbackNormal, geom::Contact& out);

}  // namespace velmar::convex
