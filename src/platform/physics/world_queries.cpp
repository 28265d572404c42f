// The queries of the Bullet world: gather candidates from the broadphase trees, filter them by layer and
// trigger flag, test each exactly, and order the results.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/convex_queries.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// Answers rays, swept shapes and overlap tests against the world's colliders. Each public query
// passes Validate first, which also normalizes the direction and cuts the distance, then runs
// through RunCast, RunCastAny or RunOverlap. Those fill the shared m_Candidates list through
// GatherBounds, drop what Accepts refuses and hand the rest to TestCast or TestOverlap.
// m_Candidates, m_Stack and m_Region are members that queries overwrite, so one query must end
// before another starts on the same world. The candidate list must also stay intact while casts
// are tested, because InternalEdgeNormal searches it for neighbouring boxes.
struct GatherLeaves : btDbvt::ICollide {
    explicit GatherLeaves(std::vector<ColliderEntry*>& out) : m_Out(out) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // An object without a user pointer has no entry behind it and is skipped, so the loops
        // over the candidates need no null check.
        if (auto* e = static_cast<ColliderEntry*>(object->getUserPointer())) m_Out.push_back(e);
    }
    std::vector<ColliderEntry*>& m_Out;
};

std::string Show(Vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// A hit waiting to be ordered. The entry pointer is borrowed from the candidates and means nothing
// once the query has returned.
struct Scored {
    float distance;
    uint64_t order;
    const ColliderEntry* entry;
    geom::Contact contact;
};

float AxisValue(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
// The conditional yields a reference to the chosen component, so the assignment writes into v
// itself. Any index other than 0 or 1 means z.
void SetAxisValue(Vec3& v, int i, float value) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value; }

// Equal distances fall back to the entry's order, so ties do not depend on how the trees happened
// to be walked: two hits at 2.0 with orders 7 and 3 come out as 3, then 7.
bool Earlier(const Scored& a, const Scored& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
}

}  // namespace

// Checks the input and also prepares it: direction and maxDistance are changed in place, and the
// code further down relies on a unit direction and a bounded distance. Overlap queries pass null
// for both. On false the caller must return an empty result without searching.
bool BulletPhysicsWorld::Validate(const char* query, Vec3 p0, Vec3 p1, float radius, Vec3* direction,
                                  float* maxDistance) const {
    // Every query comes here: the good case builds no message.
    if (IsFinite(p0) && IsFinite(p1) && radius >= 0.0f && std::isfinite(radius) &&
        (!direction || (IsFinite(*direction) && direction->Length() > kNormalizeEpsilon)) &&
        (!maxDistance || *maxDistance >= 0.0f)) {
        if (direction) *direction = direction->Normalized();
        // Infinity is accepted as a distance and cut here. NaN fails the >= comparison above and
        // is refused.
        if (maxDistance) *maxDistance = std::min(*maxDistance, kMaxQueryDistance);
        return true;
    }
    std::string problem;
    if (!IsFinite(p0) || !IsFinite(p1)) {
        problem = "a position is not finite: " + Show(p0) + " " + Show(p1);
    } else if (!(radius >= 0.0f) || !std::isfinite(radius)) {
        // Written as a negated >= so that NaN, which fails every ordered comparison, is caught
        // along with negative radii.
        problem = "the radius must be a finite number of at least 0, got " + std::to_string(radius);
    } else if (direction && (!IsFinite(*direction) || direction->Length() <= kNormalizeEpsilon)) {
        problem = "the direction " + Show(*direction) + " is zero or not finite";
    } else if (maxDistance && !(*maxDistance >= 0.0f)) {
        problem = "the distance must be at least 0, got " + std::to_string(*maxDistance);
    }
    if (!problem.empty()) {
        // The key takes only the first 12 characters of the problem, which end before any number:
        // a bad ray direction gives "physics.Raycast.the directio". Calls with different bad
        // values therefore share one key, while the four kinds of problem keep separate ones.
        Log::ErrorOnce(std::string("physics.") + query + "." + problem.substr(0, 12),
                       std::string(query) + ": " + problem + "; no hits");
        return false;
    }
    if (direction) *direction = direction->Normalized();
    if (maxDistance) *maxDistance = std::min(*maxDistance, kMaxQueryDistance);
    return true;
}

