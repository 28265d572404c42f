#pragma once
// Exact analytic tests for the physics queries: a swept capsule (a sphere is a capsule of zero length, a
// ray a sphere of zero radius) against boxes, spheres and capsules, plus the matching overlap tests.
// Boxes are tested in their own frame (centred at the origin, axis-aligned); callers transform in and out.
#include "platform/math.hpp"

namespace velmar::geom {

// What a query shape touched: where on the target's surface, which way out of the target, how far along
// the sweep. `normal` is unit length; `point` lies on the target's surface.
struct Contact {
    float distance = 0.0f;
    Vec3 point;
    Vec3 normal;
};

// The moving shape of every cast: the segment a-b thickened by `radius`.
struct SweptCapsule {
    Vec3 a;
    Vec3 b;
    float radius = 0.0f;
};

// Closest points between segments p1-q1 and p2-q2; returns the squared distance.
float ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2);
Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b);

// First t in [0, maxT] at which origin + t·dir (dir unit) enters the shape; the origin is assumed outside.
bool RaySphere(Vec3 origin, Vec3 dir, Vec3 centre, float radius, float maxT, float& t);
bool RayCapsule(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, float radius, float maxT, float& t);

// Casts: the capsule moves along the unit `dir` by at most maxT; false when it does not reach the target.
// They assume the capsule does not overlap the target at the start: callers run the overlap test first.
bool CastVsBox(const SweptCapsule& c, Vec3 dir, float maxT, Vec3 halfExtents, Contact& out);
bool CastVsSphere(const SweptCapsule& c, Vec3 dir, float maxT, Vec3 centre, float radius, Contact& out);
bool CastVsCapsule(const SweptCapsule& c, Vec3 dir, float maxT, Vec3 e, Vec3 f, float radius, Contact& out);

// The same two tests for a capsule whose core lies along a box axis (an upright capsule against an unrotated
// box): the capsule is a sphere around a segment, the box grown by that segment is a box, so the cast is one
// ray against the rounded grown box. `axis` is the box axis (0, 1, 2) the core runs along. Where the contact
// is a stretch of the core along a face, the point is taken at the end `a` when it faces the box, else at
// `b`. The overlap leaves a core that reaches into the box to OverlapBox.
bool CastVsBoxAlongAxis(const SweptCapsule& c, int axis, Vec3 dir, float maxT, Vec3 halfExtents,
                        Contact& out);
bool OverlapBoxAlongAxis(const SweptCapsule& c, int axis, Vec3 halfExtents, Vec3 fallbackNormal,
                         Contact& out);
// A ray's start test: whether a point lies outside the box (touching its surface is inside), decided as
// OverlapBox decides it for a point, without the rest of that test.
bool PointOutsideBox(Vec3 p, Vec3 halfExtents);
// The box axis a capsule's core runs along (two of its components exactly zero), or -1.
int CoreAxis(const SweptCapsule& c);

// Overlap at rest. On overlap `out` gets the deepest point of the target inside the shape and the normal
// that separates them (out of the target); `fallbackNormal` is used when the geometry gives no direction
// (shapes centred on each other). Touching (distance exactly the radius) counts as overlap.
bool OverlapBox(const SweptCapsule& c, Vec3 halfExtents, Vec3 fallbackNormal, Contact& out);
bool OverlapSphere(const SweptCapsule& c, Vec3 centre, float radius, Vec3 fallbackNormal, Contact& out);
bool OverlapCapsule(const SweptCapsule& c, Vec3 e, Vec3 f, float radius, Vec3 fallbackNormal, Contact& out);

}  // namespace velmar::geom
