/*
 * Casts and overlaps a capsule, sphere or ray against Bullet hulls and triangle meshes. A query is
 * first moved into the target's local frame, then answered by plane or triangle tests for a ray
 * and by repeated GJK distance steps for a round caster, and the contact is turned back to world
 * space. Mesh queries do this triangle by triangle through a callback that keeps the best contact,
 * whose normal may then be replaced by the face's. Overlaps are the same queries with zero reach,
 * accepting only result 2. MeshInternalEdges prepares the edge flags that the mesh queries take.
 */
#include "platform/physics/convex_queries.hpp"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "platform/physics/bullet_convert.hpp"

namespace velmar::convex {
namespace {

// Gaps below this count as touching (and so as overlap at the start).
constexpr float kTouchGap = kCastTolerance;
// A mesh contact this close to a triangle's edge lies on it; two triangles whose normals' dot is at least
// this (either way round) are coplanar.
constexpr float kMeshEdgeBand = 1e-4f;
// A dot of 0.999999 allows an angle of about 0.0014 radians, or 0.08 degrees, between the normals.
constexpr float kCoplanarDot = 0.999999f;
// A cast whose gap is still open after this many steps reports no contact.
constexpr int kMaxCastIterations = 64;

Vec3 UnitOr(Vec3 v, Vec3 fallback) {
    const float len = v.Length();
    return len > 1e-7f ? v / len : fallback;
}

// The query shape as a Bullet convex shape: a capsule's radius is its margin, so GJK sees it exactly.
class CasterShape {
public:
    // Bullet's capsule lies along y and takes the distance between its cap centres as height,
    // which is just |b - a|. The shortest arc from y turns it onto the axis; roll does not matter
    // for a round shape. When a and b nearly coincide there is no axis to normalise, so a sphere
    // stands in.
    explicit CasterShape(const geom::SweptCapsule& c) {
        const Vec3 axis = c.b - c.a;
        const float len = axis.Length();
        m_Centre = (c.a + c.b) * 0.5f;
        if (len > 1e-6f) {
            m_Capsule.emplace(c.radius, len);
            m_Rotation = shortestArcQuat(btVector3(0, 1, 0), ToBt(axis / len));
            m_Shape = &*m_Capsule;
        } else {
            m_Sphere.emplace(c.radius);
            m_Shape = &*m_Sphere;
        }
    }
    const btConvexShape& Shape() const { return *m_Shape; }
    btTransform At(Vec3 offset) const { return btTransform(m_Rotation, ToBt(m_Centre + offset)); }
    Vec3 Centre() const { return m_Centre; }

private:
    std::optional<btCapsuleShape> m_Capsule;
    std::optional<btSphereShape> m_Sphere;
    // Points into one of the optionals of this same object, so pass a CasterShape by reference:
    // the pointer in a copy would still lead to the original.
    const btConvexShape* m_Shape = nullptr;
    btQuaternion m_Rotation = btQuaternion::getIdentity();
    Vec3 m_Centre;
};

struct Gap {
    // Negative when the shapes penetrate, so a smaller value means a deeper overlap.
    float distance = 0.0f;
    Vec3 normal;  // from the target towards the caster
    Vec3 point;   // on the target
};

// Gap between the caster (moved by offset) and a target at the origin of the local frame.
bool Distance(const CasterShape& caster, Vec3 offset, const btConvexShape& target, Gap& out) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    // The order matters: Bullet reports the point and normal on the second shape, so the target
    // must come second for Gap to hold what it says.
    btGjkPairDetector gjk(&caster.Shape(), &target, &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = caster.At(offset);
    input.m_transformB.setIdentity();
    btPointCollector result;
    gjk.getClosestPoints(input, result, nullptr);
    if (!result.m_hasResult) return false;
    out.distance = result.m_distance;
    out.point = FromBt(result.m_pointInWorld);
    out.normal = UnitOr(FromBt(result.m_normalOnBInWorld), Vec3::Up());
    // Non-finite results count as no result, which keeps them out of the step length and the
    // contact.
    return std::isfinite(out.distance) && IsFinite(out.point) && IsFinite(out.normal);
}

// Moves the caster along dir to the supporting plane of the current gap until the gap closes (the plane
// lies outside the target, so the step never overshoots). 0 none, 1 hit, 2 overlap at the start.
int CastLocal(const btConvexShape& target, const geom::SweptCapsule& c, Vec3 dir, float maxT,
              geom::Contact& out, float* startGap) {
    const CasterShape caster(c);
    Gap g;
    if (!Distance(caster, Vec3(), target, g)) return 0;
    // Tested before any movement and without looking at maxT, so a cast with zero reach still
    // finds an overlap. The startGap output is written only on this path.
    if (g.distance <= kTouchGap) {
        out = {0.0f, g.point, g.normal};
        if (startGap) *startGap = g.distance;
        return 2;
    }
    float t = 0.0f;
    for (int i = 0; i < kMaxCastIterations; ++i) {
        // How much of the gap closes per unit of travel. With a gap of 2 and a direction 60
        // degrees off the normal, closing is 0.5 and the step is 2 / 0.5 = 4. Zero or less means
        // sliding along the supporting plane or leaving it, so the target cannot be met.
        const float closing = -Dot(dir, g.normal);
        if (closing <= 1e-7f) return 0;
        t += g.distance / closing;
        // No step passes the target, so once t is beyond maxT the contact must be too.
        if (t > maxT) return 0;
        if (!Distance(caster, dir * t, target, g)) return 0;
        if (g.distance <= kTouchGap) {
            out = {t, g.point, g.normal};
            return 1;
        }
    }
    return 0;
}

struct Local {
    geom::SweptCapsule c;
    Vec3 dir;
};

// Expects a transform of rotation and translation only: the transposed basis is then the inverse
// rotation and keeps the length of dir. Travel along dir is therefore the same number in both
// frames, and ToWorld can copy the distance unchanged.
Local ToLocal(const btTransform& xf, const geom::SweptCapsule& c, Vec3 dir) {
    const btTransform inv = xf.inverse();
    return {{FromBt(inv * ToBt(c.a)), FromBt(inv * ToBt(c.b)), c.radius},
            FromBt(xf.getBasis().transpose() * ToBt(dir))};
}

geom::Contact ToWorld(const btTransform& xf, const geom::Contact& k) {
    return {k.distance, FromBt(xf * ToBt(k.point)),
            UnitOr(FromBt(xf.getBasis() * ToBt(k.normal)), Vec3::Up())};
}

// A zero radius selects the ray tests, which start at c.a and do not use c.b as a second end.
bool IsRay(const geom::SweptCapsule& c) { return c.radius <= 0.0f; }

// Ray against the hull's face planes (outward normals, n·x + d = 0 on the face).
int RayVsHull(const btConvexHullShape& hull, Vec3 o, Vec3 dir, float maxT, Vec3 fallback,
              geom::Contact& out) {
    const btConvexPolyhedron* poly = hull.getConvexPolyhedron();
    // Bullet has a polyhedron here only after initializePolyhedralFeatures was called on the hull;
    // without it a ray reports no contact.
    if (!poly || poly->m_faces.size() == 0) return 0;
    // The ray is inside the hull between the last plane it enters and the first it leaves. For a
    // cube from -1 to 1 and a ray from x = -3 along +x, the -x face gives dist 2 and t = 2, the +x
    // face dist -4 and t = 4, so the hit is at 2 if maxT reaches it.
    float tEnter = 0.0f, tExit = maxT;
    int enterFace = -1, nearestFace = -1;
    float nearestDist = -1e30f;
    for (int f = 0; f < poly->m_faces.size(); ++f) {
        const btScalar* pl = poly->m_faces[f].m_plane;
        const Vec3 n(pl[0], pl[1], pl[2]);
        const float dist = Dot(n, o) + pl[3];
        const float denom = Dot(n, dir);
        if (dist > nearestDist) {
            nearestDist = dist;
            nearestFace = f;
        }
        // Parallel to this face: the ray stays on one side of it, so starting outside rules out a
        // hit and starting inside leaves the interval as it is.
        if (std::fabs(denom) < 1e-12f) {
            if (dist > 0.0f) return 0;
            continue;
        }
        const float t = -dist / denom;
        if (denom < 0.0f) {
            if (t > tEnter) {
                tEnter = t;
                enterFace = f;
            }
        } else {
            tExit = std::min(tExit, t);
        }
        if (tEnter > tExit) return 0;
    }
    // No plane was entered after the start, so the origin is inside the hull or on its surface.
    // The largest signed distance marks the nearest face; at -0.2 the contact point is the origin
    // moved 0.2 outwards along that normal.
    if (enterFace < 0) {
        const btScalar* pl = poly->m_faces[nearestFace].m_plane;
        const Vec3 n = UnitOr(Vec3(pl[0], pl[1], pl[2]), fallback);
        out = {0.0f, o - n * nearestDist, n};
        return 2;
    }
    const btScalar* pl = poly->m_faces[enterFace].m_plane;
    out = {tEnter, o + dir * tEnter, UnitOr(Vec3(pl[0], pl[1], pl[2]), -dir)};
    return 1;
}

// Triangles of a mesh met by a query, with the best result so far: overlaps beat hits, deeper overlaps and
// nearer hits beat others.
class MeshCallback : public btTriangleCallback {
public:
    MeshCallback(const Local& l, float maxT, bool sweep) : m_L(l), m_MaxT(maxT), m_Sweep(sweep) {}