// Replaces m_Candidates with the entries whose tree leaves touch the box. Bullet's dbvt broadphase
// spreads its proxies over two trees, so both have to be walked. The stale entries come last
// because they are checked against what the trees have already given.
void BulletPhysicsWorld::Gather(Vec3 lo, Vec3 hi) {
    m_Candidates.clear();
    GatherLeaves policy(m_Candidates);
    const btDbvtVolume volume = btDbvtVolume::FromMM(ToBt(lo), ToBt(hi));
    for (btDbvt& set : m_Broadphase->m_sets) set.collideTVNoStackAlloc(set.m_root, volume, m_Stack, policy);
    AddStaleCandidates(lo, hi);
}

void BulletPhysicsWorld::AddStaleCandidates(Vec3 lo, Vec3 hi) {
    // Their tree leaves lag behind: the tree may have missed them or found them where they were.
    for (ColliderEntry* e : m_StaleProxies) {
        // Compares the entry's own bounds, not its leaf, and lets touching boxes count. The search
        // at the end keeps a collider whose old leaf was also found from being tested and reported
        // twice.
        if (e->boundsMin.x <= hi.x && e->boundsMax.x >= lo.x && e->boundsMin.y <= hi.y &&
            e->boundsMax.y >= lo.y && e->boundsMin.z <= hi.z && e->boundsMax.z >= lo.z &&
            std::find(m_Candidates.begin(), m_Candidates.end(), e) == m_Candidates.end()) {
            m_Candidates.push_back(e);
        }
    }
}

// Walks the trees along the segment instead of with its box. A ray from (0, 0, 0) to (100, 100, 0)
// has a box of 100 by 100, but only the leaves along the diagonal are taken. It treats the ray as
// a line without thickness, so it must not be used for a shape with a radius.
void BulletPhysicsWorld::GatherRay(Vec3 from, Vec3 to) {
    m_Candidates.clear();
    GatherLeaves policy(m_Candidates);
    const btVector3 f = ToBt(from), t = ToBt(to);
    btVector3 dir = t - f;
    const btScalar len = dir.length();
    // Without length there is no direction to divide by; the box search with both corners on the
    // same point takes over.
    if (len <= 0.0f) {
        Gather(from, to);
        return;
    }
    dir /= len;
    // A component of zero gets a huge inverse instead of a division by zero, whose infinity could
    // turn into NaN when the box test multiplies it by zero. A ray along z gives (BT_LARGE_FLOAT,
    // BT_LARGE_FLOAT, 1).
    const btVector3 inv(dir[0] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[0],
                        dir[1] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[1],
                        dir[2] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[2]);
    // 1 on each axis where the ray runs towards smaller values; Bullet uses it to pick which side
    // of a box is entered first.
    unsigned int signs[3] = {inv[0] < 0.0f, inv[1] < 0.0f, inv[2] < 0.0f};
    const btVector3 zero(0, 0, 0);
    for (btDbvt& set : m_Broadphase->m_sets) {
        // The two zero vectors are the amounts by which Bullet would grow each leaf box for a
        // thick ray.
        set.rayTestInternal(set.m_root, f, t, inv, signs, len, zero, zero, m_Stack, policy);
    }
    // Stale entries are matched against the whole box of the ray, which is coarser than the walk
    // above; the exact test drops the surplus.
    AddStaleCandidates(Min(from, to), Max(from, to));
}

bool BulletPhysicsWorld::Accepts(const ColliderEntry& e, LayerMask mask, bool triggers) const {
    // Must come before the exact tests, which dereference btShape for hulls and meshes.
    if (!e.btShape) return false;
    // The & 31 keeps the shift between 0 and 31. With a mask of 8 (binary 1000) layer 3 passes,
    // since 8 >> 3 is 1, and layer 2 does not, since 8 >> 2 is 2 and its lowest bit is 0.
    if (!(mask >> (e.layer & 31) & 1u)) return false;
    return triggers || !e.trigger;
}

