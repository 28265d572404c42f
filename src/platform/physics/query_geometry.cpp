#include "platform/physics/query_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace velmar::geom {
namespace {

// Squared lengths below this make a segment a point.
constexpr float kPointSegmentSqr = 1e-12f;
// Below this |cross| / (|u||v|) two segments count as parallel: their end tests cover them.
constexpr float kParallelSine = 1e-6f;
// Cross axes of the overlap test must beat a box face by this much, so flat contacts keep face normals.
constexpr float kFaceAxisBias = 1e-5f;

// Zero maps to +1, so the result can scale a normal without wiping it out.
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// A point already inside comes back unchanged, so its offset from the result is zero and gives no
// direction; callers then need a fallback normal.
Vec3 ClampToBox(Vec3 p, Vec3 h) {
    return {Clamp(p.x, -h.x, h.x), Clamp(p.y, -h.y, h.y), Clamp(p.z, -h.z, h.z)};
}

// Get, Set and Axis must agree on the index order, because the slab loop in RayRoundedBox turns
// the axis number it found back into a normal.
float Get(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
void Set(Vec3& v, int i, float value) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value; }
Vec3 Axis(int i) { return i == 0 ? Vec3::Right() : (i == 1 ? Vec3::Up() : Vec3::Forward()); }

// The fallback is returned as it is, not normalised, so callers must pass a unit vector where they
// need one back.
Vec3 UnitOr(Vec3 v, Vec3 fallback) {
    const float len = v.Length();
    return len > 1e-7f ? v / len : fallback;
}

// Box corner i (bit k set: +h on axis k).
Vec3 Corner(Vec3 h, int i) { return {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}; }

// The 12 box edges as corner index pairs.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// First time the interiors of segment a-b (moving along dir) and the fixed segment e-f come within rr of
// each other while their closest points are interior to both. Ends and parallel pairs are left to the
// sphere and capsule tests of the callers.
bool EdgeEdgeInterior(Vec3 a, Vec3 b, Vec3 dir, Vec3 e, Vec3 f, float rr, float maxT, float& t,
                      Vec3& pointOnEf, Vec3& normal) {
    const Vec3 u = b - a;
    const Vec3 v = f - e;
    Vec3 n = Cross(u, v);
    const float nLen = n.Length();
    // The cross product's length is |u||v| times the sine of the angle, so this compares the sine
    // itself whatever the lengths. A zero-length segment also ends here, before the division.
    if (nLen <= kParallelSine * std::sqrt(u.SqrLength() * v.SqrLength()) || nLen == 0.0f) return false;
    n = n / nLen;
    // Along the common normal the gap between the two lines changes linearly. With s0 = 5, sd = -1
    // and rr = 0.5, contact comes at t = (0.5 - 5) / -1 = 4.5. Lines already within rr, or moving
    // apart, give no hit here.
    const float s0 = Dot(a - e, n);
    const float sd = Dot(dir, n);
    if (s0 > rr && sd < 0.0f) {
        t = (rr - s0) / sd;
    } else if (s0 < -rr && sd > 0.0f) {
        t = (-rr - s0) / sd;
    } else {
        return false;
    }
    if (t > maxT) return false;
    // The time above holds for infinite lines. Solving for the closest parameters s and w at that
    // moment tells whether both points really lie on the segments.
    const Vec3 r = a + dir * t - e;
    const float uu = Dot(u, u), uv = Dot(u, v), ur = Dot(u, r), vv = Dot(v, v), vr = Dot(v, r);
    const float denom = uu * vv - uv * uv;
    if (denom <= 0.0f) return false;
    const float s = (uv * vr - ur * vv) / denom;
    const float w = (uu * vr - uv * ur) / denom;
    if (s < 0.0f || s > 1.0f || w < 0.0f || w > 1.0f) return false;
    pointOnEf = e + v * w;
    // s0 tells which side the moving segment came from, so the normal points from e-f towards it.
    normal = n * Sign(s0);
    return true;
}

// A point moving from o along dir against the box of half extents h grown by radius r (rounded edges).
bool RayRoundedBox(Vec3 o, Vec3 dir, Vec3 h, float r, float maxT, Contact& out) {
    const Vec3 e = h + Vec3(r, r, r);
    float tMin = 0.0f;
    float tMax = maxT;
    int entryAxis = -1;
    for (int i = 0; i < 3; ++i) {
        const float oi = Get(o, i), di = Get(dir, i), ei = Get(e, i);
        // Dividing by a near-zero direction would give infinities or NaN. Such a ray stays at one
        // coordinate on this axis, so it is either within the slab throughout or misses the box.
        if (std::fabs(di) < 1e-12f) {
            if (oi < -ei || oi > ei) return false;
            continue;
        }
        float t1 = (-ei - oi) / di;
        float t2 = (ei - oi) / di;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tMin) {
            tMin = t1;
            entryAxis = i;
        }
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return false;
    }
    // The entry face looks against the motion: moving towards +x gives -x. A start inside the
    // grown box has no entry face and takes -dir.
    const Vec3 entryNormal = entryAxis >= 0 ? Axis(entryAxis) * -Sign(Get(dir, entryAxis)) : -dir;
    if (r <= 0.0f) {
        out.distance = tMin;
        out.point = o + dir * tMin;
        out.normal = entryNormal;
        return true;
    }
    const Vec3 p = o + dir * tMin;
    // One bit per axis on which the entry point lies beyond the original box. Past +x and -z gives
    // outside = 5 and positive = 1, so two axes are out and the edge to test runs along y at x =
    // +h.x, z = -h.z. With fewer than two bits the flat face of the grown box is the true surface
    // and tMin stands.
    int outside = 0;
    int positive = 0;
    for (int i = 0; i < 3; ++i) {
        if (Get(p, i) < -Get(h, i)) outside |= 1 << i;
        if (Get(p, i) > Get(h, i)) outside |= 1 << i, positive |= 1 << i;
    }
    const int count = (outside & 1) + ((outside >> 1) & 1) + ((outside >> 2) & 1);
    float t = tMin;
    if (count >= 2) {
        // Edge or corner region of the grown box: the rounded part is a capsule around each box edge.
        Vec3 corner;
        for (int i = 0; i < 3; ++i) Set(corner, i, (positive >> i & 1) ? Get(h, i) : -Get(h, i));
        bool any = false;
        float best = maxT;
        for (int k = 0; k < 3; ++k) {
            // With all three axes outside, nothing is skipped and the three edges meeting at the
            // corner are tested.
            if (count == 2 && (outside >> k & 1)) continue;  // the edge runs along the one axis inside
            Vec3 e0 = corner, e1 = corner;
            Set(e0, k, -Get(h, k));
            Set(e1, k, Get(h, k));
            float tc;
            if (RayCapsule(o, dir, e0, e1, r, best, tc)) {
                best = tc;
                any = true;
            }
        }
        if (!any) return false;
        t = best;
    }
    // q is where the sphere's centre stops; the nearest point of the original box is the contact,
    // and the offset between them gives the normal on faces, edges and corners alike.
    const Vec3 q = o + dir * t;
    const Vec3 cp = ClampToBox(q, h);
    out.distance = t;
    out.point = cp;
    out.normal = UnitOr(q - cp, entryNormal);
    return true;
}

