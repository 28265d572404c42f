#pragma once
// Queries against convex hulls and triangle meshes, on Bullet's GJK (exact for round casters: a capsule's
// or sphere's radius is its margin; hulls and triangles carry no margin) and exact plane and triangle tests
// for rays. Results are in world space; 0 means no contact, 1 a hit on the way, 2 an overlap at the start.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/physics/query_geometry.hpp"

namespace velmar::convex {

// GJK casts stop once the gap is below this.
inline constexpr float kCastTolerance = 1e-5f;

int CastVsHull(const btConvexHullShape& hull, const btTransform& xf, const geom::SweptCapsule& c, Vec3 dir,
               float maxT, geom::Contact& out);
// Meshes: `internalEdges` holds three bits per triangle (edges v0-v1, v1-v2, v2-v0), set where the edge is
// shared with a coplanar triangle (MeshInternalEdges). A round caster's contact inside a triangle, or on
// internal edges only, takes the triangle's face normal (GJK's is a little off, and at an internal edge a
// blend), so a mesh floor is as flat as it is.
std::vector<uint8_t> MeshInternalEdges(const std::vector<btVector3>& vertices,
                                       const std::vector<int>& indices);
int CastVsMesh(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
               Vec3 dir, float maxT, geom::Contact& out, std::span<const uint8_t> internalEdges = {});
bool OverlapHull(const btConvexHullShape& hull, const btTransform& xf, const geom::SweptCapsule& c,
                 Vec3 fallbackNormal, geom::Contact& out);
bool OverlapMesh(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
                 Vec3 fallbackNormal, geom::Contact& out, std::span<const uint8_t> internalEdges = {});

}  // namespace velmar::convex