// For boxes, spheres and capsules the result is 0 for a miss, 1 for a hit on the way and 2 for an
// overlap at the start; hulls and meshes pass on what the convex functions return. RunCast keeps
// anything but 0, RunCastAny only 1, so the difference between 1 and 2 matters to callers.
int BulletPhysicsWorld::TestCast(const ColliderEntry& e, const Caster& c, geom::Contact& out) const {
    const QueryShape& s = e.shape;
    const Vec3 fallback = -c.dir;
    switch (s.type) {
        case ColliderShape::Box: {
            // Moves the cast into the box's frame, where the box is axis-aligned around the origin
            // and its half extents describe it fully. The conjugate undoes the rotation only for a
            // unit quaternion. Rotation keeps lengths, so the radius and the distance carry over
            // unchanged.
            const Quat inv = s.rotation.Conjugate();
            const geom::SweptCapsule local{inv * (c.capsule.a - s.position), inv * (c.capsule.b - s.position),
                                           c.capsule.radius};
            const Vec3 dir = inv * c.dir;
            geom::Contact k;
            int result = 0;
            // An axis of 0 or more selects the tests for a core lying along that axis; -1, which a
            // zero radius always gets, selects the general ones. There a single point already
            // known to be outside the box skips the overlap test and goes straight to the cast.
            const int axis = c.capsule.radius > 0.0f ? geom::CoreAxis(local) : -1;
            if (axis >= 0) {
                if (geom::OverlapBoxAlongAxis(local, axis, s.halfExtents, -dir, k)) {
                    result = 2;
                } else if (geom::CastVsBoxAlongAxis(local, axis, dir, c.maxDistance, s.halfExtents, k)) {
                    result = 1;
                }
            } else if (!(c.capsule.radius == 0.0f && local.a == local.b &&
                         geom::PointOutsideBox(local.a, s.halfExtents)) &&
                       geom::OverlapBox(local, s.halfExtents, -dir, k)) {
                result = 2;
            } else if (geom::CastVsBox(local, dir, c.maxDistance, s.halfExtents, k)) {
                result = 1;
            }
            if (!result) return 0;
            // A face's contact has that face's normal exactly; anything else lies on an edge or a corner.
            if ((k.normal.x != 0.0f) + (k.normal.y != 0.0f) + (k.normal.z != 0.0f) > 1)
                k.normal = InternalEdgeNormal(e, c, k.point, k.normal);
            // Back to world space: the point is rotated and shifted, the normal only rotated. The
            // edge correction has to happen before this, as it works in the box's frame.
            out = {k.distance, s.position + s.rotation * k.point, s.rotation * k.normal};
            return result;
        }
        case ColliderShape::Sphere:
            // The overlap is tried first so that a cast starting in contact returns 2 and not a
            // hit on the way. Spheres and capsules are tested in world space, since their data
            // needs no rotation.
            if (geom::OverlapSphere(c.capsule, s.position, s.radius, fallback, out)) return 2;
            return geom::CastVsSphere(c.capsule, c.dir, c.maxDistance, s.position, s.radius, out) ? 1 : 0;
        case ColliderShape::Capsule:
            if (geom::OverlapCapsule(c.capsule, s.p0, s.p1, s.radius, fallback, out)) return 2;
            return geom::CastVsCapsule(c.capsule, c.dir, c.maxDistance, s.p0, s.p1, s.radius, out) ? 1 : 0;
        case ColliderShape::ConvexHull:
            // The downcast is unchecked, so the shape type and btShape must agree. Hulls and
            // meshes take their pose from the Bullet object, while the cases above take it from
            // e.shape; the two have to be kept in step.
            return convex::CastVsHull(static_cast<const btConvexHullShape&>(*e.btShape),
                                      e.btObject->getWorldTransform(), c.capsule, c.dir, c.maxDistance, out);
        case ColliderShape::TriangleMesh:
            return convex::CastVsMesh(static_cast<const btBvhTriangleMeshShape&>(*e.btShape),
                                      e.btObject->getWorldTransform(), c.capsule, c.dir, c.maxDistance, out,
                                      e.meshInternalEdges);
    }
    return 0;
}