// The first contact is taken whatever its distance; later ones must be strictly nearer, so ties
// keep the earlier candidate.
void KeepNearest(bool& found, Contact& best, const Contact& c) {
    if (!found || c.distance < best.distance) {
        best = c;
        found = true;
    }
}

}  // namespace

// Projects p onto the line and clamps the parameter to the ends. For a segment from x = 0 to 4 and
// p at x = 6 the parameter is 24 / 16 = 1.5, clamped to 1, which gives b.
Vec3 ClosestPointOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = ab.SqrLength();
    if (len2 <= kPointSegmentSqr) return a;
    return a + ab * Clamp01(Dot(p - a, ab) / len2);
}

// Minimises over s first, derives t from it, and solves s again if t had to be clamped. For
// collinear segments x = 0..4 and 6..10, denom is 0, so s starts at 0; t = -1.5 becomes 0, s
// becomes 1, and the result is 2 squared = 4.
float ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kPointSegmentSqr && e <= kPointSegmentSqr) {
        // two points
    } else if (a <= kPointSegmentSqr) {
        t = Clamp01(f / e);
    } else {
        const float c = Dot(d1, r);
        if (e <= kPointSegmentSqr) {
            s = Clamp01(-c / a);
        } else {
            const float b = Dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have no unique closest pair, so any start for s will do; the t
            // step and its clamps then settle on a valid pair.
            s = denom > 0.0f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).SqrLength();
}

