// The fast path for a capsule whose core runs along a box axis (an upright capsule against an unrotated box)
// against the general capsule-versus-box tests, over a table of random cases biased towards the contacts a
// character makes: resting on tops, sliding along faces, grazing edges.
#include <gtest/gtest.h>

#include <random>

#include "platform/physics/query_geometry.hpp"

namespace velmar::geom {
namespace {

// The two paths do the same sums in a different order: positions agree to about a float step of the
// scene's coordinates, distances to that over the cosine between the cast and the surface (a cast that
// skims a face meets it after a distance that rounding moves a lot).
constexpr float kDistanceAgreement = 1e-5f;
constexpr float kPositionRounding = 2e-6f;
constexpr float kPointAgreement = 1e-4f;
constexpr float kNormalAgreement = 0.9999f;
// Casts this close to grazing may hit by one path and miss by the other.
constexpr float kGrazeBand = 1e-4f;

float Get(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

struct Case {
    SweptCapsule capsule;
    int axis;
    Vec3 dir;
    float maxT;
    Vec3 h;
};

// Distance from p to the core of `c` moved by dir·t.
float DistanceToCore(const SweptCapsule& c, Vec3 dir, float t, Vec3 p) {
    return (ClosestPointOnSegment(p, c.a + dir * t, c.b + dir * t) - p).Length();
}

float OutsideBox(Vec3 p, Vec3 h) {
    return std::max({std::fabs(p.x) - h.x, std::fabs(p.y) - h.y, std::fabs(p.z) - h.z});
}

// On the box's surface (within a tolerance) and touching the capsule moved to the hit.
void ExpectTouchingPoint(const Case& k, float t, Vec3 p) {
    EXPECT_NEAR(OutsideBox(p, k.h), 0.0f, kPointAgreement);
    EXPECT_NEAR(DistanceToCore(k.capsule, k.dir, t, p), k.capsule.radius, kPointAgreement);
}

Case RandomCase(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 5);
    Case k;
    k.axis = std::uniform_int_distribution<int>(0, 2)(rng);
    k.h = Vec3(0.2f + std::fabs(u(rng)) * 2.0f, 0.1f + std::fabs(u(rng)), 0.2f + std::fabs(u(rng)) * 2.0f);
    const float r = 0.05f + 0.3f * std::fabs(u(rng));
    const float half = std::fabs(u(rng)) * 1.0f;
    Vec3 mid(u(rng) * 3.0f, u(rng) * 3.0f, u(rng) * 3.0f);
    Vec3 dir(u(rng), u(rng), u(rng));
    switch (pick(rng)) {
        case 0:  // resting on the top face (along y) and moving along it, slightly down or up
            k.axis = 1;
            mid = Vec3(u(rng) * (k.h.x + 0.5f), k.h.y + r + half + u(rng) * 1e-6f, u(rng) * k.h.z);
            dir = Vec3(u(rng), u(rng) * 0.05f, 0.0f);
            break;
        case 1:  // beside a face, moving into it
            mid = Vec3(-(k.h.x + r + 0.3f * std::fabs(u(rng))), u(rng) * (k.h.y + half), u(rng) * k.h.z);
            dir = Vec3(1.0f, u(rng) * 0.5f, 0.0f);
            break;
        case 2:  // set back behind the capsule's position, as the movement cast starts
            mid = Vec3(u(rng) * k.h.x - 0.5f, k.h.y + r + half - 1e-7f, 0.0f);
            dir = Vec3(1.0f, -0.1f * std::fabs(u(rng)), 0.0f);
            break;
        case 3:  // straight along the core
            dir = Vec3();
            (k.axis == 0 ? dir.x : (k.axis == 1 ? dir.y : dir.z)) = u(rng) < 0.0f ? -1.0f : 1.0f;
            break;
        default:
            break;
    }
    if (dir.Length() < 1e-3f) dir = Vec3(1.0f, 0.0f, 0.0f);
    k.dir = dir.Normalized();
    Vec3 offset;
    (k.axis == 0 ? offset.x : (k.axis == 1 ? offset.y : offset.z)) = half;
    k.capsule = {mid - offset, mid + offset, r};
    if (u(rng) < 0.0f) std::swap(k.capsule.a, k.capsule.b);
    k.maxT = 0.5f + 3.0f * std::fabs(u(rng));
    return k;
}

TEST(BoxAxisCase, CoreAxisNeedsTwoZeroComponents) {
    // clang-format off
    struct Row { Vec3 a, b; int axis; };
    const Row rows[] = {
        {{0, 0, 0}, {0, 1, 0}, 1},
        {{1, 2, 3}, {1, 2, -3}, 2},
        {{1, 2, 3}, {4, 2, 3}, 0},
        {{0, 0, 0}, {0, 1, 1e-7f}, -1},
        {{0, 0, 0}, {0, 0, 0}, -1},
    };
    // clang-format on
    for (const Row& row : rows) EXPECT_EQ(CoreAxis({row.a, row.b, 0.25f}), row.axis);
}

TEST(BoxAxisCase, RandomCastsAgreeWithTheGeneralPath) {
    std::mt19937 rng(20270102);
    int hits = 0, faceSpans = 0;
    for (int i = 0; i < 4000; ++i) {
        const Case k = RandomCase(rng);
        SCOPED_TRACE(i);
        Contact start;
        if (OverlapBox(k.capsule, k.h, -k.dir, start)) continue;  // the cast assumes a clear start
        Contact general, fast;
        const bool g = CastVsBox(k.capsule, k.dir, k.maxT, k.h, general);
        const bool f = CastVsBoxAlongAxis(k.capsule, k.axis, k.dir, k.maxT, k.h, fast);
        if (g != f) {
            // Only a graze, or a hit at the very end of the cast, may differ.
            SweptCapsule thicker = k.capsule, thinner = k.capsule;
            thicker.radius += kGrazeBand;
            thinner.radius -= kGrazeBand;
            Contact ignored;
            const bool graze = CastVsBox(thicker, k.dir, k.maxT, k.h, ignored) &&
                               !CastVsBox(thinner, k.dir, k.maxT, k.h, ignored);
            const bool atEnd = CastVsBox(k.capsule, k.dir, k.maxT + kGrazeBand, k.h, ignored) &&
                               !CastVsBox(k.capsule, k.dir, k.maxT - kGrazeBand, k.h, ignored);
            EXPECT_TRUE(graze || atEnd);
            continue;
        }
        if (!g) continue;
        ++hits;
        const float skim = std::max(std::fabs(Dot(k.dir, general.normal)), 1e-3f);
        EXPECT_NEAR(fast.distance, general.distance,
                    kDistanceAgreement * (1.0f + general.distance) + kPositionRounding / skim);
        EXPECT_GT(Dot(fast.normal, general.normal), kNormalAgreement);
        ExpectTouchingPoint(k, fast.distance, fast.point);
        // A contact off the core's axis is one point; beside a face it may be any point of a stretch.
        if (std::fabs(Get(fast.normal, k.axis)) > 1e-3f) {
            EXPECT_LT((fast.point - general.point).Length(), kPointAgreement);
        } else {
            ++faceSpans;
            // Beside a face the point is taken level with the end a where a faces the box (as the general
            // path's end sphere finds it).
            const float aK = Get(k.capsule.a + k.dir * fast.distance, k.axis);
            if (std::fabs(aK) < Get(k.h, k.axis) - kPointAgreement) {
                EXPECT_NEAR(Get(fast.point, k.axis), aK, kPointAgreement);
            }
        }
    }
    EXPECT_GT(hits, 500);  // the table is not all misses
    EXPECT_GT(faceSpans, 100);
}

TEST(BoxAxisCase, RandomOverlapsAgreeWithTheGeneralPath) {
    std::mt19937 rng(7);
    int overlaps = 0;
    for (int i = 0; i < 4000; ++i) {
        const Case k = RandomCase(rng);
        SCOPED_TRACE(i);
        Contact general, fast;
        const bool g = OverlapBox(k.capsule, k.h, -k.dir, general);
        const bool f = OverlapBoxAlongAxis(k.capsule, k.axis, k.h, -k.dir, fast);
        if (g != f) {
            SweptCapsule thicker = k.capsule, thinner = k.capsule;
            thicker.radius += kGrazeBand;
            thinner.radius -= kGrazeBand;
            Contact ignored;
            EXPECT_TRUE(OverlapBox(thicker, k.h, -k.dir, ignored) &&
                        !OverlapBox(thinner, k.h, -k.dir, ignored));
            continue;
        }
        if (!g) continue;
        ++overlaps;
        EXPECT_EQ(fast.distance, 0.0f);
        if (fast.point == general.point && fast.normal == general.normal) continue;  // a core inside the box
        EXPECT_GT(Dot(fast.normal, general.normal), kNormalAgreement);
        if (std::fabs(Get(fast.normal, k.axis)) > 1e-3f) {
            EXPECT_LT((fast.point - general.point).Length(), kPointAgreement);
        } else {
            // Beside a face: a point of the box within the capsule.
            EXPECT_NEAR(OutsideBox(fast.point, k.h), 0.0f, kPointAgreement);
            EXPECT_LE(DistanceToCore(k.capsule, k.dir, 0.0f, fast.point), k.capsule.radius + kPointAgreement);
        }
    }
    EXPECT_GT(overlaps, 300);
}

}  // namespace
}  // namespace velmar::geom