// Keeps a shape sliding over flush boxes from catching on the seam between them: a slanted normal
// at an edge becomes the normal of a face that continues into a neighbour. TestCast calls it only
// when the normal has at least two non-zero components, such as (0.6, 0.8, 0). Point, normal and
// result are in the box's frame, and the normal comes back unchanged when no face continues.
Vec3 BulletPhysicsWorld::InternalEdgeNormal(const ColliderEntry& e, const Caster& c, Vec3 point,
                                            Vec3 normal) const {
    // The faces the contact lies on (an edge: two, a corner: three), in the box's frame.
    const Vec3 h = e.shape.halfExtents;
    int faceAxis[3];
    float faceSign[3];
    int faces = 0;
    for (int i = 0; i < 3; ++i) {
        const float p = AxisValue(point, i), hi = AxisValue(h, i);
        // The band also accepts points slightly inside the face. Each axis adds at most one face,
        // on the side given by the sign of p, so three slots are enough.
        if (std::fabs(p) >= hi - kEdgeContactBand) {
            faceAxis[faces] = i;
            faceSign[faces++] = p < 0.0f ? -1.0f : 1.0f;
        }
    }
    if (faces < 2) return normal;
    // A face continues flat over the edge when, just beyond each other face of the edge, there is solid
    // under its plane (a flush neighbour) and nothing over it.
    auto solidAt = [&](Vec3 local) {
        const Vec3 world = e.shape.position + e.shape.rotation * local;
        for (const ColliderEntry* other : m_Candidates) {
            // Only other boxes that pass the cast's layer mask count as neighbours. Triggers are
            // left out even when the cast itself collects them, so a trigger volume cannot make an
            // edge flat.
            if (other == &e || other->shape.type != ColliderShape::Box || !Accepts(*other, c.mask, false))
                continue;
            const Vec3 q = other->shape.rotation.Conjugate() * (world - other->shape.position);
            const Vec3 oh = other->shape.halfExtents;
            // Strictly inside: a point exactly on a face does not count, so the probes have to lie
            // off the face planes.
            if (std::fabs(q.x) < oh.x && std::fabs(q.y) < oh.y && std::fabs(q.z) < oh.z) return true;
        }
        return false;
    };
    Vec3 best = normal;
    // Lower than any dot product of two unit vectors, so the first face that proves flat is taken.
    float bestDot = -2.0f;
    for (int f = 0; f < faces; ++f) {
        Vec3 faceNormal;
        // Only one component is written; the others rely on a new Vec3 being zero.
        SetAxisValue(faceNormal, faceAxis[f], faceSign[f]);
        const float along = Dot(faceNormal, normal);
        // Skips faces turned away from the contact normal, and those no closer to it than the best
        // so far, before paying for the probes.
        if (along <= 0.0f || along <= bestDot) continue;
        bool flat = true;
        for (int g = 0; g < faces && flat; ++g) {
            if (g == f) continue;
            Vec3 beyond = point;
            SetAxisValue(beyond, faceAxis[g], AxisValue(point, faceAxis[g]) + faceSign[g] * kEdgeProbeOffset);
            // Take half extents of 1, a contact at (1, 1, 0), an equal box at x = 2 and a small
            // offset d. For the top face the probes are (1 + d, 1 - d, 0), inside the neighbour,
            // and (1 + d, 1 + d, 0), in the open, so the normal becomes (0, 1, 0). For the side
            // face the first probe, (1 - d, 1 + d, 0), finds nothing solid. At a corner both other
            // faces must pass.
            flat = solidAt(beyond - faceNormal * kEdgeProbeOffset) &&
                   !solidAt(beyond + faceNormal * kEdgeProbeOffset);
        }
        if (flat) {
            best = faceNormal;
            bestDot = along;
        }
    }
    return best;
}

// Uses the same frame change and choice of box test as TestCast, but only the yes or no matters:
// the contact is thrown away, and the up vector merely fills the direction argument.
bool BulletPhysicsWorld::TestOverlap(const ColliderEntry& e, const geom::SweptCapsule& shape) const {
    const QueryShape& s = e.shape;
    geom::Contact k;
    switch (s.type) {
        case ColliderShape::Box: {
            const Quat inv = s.rotation.Conjugate();
            const geom::SweptCapsule local{inv * (shape.a - s.position), inv * (shape.b - s.position),
                                           shape.radius};
            const int axis = shape.radius > 0.0f ? geom::CoreAxis(local) : -1;
            if (axis >= 0) return geom::OverlapBoxAlongAxis(local, axis, s.halfExtents, Vec3::Up(), k);
            return geom::OverlapBox(local, s.halfExtents, Vec3::Up(), k);
        }
        case ColliderShape::Sphere:
            return geom::OverlapSphere(shape, s.position, s.radius, Vec3::Up(), k);
        case ColliderShape::Capsule:
            return geom::OverlapCapsule(shape, s.p0, s.p1, s.radius, Vec3::Up(), k);
        case ColliderShape::ConvexHull:
            return convex::OverlapHull(static_cast<const btConvexHullShape&>(*e.btShape),
                                       e.btObject->getWorldTransform(), shape, Vec3::Up(), k);
        case ColliderShape::TriangleMesh:
            return convex::OverlapMesh(static_cast<const btBvhTriangleMeshShape&>(*e.btShape),
                                       e.btObject->getWorldTransform(), shape, Vec3::Up(), k,
                                       e.meshInternalEdges);
    }
    return false;
}