bool RaySphere(Vec3 origin, Vec3 dir, Vec3 centre, float radius, float maxT, float& t) {
    const Vec3 m = origin - centre;
    const float b = Dot(m, dir);
    const float c = Dot(m, m) - radius * radius;
    // A start inside or on the sphere counts as a hit at once, before the direction is looked at.
    if (c <= 0.0f) {
        t = 0.0f;
        return true;
    }
    if (b > 0.0f) return false;
    // With dir of unit length the quadratic's leading factor is 1. An origin 5 away from a sphere
    // of radius 1, heading for its centre, has b = -5, c = 24, disc = 1 and t = 4. On a false
    // return t may still have been written, so callers must check the result first.
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return t <= maxT;
}

bool RayCapsule(Vec3 origin, Vec3 dir, Vec3 a, Vec3 b, float radius, float maxT, float& t) {
    bool hit = false;
    float best = maxT;
    float ts;
    if (RaySphere(origin, dir, a, radius, best, ts)) {
        best = ts;
        hit = true;
    }
    const Vec3 m = b - a;
    const float len2 = m.SqrLength();
    // A capsule this short is a sphere, and dividing by its length to get an axis would be
    // meaningless.
    if (len2 <= kPointSegmentSqr) {
        t = best;
        return hit;
    }
    if (RaySphere(origin, dir, b, radius, best, ts)) {
        best = ts;
        hit = true;
    }
    // The cylinder between the two caps, from components perpendicular to the axis.
    const float len = std::sqrt(len2);
    const Vec3 u = m / len;
    const Vec3 w = origin - a;
    const float wu = Dot(w, u), du = Dot(dir, u);
    const Vec3 wp = w - u * wu;
    const Vec3 dp = dir - u * du;
    const float A = Dot(dp, dp);
    const float B = Dot(wp, dp);
    const float C = Dot(wp, wp) - radius * radius;
    // The origin is inside the endless cylinder. Between the ends that means inside the capsule;
    // beyond them the surface can be entered through a cap alone, which was tested above.
    if (C <= 0.0f) {
        if (wu >= 0.0f && wu <= len) {
            t = 0.0f;
            return true;
        }
    } else if (A > 1e-12f && B < 0.0f) {
        const float disc = B * B - A * C;
        if (disc >= 0.0f) {
            const float tc = (-B - std::sqrt(disc)) / A;
            // Position of the hit along the axis: outside 0..len it lies on the endless cylinder
            // but not on the capsule's side.
            const float y = wu + tc * du;
            if (tc >= 0.0f && tc <= best && y >= 0.0f && y <= len) {
                best = tc;
                hit = true;
            }
        }
    }
    t = best;
    return hit;
}

bool CastVsSphere(const SweptCapsule& c, Vec3 dir, float maxT, Vec3 centre, float radius, Contact& out) {
    float t;
    // Relative motion: the sphere's centre travels backwards against a capsule carrying both
    // radii. Radii 0.5 and 1 make it 1.5 thick.
    if (!RayCapsule(centre, -dir, c.a, c.b, c.radius + radius, maxT, t)) return false;
    const Vec3 s = ClosestPointOnSegment(centre, c.a + dir * t, c.b + dir * t);
    out.distance = t;
    out.normal = UnitOr(s - centre, -dir);
    out.point = centre + out.normal * radius;
    return true;
}