    void processTriangle(btVector3* v, int /*part*/, int index) override {
        if (IsRay(m_L.c)) {
            RayTriangle(FromBt(v[0]), FromBt(v[1]), FromBt(v[2]));
            return;
        }
        btTriangleShape tri(v[0], v[1], v[2]);
        // Bullet's default margin would thicken the triangle and stop the caster short of its
        // surface.
        tri.setMargin(0.0f);
        geom::Contact k;
        float gap = 0.0f;
        // The reach shrinks to the nearest hit so far, which lets farther triangles give up early.
        // Without a sweep it is zero, leaving only overlaps.
        const int r = CastLocal(tri, m_L.c, m_L.dir, m_Sweep ? std::min(m_MaxT, m_BestT) : 0.0f, k, &gap);
        if (r == 2) {
            if (m_Result != 2 || gap < m_BestGap) {
                m_Result = 2;
                m_BestGap = gap;
                m_Best = k;
                Keep(index, v);
            }
        } else if (r == 1 && m_Result != 2 && k.distance < m_BestT) {
            m_Result = 1;
            m_BestT = k.distance;
            m_Best = k;
            Keep(index, v);
        }
    }

    int m_Result = 0;
    geom::Contact m_Best;
    // The triangle of m_Best when a round caster found it (-1 for rays, whose normal is the face's already).
    int m_BestTriangle = -1;
    Vec3 m_BestVertices[3];

private:
    void Keep(int index, const btVector3* v) {
        // The vertices are copied because Bullet lends the array for the duration of the callback
        // only.
        m_BestTriangle = index;
        for (int i = 0; i < 3; ++i) m_BestVertices[i] = FromBt(v[i]);
    }