// Expects a contact in world space. The raw pointers of the entry are wrapped in references here,
// so the caller never holds a ColliderEntry.
CastHit BulletPhysicsWorld::MakeHit(const ColliderEntry& e, const geom::Contact& c) const {
    CastHit h;
    h.point = c.point;
    h.normal = c.normal;
    h.distance = c.distance;
    h.collider = ColliderRef(e.collider);
    h.object = Ref<SceneObject>(e.object);
    return h;
}

void BulletPhysicsWorld::GatherBounds(Vec3 lo, Vec3 hi, bool ray, Vec3 rayFrom, Vec3 rayTo) {
    const Vec3 extent = hi - lo;
    // Judged by the longest side. Large queries go straight to the trees and leave the kept region
    // as it is for the next small one. Only here does a ray get its own walk; shorter rays use
    // their box.
    if (std::max({extent.x, extent.y, extent.z}) > kMaxCandidateRegionExtent) {
        if (ray) {
            GatherRay(rayFrom, rayTo);
        } else {
            Gather(lo, hi);
        }
        return;
    }
    CandidateRegion& region = m_Region;
    const bool inside = region.valid && lo.x >= region.lo.x && lo.y >= region.lo.y && lo.z >= region.lo.z &&
                        hi.x <= region.hi.x && hi.y <= region.hi.y && hi.z <= region.hi.z;
    if (!inside) {
        // The flags have to be cleared before the refill, or entries that are in both the old and
        // the new region would be skipped below as already present.
        for (ColliderEntry* e : region.entries) e->inRegion = false;
        const Vec3 slack(kCandidateRegionSlack, kCandidateRegionSlack, kCandidateRegionSlack);
        region.lo = lo - slack;
        region.hi = hi + slack;
        Gather(region.lo, region.hi);
        region.entries.clear();
        for (ColliderEntry* e : m_Candidates) {
            // The flag also removes duplicates without a search. Entries without a Bullet object
            // stay out of the region.
            if (e->inRegion || !e->btObject) continue;
            e->inRegion = true;
            region.entries.push_back(e);
        }
        region.valid = true;
    }
    // The kept set filtered by bounds: a superset of what the trees would give (their leaves are grown),
    // and the exact tests decide.
    m_Candidates.clear();
    for (ColliderEntry* e : region.entries) {
        if (e->boundsMin.x <= hi.x && e->boundsMax.x >= lo.x && e->boundsMin.y <= hi.y &&
            e->boundsMax.y >= lo.y && e->boundsMin.z <= hi.z && e->boundsMax.z >= lo.z) {
            m_Candidates.push_back(e);
        }
    }
}

// FlushDirty and OptimizeTrees run before the search because it reads the bounds and the trees.
// The box covers the shape at both ends of its path: radius 0.5 at the origin, moving 10 along x,
// gives (-0.5, -0.5, -0.5) to (10.5, 0.5, 0.5).
void BulletPhysicsWorld::GatherForCast(const Caster& c, bool ray) {
    FlushDirty();
    OptimizeTrees();
    const geom::SweptCapsule& cap = c.capsule;
    const Vec3 grow(cap.radius, cap.radius, cap.radius);
    // Needs the bounded distance from Validate: infinity times a zero component of the direction
    // would be NaN and spoil the box.
    const Vec3 travel = c.dir * c.maxDistance;
    const Vec3 lo = Min(cap.a, cap.b) - grow, hi = Max(cap.a, cap.b) + grow;
    GatherBounds(Min(lo, lo + travel), Max(hi, hi + travel), ray, cap.a, cap.a + travel);
}