bool CastVsCapsule(const SweptCapsule& c, Vec3 dir, float maxT, Vec3 e, Vec3 f, float radius, Contact& out) {
    const float rr = c.radius + radius;
    float best = maxT;
    bool hit = false;
    float t;
    // The argument is evaluated before the body runs, so t already holds the new time; ok is
    // checked first because a miss may leave t stale or unset.
    auto take = [&](bool ok) {
        if (ok && t <= best) {
            best = t;
            hit = true;
        }
    };
    // Each end is tried against the other capsule, one way with dir and the other way with -dir. A
    // second end is skipped when it coincides with the first.
    take(RayCapsule(c.a, dir, e, f, rr, best, t));
    take(RayCapsule(e, -dir, c.a, c.b, rr, best, t));
    if ((c.b - c.a).SqrLength() > kPointSegmentSqr) take(RayCapsule(c.b, dir, e, f, rr, best, t));
    if ((f - e).SqrLength() > kPointSegmentSqr) take(RayCapsule(f, -dir, c.a, c.b, rr, best, t));
    Vec3 p, n;
    take(EdgeEdgeInterior(c.a, c.b, dir, e, f, rr, best, t, p, n));
    if (!hit) return false;
    Vec3 c1, c2;
    // The closest pair at the contact pose yields normal and point, whichever candidate won.
    ClosestSegmentSegment(c.a + dir * best, c.b + dir * best, e, f, c1, c2);
    out.distance = best;
    out.normal = UnitOr(c1 - c2, -dir);
    out.point = c2 + out.normal * radius;
    return true;
}

bool CastVsBox(const SweptCapsule& c, Vec3 dir, float maxT, Vec3 h, Contact& out) {
    bool found = false;
    Contact best;
    best.distance = maxT;
    Contact k;
    if (RayRoundedBox(c.a, dir, h, c.radius, maxT, k)) KeepNearest(found, best, k);
    const bool segment = (c.b - c.a).SqrLength() > kPointSegmentSqr;
    if (!segment) {
        out = best;
        return found;
    }
    // The first end's distance, or maxT if it missed, is the limit, so a later hit is dropped
    // early.
    if (RayRoundedBox(c.b, dir, h, c.radius, best.distance, k)) KeepNearest(found, best, k);
    if (c.radius <= 0.0f) {
        // A bare segment (never asked for by the queries): its ends are enough for face hits.
        out = best;
        return found;
    }
    // A capsule moving along its own axis meets everything with its leading end first.
    const Vec3 u = c.b - c.a;
    const Vec3 n = Cross(u, dir);
    const float nLen = n.Length();
    if (nLen <= kParallelSine * u.Length()) {
        out = best;
        return found;
    }
    // The capsule's side sweeps a parallelogram: only corners and edges within the radius of its plane can
    // meet the side. Corners first, then edges crossing the side.
    const Vec3 planeN = n / nLen;
    const float planeD = Dot(planeN, c.a);
    for (int i = 0; i < 8; ++i) {
        const Vec3 v = Corner(h, i);
        if (std::fabs(Dot(planeN, v) - planeD) > c.radius) continue;
        float t;
        // RayCapsule accepts a time equal to its limit. The extra check lets a hit exactly at maxT
        // count while nothing is found, yet keeps an earlier end contact on a tie.
        if (RayCapsule(v, -dir, c.a, c.b, c.radius, best.distance, t) && (!found || t < best.distance)) {
            const Vec3 s = ClosestPointOnSegment(v, c.a + dir * t, c.b + dir * t);
            best = {t, v, UnitOr(s - v, -dir)};
            found = true;
        }
    }
    for (const auto& edge : kBoxEdges) {
        const Vec3 e0 = Corner(h, edge[0]), e1 = Corner(h, edge[1]);
        const float s0 = Dot(planeN, e0) - planeD, s1 = Dot(planeN, e1) - planeD;
        // An edge is skipped when both corners are beyond the radius on the same side. Corners at
        // +2 and -2 with radius 0.5 are both far off, but the edge between them crosses the plane
        // and must be tested.
        if ((s0 > c.radius && s1 > c.radius) || (s0 < -c.radius && s1 < -c.radius)) continue;
        float t;
        Vec3 p, en;
        if (EdgeEdgeInterior(c.a, c.b, dir, e0, e1, c.radius, best.distance, t, p, en) &&
            (!found || t < best.distance)) {
            best = {t, p, en};
            found = true;
        }
    }
    out = best;
    return found;
}

bool OverlapSphere(const SweptCapsule& c, Vec3 centre, float radius, Vec3 fallbackNormal, Contact& out) {
    const Vec3 s = ClosestPointOnSegment(centre, c.a, c.b);
    const float rr = c.radius + radius;
    if ((s - centre).SqrLength() > rr * rr) return false;
    out.distance = 0.0f;
    out.normal = UnitOr(s - centre, fallbackNormal);
    out.point = centre + out.normal * radius;
    return true;
}