    // Solves for the barycentric weights u and v and the travel t together. For v0 at the origin,
    // e1 = (1, 0, 0), e2 = (0, 0, 1) and a ray from (0.25, 2, 0.25) straight down, det is -1, u
    // and v are 0.25 and t is 2. Cross(e1, e2) points down here, so the normal is flipped to face
    // up.
    void RayTriangle(Vec3 v0, Vec3 v1, Vec3 v2) {
        const Vec3 o = m_L.c.a, d = m_L.dir;
        const Vec3 e1 = v1 - v0, e2 = v2 - v0;
        const Vec3 p = Cross(d, e2);
        const float det = Dot(e1, p);
        // The ray runs parallel to the triangle's plane, or the triangle has no area; dividing by
        // det would be meaningless.
        if (std::fabs(det) < 1e-12f) return;
        const float inv = 1.0f / det;
        const Vec3 s = o - v0;
        const float u = Dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) return;
        const Vec3 q = Cross(s, e1);
        const float v = Dot(d, q) * inv;
        if (v < 0.0f || u + v > 1.0f) return;
        const float t = Dot(e2, q) * inv;
        if (t < 0.0f || t > std::min(m_MaxT, m_BestT)) return;
        Vec3 n = UnitOr(Cross(e1, e2), -d);
        if (Dot(n, d) > 0.0f) n = -n;  // two-sided: the face the ray meets
        // An origin exactly on the triangle is the one case a ray counts as an overlap, since a
        // triangle has no inside. Later hits no longer replace it.
        if (t == 0.0f) {
            m_Result = 2;
            m_Best = {0.0f, o, n};
            return;
        }
        if (m_Result == 2) return;
        m_Result = 1;
        m_BestT = t;
        m_Best = {t, o + d * t, n};
    }