size_t BulletPhysicsWorld::RunCast(std::vector<CastHit>& out, const Caster& c, bool ray) {
    out.clear();
    GatherForCast(c, ray);
    // Kept per thread so that its memory is reused. It still holds pointers from the previous
    // query until it is cleared.
    static thread_local std::vector<Scored> scored;
    scored.clear();
    for (const ColliderEntry* e : m_Candidates) {
        if (!Accepts(*e, c.mask, c.triggers)) continue;
        geom::Contact k;
        // Any result but 0 counts, so colliders overlapped at the start are listed too.
        if (TestCast(*e, c, k)) scored.push_back({k.distance, e->order, e, k});
    }
    std::sort(scored.begin(), scored.end(), Earlier);
    out.reserve(scored.size());
    for (const Scored& s : scored) out.push_back(MakeHit(*s.entry, s.contact));
    return out.size();
}

// With a null hit it stops at the first collider struck. Otherwise it tests all candidates, since
// they come in no order of distance, and keeps the one Earlier puts first. The hit is left
// untouched when nothing is found.
bool BulletPhysicsWorld::RunCastAny(const Caster& c, bool ray, CastHit* hit) {
    GatherForCast(c, ray);
    bool found = false;
    Scored best{0.0f, 0, nullptr, {}};
    for (const ColliderEntry* e : m_Candidates) {
        if (!Accepts(*e, c.mask, c.triggers)) continue;
        geom::Contact k;
        if (TestCast(*e, c, k) != 1) continue;  // overlaps at the start do not count
        if (!hit) return true;
        const Scored s{k.distance, e->order, e, k};
        if (!found || Earlier(s, best)) best = s;
        found = true;
    }
    if (found) *hit = MakeHit(*best.entry, best.contact);
    return found;
}

// Runs in one of two ways: with any it stops at the first overlap, with out it collects them all.
// It sets any only to true and appends to out without clearing, so callers pass in false and an
// empty list.
void BulletPhysicsWorld::RunOverlap(const geom::SweptCapsule& shape, LayerMask mask, bool triggers,
                                    std::vector<ColliderRef>* out, bool* any) {
    FlushDirty();
    OptimizeTrees();
    const Vec3 grow(shape.radius, shape.radius, shape.radius);
    GatherBounds(Min(shape.a, shape.b) - grow, Max(shape.a, shape.b) + grow, false, Vec3(), Vec3());
    static thread_local std::vector<const ColliderEntry*> found;
    found.clear();
    for (const ColliderEntry* e : m_Candidates) {
        if (!Accepts(*e, mask, triggers) || !TestOverlap(*e, shape)) continue;
        if (any) {
            *any = true;
            return;
        }
        found.push_back(e);
    }
    if (!out) return;
    // Overlaps have no distance to sort by; the entry's order alone makes the result repeatable.
    std::sort(found.begin(), found.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });
    for (const ColliderEntry* e : found) out->push_back(ColliderRef(e->collider));
}

// ---- the interface -----------------------------------------------------------------------------------

size_t BulletPhysicsWorld::CapsuleCastAll(std::vector<CastHit>& out, Vec3 p0, Vec3 p1, float radius,
                                          Vec3 direction, float maxDistance, LayerMask mask,
                                          QueryTriggers triggers) {
    // Cleared before the check so that a refused query does not leave the hits of an earlier one
    // in the caller's buffer.
    out.clear();
    if (!Validate("CapsuleCastAll", p0, p1, radius, &direction, &maxDistance)) return 0;
    // Never marked as a ray, even with a radius of 0: p0 and p1 may still span a segment, and a
    // walk along a single line would miss colliders beside it.
    return RunCast(out, {{p0, p1, radius}, direction, maxDistance, mask, triggers == QueryTriggers::Collide},
                   false);
}

std::vector<CastHit> BulletPhysicsWorld::CapsuleCastAll(Vec3 p0, Vec3 p1, float radius, Vec3 direction,
                                                        float maxDistance, LayerMask mask,
                                                        QueryTriggers triggers) {
    std::vector<CastHit> out;
    CapsuleCastAll(out, p0, p1, radius, direction, maxDistance, mask, triggers);
    return out;
}