// Both core segments are reduced to their closest pair, and the capsules overlap when that gap is
// at most the sum of the radii.
bool OverlapCapsule(const SweptCapsule& c, Vec3 e, Vec3 f, float radius, Vec3 fallbackNormal, Contact& out) {
    Vec3 c1, c2;
    const float d2 = ClosestSegmentSegment(c.a, c.b, e, f, c1, c2);
    const float rr = c.radius + radius;
    if (d2 > rr * rr) return false;
    Vec3 n = UnitOr(c1 - c2, Vec3());
    if (n == Vec3()) {
        // Core segments cross: separate across both axes, or along the fallback if they are parallel.
        n = UnitOr(Cross(c.b - c.a, f - e), fallbackNormal);
        if (Dot(n, fallbackNormal) < 0.0f) n = -n;
    }
    out.distance = 0.0f;
    out.normal = n;
    out.point = c2 + n * radius;
    return true;
}

bool OverlapBox(const SweptCapsule& c, Vec3 h, Vec3 fallbackNormal, Contact& out) {
    const Vec3 mid = (c.a + c.b) * 0.5f;
    const float halfLen = (c.b - c.a).Length() * 0.5f;
    const Vec3 midClamped = ClampToBox(mid, h);
    // No point of the core is further than halfLen from its middle, so the box is out of reach if
    // even that allowance leaves more than the radius.
    if ((mid - midClamped).Length() - halfLen > c.radius) return false;

    // Does the core segment reach into the box? (slab clipping)
    const Vec3 u = c.b - c.a;
    // t0..t1 is the part of the core within the slabs clipped so far; it is used again below to
    // place the contact point.
    float t0 = 0.0f, t1 = 1.0f;
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
        const float ai = Get(c.a, i), ui = Get(u, i), hi = Get(h, i);
        if (std::fabs(ui) < 1e-12f) {
            if (ai < -hi || ai > hi) inside = false;
            continue;
        }
        float ta = (-hi - ai) / ui, tb = (hi - ai) / ui;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) inside = false;
    }

    // With the core outside, the closest pair involves a core end or a box edge, so these
    // candidates are enough.
    if (!inside) {
        float bestD2 = -1.0f;
        Vec3 onSeg, onBox;
        auto consider = [&](Vec3 ps, Vec3 pb) {
            const float d2 = (ps - pb).SqrLength();
            if (bestD2 < 0.0f || d2 < bestD2) {
                bestD2 = d2;
                onSeg = ps;
                onBox = pb;
            }
        };
        consider(c.a, ClampToBox(c.a, h));
        consider(c.b, ClampToBox(c.b, h));
        if (halfLen > 0.0f) {
            for (const auto& edge : kBoxEdges) {
                Vec3 c1, c2;
                ClosestSegmentSegment(c.a, c.b, Corner(h, edge[0]), Corner(h, edge[1]), c1, c2);
                consider(c1, c2);
            }
        }
        if (bestD2 > c.radius * c.radius) return false;
        if (bestD2 > 1e-14f) {
            out.distance = 0.0f;
            out.normal = UnitOr(onSeg - onBox, fallbackNormal);
            out.point = onBox;
            return true;
        }
        // Touching the surface exactly: separate like a core inside the box.
    }

    // Core inside: the axis of least push-out among the box faces and the core's cross axes.
    Vec3 bestN = fallbackNormal;
    float bestDepth = -1.0f;
    auto tryAxis = [&](Vec3 n, float bias) {
        const float boxR = h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
        const float sa = Dot(n, c.a), sb = Dot(n, c.b);
        // Distances the capsule must move along +n or -n to clear the box. With h.y = 1, a level
        // core at y = 0.8 and radius 0.5, up is 0.7 and down is 2.3, so it is pushed upwards.
        const float up = boxR - std::min(sa, sb) + c.radius;
        const float down = std::max(sa, sb) + boxR + c.radius;
        const float depth = std::min(up, down) + bias;
        if (bestDepth < 0.0f || depth < bestDepth) {
            bestDepth = depth;
            bestN = up <= down ? n : -n;
        }
    };
    for (int i = 0; i < 3; ++i) tryAxis(Axis(i), 0.0f);
    // A core with length also needs the axes perpendicular to it and a box edge; one parallel to a
    // box axis yields no usable direction there.
    if (halfLen > 0.0f) {
        for (int i = 0; i < 3; ++i) {
            const Vec3 n = Cross(u, Axis(i));
            const float len = n.Length();
            if (len > kParallelSine * u.Length()) tryAxis(n / len, kFaceAxisBias);
        }
    }
    // The core's deepest point along the push, pressed onto the box's surface there.
    const float sa = Dot(bestN, c.a), sb = Dot(bestN, c.b);
    // A core lying level across the push has no single deepest end, so the middle of its clipped
    // part is used; otherwise it is the end with the lower projection.
    Vec3 deepest = std::fabs(sa - sb) < 1e-6f ? c.a + u * ((t0 + t1) * 0.5f) : (sa < sb ? c.a : c.b);
    const float boxR = h.x * std::fabs(bestN.x) + h.y * std::fabs(bestN.y) + h.z * std::fabs(bestN.z);
    deepest = deepest + bestN * (boxR - Dot(bestN, deepest));
    out.distance = 0.0f;
    out.normal = bestN;
    out.point = ClampToBox(deepest, h);
    return true;
}