    Local m_L;
    float m_MaxT;
    bool m_Sweep;
    float m_BestT = 1e30f;
    float m_BestGap = 0.0f;
};

// The face normal for a contact inside the triangle or on its internal edges only (see CastVsMesh).
void UseFaceNormal(const Vec3 (&v)[3], uint8_t internal, geom::Contact& k) {
    const Vec3 face = UnitOr(Cross(v[1] - v[0], v[2] - v[0]), Vec3());
    if (face == Vec3()) return;
    // Bit e belongs to the edge from v[e] to the next vertex. With flags 2, only v1-v2 is
    // internal, so a contact on v0-v1 keeps its GJK normal. A contact at a corner lies on two
    // edges, and both must be internal for the face normal to be used.
    for (int e = 0; e < 3; ++e) {
        const Vec3 a = v[e], b = v[(e + 1) % 3];
        const Vec3 ab = b - a;
        const float len2 = ab.SqrLength();
        const float s = len2 > 0.0f ? std::clamp(Dot(k.point - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const bool onEdge = (k.point - (a + ab * s)).Length() <= kMeshEdgeBand;
        if (onEdge && !(internal >> e & 1u)) return;  // a real edge: its blended normal stands
    }
    // Triangles are two-sided, so the face normal is turned to the side the caster touched,
    // whatever the winding.
    k.normal = Dot(face, k.normal) < 0.0f ? -face : face;
}

int MeshQuery(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
              Vec3 dir, float maxT, bool sweep, geom::Contact& out, std::span<const uint8_t> internalEdges) {
    const Local l = ToLocal(xf, c, dir);
    const float travel = sweep ? maxT : 0.0f;
    Vec3 lo = l.c.a, hi = l.c.a;
    // The motion is straight, so the start and end positions of both cap centres bound all of it.
    // Growing the box by the radius and the touch gap also brings in triangles that are merely
    // touched.
    for (Vec3 p : {l.c.b, l.c.a + l.dir * travel, l.c.b + l.dir * travel}) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 grow(l.c.radius + kTouchGap, l.c.radius + kTouchGap, l.c.radius + kTouchGap);
    MeshCallback cb(l, maxT, sweep);
    mesh.processAllTriangles(&cb, ToBt(lo - grow), ToBt(hi + grow));
    if (cb.m_Result == 0) return 0;
    if (cb.m_BestTriangle >= 0) {
        const auto t = static_cast<size_t>(cb.m_BestTriangle);
        // Flags are looked up by triangle index alone, so they must follow the mesh's triangle
        // order. A triangle without flags has its edges treated as real, yet a contact well inside
        // it still gets the face normal.
        UseFaceNormal(cb.m_BestVertices, t < internalEdges.size() ? internalEdges[t] : uint8_t{0}, cb.m_Best);
    }
    out = ToWorld(xf, cb.m_Best);
    return cb.m_Result;
}

}  // namespace

int CastVsHull(const btConvexHullShape& hull, const btTransform& xf, const geom::SweptCapsule& c, Vec3 dir,
               float maxT, geom::Contact& out) {
    const Local l = ToLocal(xf, c, dir);
    geom::Contact k;
    const int r = IsRay(l.c) ? RayVsHull(hull, l.c.a, l.dir, maxT, -l.dir, k)
                             : CastLocal(hull, l.c, l.dir, maxT, k, nullptr);
    // The output is left untouched when nothing was met.
    if (r) out = ToWorld(xf, k);
    return r;
}

std::vector<uint8_t> MeshInternalEdges(const std::vector<btVector3>& vertices,
                                       const std::vector<int>& indices) {
    const size_t triangles = indices.size() / 3;
    std::vector<uint8_t> internal(triangles, 0);
    // Vertices by position (a mesh may repeat a corner under several indices).
    std::map<std::array<float, 3>, int> ids;
    std::vector<int> id(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const std::array<float, 3> key{vertices[i].x(), vertices[i].y(), vertices[i].z()};
        // A repeated position gets the id of its first occurrence: corners A, B, A, C become 0, 1,
        // 0, 2. Positions must match exactly to be joined.
        id[i] = ids.emplace(key, static_cast<int>(ids.size())).first->second;
    }
    auto normalOf = [&](size_t t) {
        const Vec3 a = FromBt(vertices[indices[3 * t]]), b = FromBt(vertices[indices[3 * t + 1]]),
                   c = FromBt(vertices[indices[3 * t + 2]]);
        return UnitOr(Cross(b - a, c - a), Vec3());
    };
    // Each edge (by its two vertex ids) and the triangles that have it.
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, int>>> edges;
    for (size_t t = 0; t < triangles; ++t) {
        for (int e = 0; e < 3; ++e) {
            const int a = id[indices[3 * t + e]], b = id[indices[3 * t + (e + 1) % 3]];
            // Sorting the two ids makes neighbours agree on the key, though they usually run along
            // the shared edge in opposite directions.
            edges[{std::min(a, b), std::max(a, b)}].push_back({t, e});
        }
    }
    for (const auto& [key, users] : edges) {
        if (users.size() != 2) continue;  // a boundary, or more than two faces meeting: a real edge
        const Vec3 n0 = normalOf(users[0].first), n1 = normalOf(users[1].first);
        if (n0 == Vec3() || n1 == Vec3() || std::fabs(Dot(n0, n1)) < kCoplanarDot) continue;
        // For a flat quad split into (0, 1, 2) and (0, 2, 3), the diagonal is edge 2 of the first
        // and edge 0 of the second, giving flags 4 and 1. The outer edges have one user each and
        // stay real.
        for (const auto& [t, e] : users) internal[t] |= static_cast<uint8_t>(1u << e);
    }
    return internal;
}

int CastVsMesh(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
               Vec3 dir, float maxT, geom::Contact& out, std::span<const uint8_t> internalEdges) {
    return MeshQuery(mesh, xf, c, dir, maxT, true, out, internalEdges);
}

bool OverlapHull(const btConvexHullShape& hull, const btTransform& xf, const geom::SweptCapsule& c,
                 Vec3 fallbackNormal, geom::Contact& out) {
    // The fallback normal takes the place of a direction. With zero reach it does not move the
    // caster; for a ray it also serves as the normal when a face plane has none.
    const Local l = ToLocal(xf, c, fallbackNormal);
    geom::Contact k;
    const int r = IsRay(l.c) ? RayVsHull(hull, l.c.a, l.dir, 0.0f, l.dir, k)
                             : CastLocal(hull, l.c, l.dir, 0.0f, k, nullptr);
    if (r != 2) return false;
    out = ToWorld(xf, k);
    return true;
}

bool OverlapMesh(const btBvhTriangleMeshShape& mesh, const btTransform& xf, const geom::SweptCapsule& c,
                 Vec3 fallbackNormal, geom::Contact& out, std::span<const uint8_t> internalEdges) {
    // Negated because the ray test turns normals against the direction, so a point lying on a
    // triangle gets the normal on the fallbackNormal side.
    return MeshQuery(mesh, xf, c, -fallbackNormal, 0.0f, false, out, internalEdges) == 2;
}

}  // namespace velmar::convex