bool BulletPhysicsWorld::CapsuleCast(Vec3 p0, Vec3 p1, float radius, Vec3 direction, float maxDistance,
                                     LayerMask mask, QueryTriggers triggers, CastHit* hit) {
    if (!Validate("CapsuleCast", p0, p1, radius, &direction, &maxDistance)) return false;
    return RunCastAny({{p0, p1, radius}, direction, maxDistance, mask, triggers == QueryTriggers::Collide},
                      false, hit);
}

std::vector<CastHit> BulletPhysicsWorld::SphereCastAll(Vec3 centre, float radius, Vec3 direction,
                                                       float maxDistance, LayerMask mask,
                                                       QueryTriggers triggers) {
    std::vector<CastHit> out;
    if (!Validate("SphereCastAll", centre, centre, radius, &direction, &maxDistance)) return out;
    // A sphere is a capsule with both ends at the centre. With a radius of exactly 0 it is a
    // point, so the thinner ray walk may be used.
    RunCast(out, {{centre, centre, radius}, direction, maxDistance, mask, triggers == QueryTriggers::Collide},
            radius == 0.0f);
    return out;
}

bool BulletPhysicsWorld::SphereCast(Vec3 centre, float radius, Vec3 direction, float maxDistance,
                                    LayerMask mask, QueryTriggers triggers, CastHit* hit) {
    if (!Validate("SphereCast", centre, centre, radius, &direction, &maxDistance)) return false;
    return RunCastAny(
        {{centre, centre, radius}, direction, maxDistance, mask, triggers == QueryTriggers::Collide},
        radius == 0.0f, hit);
}

std::vector<CastHit> BulletPhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                    LayerMask mask, QueryTriggers triggers) {
    std::vector<CastHit> out;
    if (!Validate("RaycastAll", origin, origin, 0.0f, &direction, &maxDistance)) return out;
    RunCast(out, {{origin, origin, 0.0f}, direction, maxDistance, mask, triggers == QueryTriggers::Collide},
            true);
    return out;
}

// Colliders that TestCast reports as overlapping the origin are passed over here, while RaycastAll
// lists them.
bool BulletPhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                 QueryTriggers triggers, CastHit* hit) {
    if (!Validate("Raycast", origin, origin, 0.0f, &direction, &maxDistance)) return false;
    return RunCastAny(
        {{origin, origin, 0.0f}, direction, maxDistance, mask, triggers == QueryTriggers::Collide}, true,
        hit);
}

std::vector<ColliderRef> BulletPhysicsWorld::OverlapCapsule(Vec3 p0, Vec3 p1, float radius, LayerMask mask,
                                                            QueryTriggers triggers) {
    std::vector<ColliderRef> out;
    if (!Validate("OverlapCapsule", p0, p1, radius, nullptr, nullptr)) return out;
    RunOverlap({p0, p1, radius}, mask, triggers == QueryTriggers::Collide, &out, nullptr);
    return out;
}

std::vector<ColliderRef> BulletPhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                                           QueryTriggers triggers) {
    std::vector<ColliderRef> out;
    if (!Validate("OverlapSphere", centre, centre, radius, nullptr, nullptr)) return out;
    RunOverlap({centre, centre, radius}, mask, triggers == QueryTriggers::Collide, &out, nullptr);
    return out;
}

// Cheaper than asking OverlapCapsule for a list, as it ends at the first overlap and sorts
// nothing. Refused input also gives false, the same answer as an empty space.
bool BulletPhysicsWorld::CheckCapsule(Vec3 p0, Vec3 p1, float radius, LayerMask mask,
                                      QueryTriggers triggers) {
    if (!Validate("CheckCapsule", p0, p1, radius, nullptr, nullptr)) return false;
    bool any = false;
    RunOverlap({p0, p1, radius}, mask, triggers == QueryTriggers::Collide, nullptr, &any);
    return any;
}

bool BulletPhysicsWorld::CheckSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers) {
    if (!Validate("CheckSphere", centre, centre, radius, nullptr, nullptr)) return false;
    bool any = false;
    RunOverlap({centre, centre, radius}, mask, triggers == QueryTriggers::Collide, nullptr, &any);
    return any;
}

}  // namespace velmar