bool PointOutsideBox(Vec3 p, Vec3 h) { return (p - ClampToBox(p, h)).SqrLength() > 0.0f; }

int CoreAxis(const SweptCapsule& c) {
    const Vec3 u = c.b - c.a;
    const bool zx = u.x == 0.0f, zy = u.y == 0.0f, zz = u.z == 0.0f;
    if (zx && zy && !zz) return 2;
    if (zx && zz && !zy) return 1;
    if (zy && zz && !zx) return 0;
    return -1;
}

namespace {

// Where a core along a box axis touches the box over a stretch (beside a face), the point taken on that
// axis: the end a where it lies within the box's span, else the end b, else the box's end nearest a.
float FaceSpanPick(float aK, float bK, float hK) {
    if (aK >= -hK && aK <= hK) return aK;
    if (bK >= -hK && bK <= hK) return bK;
    return Clamp(aK, -hK, hK);
}

}  // namespace

bool CastVsBoxAlongAxis(const SweptCapsule& c, int axis, Vec3 dir, float maxT, Vec3 h, Contact& out) {
    const Vec3 mid = (c.a + c.b) * 0.5f;
    const float half = std::fabs(Get(c.b, axis) - Get(c.a, axis)) * 0.5f;
    Vec3 grown = h;
    Set(grown, axis, Get(h, axis) + half);
    Contact k;
    if (!RayRoundedBox(mid, dir, grown, c.radius, maxT, k)) return false;
    // k.point is on the grown box. The core point at offset m from mid touches the box point k.point + m
    // (along the axis), wherever that lies on the box: a single point off a face's end, a stretch beside it.
    const float shift = Get(c.a, axis) - Get(mid, axis);
    const float pk = Get(k.point, axis);
    out.distance = k.distance;
    out.normal = k.normal;
    out.point = k.point;
    Set(out.point, axis, FaceSpanPick(pk + shift, pk - shift, Get(h, axis)));
    return true;
}

bool OverlapBoxAlongAxis(const SweptCapsule& c, int axis, Vec3 h, Vec3 fallbackNormal, Contact& out) {
    // Off the axis every point of the core is at a; along it the core spans [lo, hi].
    const float aK = Get(c.a, axis), bK = Get(c.b, axis), hK = Get(h, axis);
    const float lo = std::min(aK, bK), hi = std::max(aK, bK);
    Vec3 onCore = c.a;
    Vec3 onBox = ClampToBox(c.a, h);
    if (lo > hK) {
        Set(onCore, axis, lo);
        Set(onBox, axis, hK);
    } else if (hi < -hK) {
        Set(onCore, axis, hi);
        Set(onBox, axis, -hK);
    } else {
        const float k = FaceSpanPick(aK, bK, hK);
        Set(onCore, axis, k);
        Set(onBox, axis, k);
    }
    const float d2 = (onCore - onBox).SqrLength();
    if (d2 > c.radius * c.radius) return false;
    // A core that reaches into (or touches) the box separates along the axis of least push-out.
    if (d2 <= 1e-14f) return OverlapBox(c, h, fallbackNormal, out);
    out.distance = 0.0f;
    out.normal = UnitOr(onCore - onBox, fallbackNormal);
    out.point = onBox;
    return true;
}

}  // namespace velmar::geom
