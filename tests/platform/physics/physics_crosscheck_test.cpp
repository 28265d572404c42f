// The analytic box tests against Bullet's GJK on the same box given as a convex hull, over random casts.
#include <random>

#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

// Both shapes occupy the same space. Separate layers let a query with the mask 1 << 8 or 1 << 9
// see just one of them.
constexpr int kBoxLayer = 8;
constexpr int kHullLayer = 9;
// Casts this close to grazing may hit on one side and miss on the other.
constexpr float kGrazeBand = 0.002f;
// Distances must match to this value. Contact points get ten times as much, 0.01.
constexpr float kAgreement = 1e-3f;

// Holds one box in two forms, an analytic box and a convex hull, under the same position and
// rotation. Any difference between query results then comes from the collision method and not from
// the scene.
class PhysicsCrossCheck : public PhysicsTest {
protected:
    void SetUp() override {
        const Quat turn = Quat::AngleAxis(37.0f, Vec3(1, 2, 0.5f));
        Box("box", Vec3(0.2f, -0.1f, 0.3f), Vec3(2.0f, 1.0f, 1.4f), turn)
            .GetSceneObject()
            .SetLayer(kBoxLayer);
        ColliderDesc hull;
        hull.shape = ColliderShape::ConvexHull;
        // The bits of i choose the signs, so i = 5 gives (1, -0.5, 0.7). The values are half of
        // the box size (2, 1, 1.4) and must change together with it.
        for (int i = 0; i < 8; ++i)
            hull.points.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.7f : -0.7f});
        AddCollider(Object("hull", Vec3(0.2f, -0.1f, 0.3f), turn), hull)
            .GetSceneObject()
            .SetLayer(kHullLayer);
    }
    // Each layer holds one collider, so the first hit is the sole one. On a miss, hit is left
    // unchanged.
    bool Cast(int layer, Vec3 a, Vec3 b, float r, Vec3 dir, CastHit& hit) {
        const std::vector<CastHit> hits = World().CapsuleCastAll(a, b, r, dir, 6.0f, 1u << layer);
        if (hits.empty()) return false;
        hit = hits[0];
        return true;
    }
};

TEST_F(PhysicsCrossCheck, RandomCapsuleCastsAgreeWithGjkOnTheSameBox) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Draws points in a cube and keeps those inside the unit ball, which makes the directions
    // even. Very short vectors are dropped before normalizing.
    auto unit = [&] {
        for (;;) {
            // The order in which the three arguments are evaluated is unspecified, and so is the
            // distribution's algorithm. The same seed can give other casts on another compiler, so
            // the counts at the end are loose lower bounds.
            const Vec3 v(u(rng), u(rng), u(rng));
            if (v.Length() > 0.2f && v.Length() < 1.0f) return v.Normalized();
        }
    };
    int compared = 0, overlaps = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 start = unit() * 3.0f;
        const Vec3 aim = Vec3(u(rng), u(rng), u(rng)) * 0.9f;
        const Vec3 dir = (aim - start).Normalized();
        const Vec3 axis = unit() * (0.5f * (u(rng) + 1.0f));  // zero to one unit long
        // The radius lies between 0.05 and 0.65. Together with a half axis of up to one unit, some
        // capsules already touch the box at their start, 3 units from the origin.
        const float r = 0.05f + 0.3f * (u(rng) + 1.0f);
        const Vec3 a = start - axis, b = start + axis;
        CastHit boxHit, hullHit;
        const bool onBox = Cast(kBoxLayer, a, b, r, dir, boxHit);
        const bool onHull = Cast(kHullLayer, a, b, r, dir, hullHit);
        SCOPED_TRACE(i);
        if (onBox != onHull) {
            // Only a graze may disagree: a slightly thicker capsule must hit, a slightly thinner one miss.
            CastHit ignored;
            EXPECT_TRUE(Cast(kBoxLayer, a, b, r + kGrazeBand, dir, ignored));
            EXPECT_FALSE(Cast(kBoxLayer, a, b, r - kGrazeBand, dir, ignored));
            continue;
        }
        if (!onBox) continue;
        ++compared;
        // A distance of zero means the capsule starts in contact. Its point and normal are not
        // compared below, as no single contact is defined there.
        if (boxHit.distance == 0.0f) ++overlaps;
        EXPECT_NEAR(boxHit.distance, hullHit.distance, kAgreement);
        if (boxHit.distance > 0.0f) {
            ExpectNear(boxHit.point, hullHit.point, 10.0f * kAgreement, "point");
            // A dot product of 0.99 allows about 8 degrees between the two normals.
            EXPECT_GT(Dot(boxHit.normal, hullHit.normal), 0.99f);
        }
    }
    EXPECT_GT(compared, 100);  // the table is not all misses
    // Overlapping starts merely compare zero with zero, so enough casts that really travel are
    // required as well.
    EXPECT_GT(compared - overlaps, 50);
}

TEST_F(PhysicsCrossCheck, RandomOverlapsAgreeWithGjkOnTheSameBox) {
    std::mt19937 rng(777);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int disagreements = 0, hits = 0;
    for (int i = 0; i < 400; ++i) {
        // The range reaches beyond the box on each axis, so the capsules fall inside, across and
        // outside its surface.
        const Vec3 a(1.6f * u(rng), 1.2f * u(rng), 1.4f * u(rng));
        const Vec3 b = a + Vec3(u(rng), u(rng), u(rng)) * 0.6f;
        const float r = 0.05f + 0.2f * (u(rng) + 1.0f);
        const bool onBox = World().CheckCapsule(a, b, r, 1u << kBoxLayer);
        const bool onHull = World().CheckCapsule(a, b, r, 1u << kHullLayer);
        hits += onBox;
        if (onBox == onHull) continue;
        ++disagreements;
        // The thicker and the thinner capsule must give different answers, which places the
        // surface within 0.002 of the tested radius.
        EXPECT_NE(World().CheckCapsule(a, b, r + kGrazeBand, 1u << kBoxLayer),
                  World().CheckCapsule(a, b, r - kGrazeBand, 1u << kBoxLayer))
            << "case " << i << " disagrees away from a graze";
    }
    EXPECT_GT(hits, 100);
    // Even excusable grazes have to stay rare: at most 4 in 400 cases.
    EXPECT_LT(disagreements, 5);
}

}  // namespace
}  // namespace velmar::testing
