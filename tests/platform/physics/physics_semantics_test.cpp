// Query rules: start overlaps, ordering, filtering, overlaps, moved objects, bad input.
#include <cmath>

#include "platform/physics/physics_fixture.hpp"

namespace velmar::testing {
namespace {

using PhysicsQueries = PhysicsTest;

// An all-hits cast reports a shape it already overlaps at distance 0, with the surface point and
// normal of the shortest way out; an any-hit cast passes over that shape and finds the next. The
// far box's near face is at z = -5, within the cast length of 10.
TEST_F(PhysicsQueries, StartOverlapIsReportedByAllHitsWithDeepestPointAndSkippedByAnyHit) {
    Box("ground", Vec3(), Vec3(2, 2, 2));
    Box("far", Vec3(0, 0, -6), Vec3(2, 2, 2));
    struct Case {
        const char* name;
        Vec3 p0, p1;
        float radius;
        Vec3 point, normal;
    };
    // Equal end points make a sphere, and radius 0 selects a ray. The expected point is the
    // nearest on the surface: from (0.5, 0.2, 0) the face x = 1 is 0.5 away and the top 0.8, so
    // the ray case leaves through x. The corner sphere is 0.283 from the edge at (1, 1), inside
    // its radius of 0.5. The capsule's core crosses the whole box, so its point is expected at the
    // middle, x = 0.
    const Case cases[] = {
        {"sphere resting 0.2 into the top", {0, 1.3f, 0}, {0, 1.3f, 0}, 0.5f, {0, 1, 0}, {0, 1, 0}},
        {"sphere centre inside, nearest the top",
         {0.1f, 0.8f, 0},
         {0.1f, 0.8f, 0},
         0.5f,
         {0.1f, 1, 0},
         {0, 1, 0}},
        {"sphere outside a corner",
         {1.2f, 1.2f, 0},
         {1.2f, 1.2f, 0},
         0.5f,
         {1, 1, 0},
         Vec3(1, 1, 0).Normalized()},
        {"capsule core through the box", {-2, 0.9f, 0}, {2, 0.9f, 0}, 0.25f, {0, 1, 0}, {0, 1, 0}},
        {"ray starting inside", {0.5f, 0.2f, 0}, {0.5f, 0.2f, 0}, 0.0f, {1, 0.2f, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 dir(0, 0, -1);
        std::vector<CastHit> hits = c.radius > 0.0f ? World().CapsuleCastAll(c.p0, c.p1, c.radius, dir, 10.0f)
                                                    : World().RaycastAll(c.p0, dir, 10.0f);
        ASSERT_EQ(hits.size(), 2u);
        // Compared exactly: a start overlap is a distance of zero, not merely a small one.
        EXPECT_EQ(hits[0].distance, 0.0f);
        EXPECT_EQ(hits[0].object->GetName(), "ground");
        ExpectNear(hits[0].point, c.point, kGeomTolerance, "point");
        ExpectNear(hits[0].normal, c.normal, kGeomTolerance, "normal");
        EXPECT_EQ(hits[1].object->GetName(), "far");
        EXPECT_GT(hits[1].distance, 0.0f);
        // The any-hit cast sees only the box further on.
        CastHit any;
        const bool hit = c.radius > 0.0f
                             ? World().CapsuleCast(c.p0, c.p1, c.radius, dir, 10.0f, kAllLayers,
                                                   QueryTriggers::Ignore, &any)
                             : World().Raycast(c.p0, dir, 10.0f, kAllLayers, QueryTriggers::Ignore, &any);
        ASSERT_TRUE(hit);
        EXPECT_EQ(any.object->GetName(), "far");
        // Both kinds of cast must measure the same distance to the far box, so skipping the start
        // overlap must not shift the result.
        EXPECT_NEAR(any.distance, hits[1].distance, 1e-6f);
    }
}

// With coinciding centres, the vector from one to the other is zero and cannot be normalised, so
// the query has to pick some direction. Any unit normal is accepted.
TEST_F(PhysicsQueries, ShapesCentredOnEachOtherStillGetANonZeroNormal) {
    Sphere("ball", Vec3(), 1.0f);
    Capsule("pole", Vec3(5, 0, 0), 0.5f, 2.0f);
    for (Vec3 at : {Vec3(), Vec3(5, 0, 0)}) {
        std::vector<CastHit> hits = World().SphereCastAll(at, 0.25f, Vec3(0, 0, 1), 1.0f);
        // The shapes are 5 apart and the cast is 1 long, so each start position reaches just the
        // shape it is centred on.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].normal.Length(), 1.0f, 1e-5f);
        // For the ball at the origin this means that the point is not left at its centre.
        EXPECT_NE(hits[0].point, Vec3());
    }
}

TEST_F(PhysicsQueries, HitsAreOrderedByDistanceThenCreationOrderOneEach) {
    // Created far to near; two at the same place tie and keep creation order.
    Box("c", Vec3(0, 0, -9), Vec3(2, 2, 2));
    // The names run against the creation order, so sorting ties by name would fail the test.
    Box("b2", Vec3(0, 0, -5), Vec3(2, 2, 2));
    Box("b1", Vec3(0, 0, -5), Vec3(2, 2, 2));
    Box("a", Vec3(0, 0, -2), Vec3(2, 2, 2));
    const std::vector<CastHit> hits = World().RaycastAll(Vec3(0, 0, 2), Vec3(0, 0, -1), 20.0f);
    ASSERT_EQ(hits.size(), 4u);  // one hit per box although the ray passes through each
    const char* order[] = {"a", "b2", "b1", "c"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(hits[i].object->GetName(), order[i]);
    // The ray starts at z = 2 and box "a" has its near face at z = -1.
    EXPECT_NEAR(hits[0].distance, 3.0f, kGeomTolerance);
    // Exact equality proves that the two boxes really tie; otherwise the order above would say
    // nothing about creation order.
    EXPECT_EQ(hits[1].distance, hits[2].distance);
}

TEST_F(PhysicsQueries, LayerMaskAndTriggerFlagFilter) {
    // Wall and zone differ both in layer and in being a trigger, so each filter can be seen to
    // remove one and keep the other.
    Collider& wall = Box("wall", Vec3(0, 0, -3), Vec3(2, 2, 2));
    wall.GetSceneObject().SetLayer(5);
    Collider& zone = Box("zone", Vec3(0, 0, -1), Vec3(1, 1, 1));
    zone.SetTrigger(true);
    const Vec3 o(0, 0, 2), d(0, 0, -1);
    // Triggers are left out unless asked for, so this is the wall alone.
    EXPECT_EQ(World().RaycastAll(o, d, 10.0f).size(), 1u);
    EXPECT_EQ(World().RaycastAll(o, d, 10.0f, kAllLayers, QueryTriggers::Collide).size(), 2u);
    // Masking out layer 5 removes the wall, and the zone is still skipped as a trigger.
    EXPECT_TRUE(World().RaycastAll(o, d, 10.0f, ~(1u << 5)).empty());
    EXPECT_EQ(World().RaycastAll(o, d, 10.0f, 1u << 0, QueryTriggers::Collide)[0].object->GetName(), "zone");
    // The sphere sits in the middle of the zone, and the wall begins at z = -2, out of its reach,
    // so the answer depends on the trigger flag alone.
    EXPECT_FALSE(World().CheckSphere(Vec3(0, 0, -1), 0.1f));
    EXPECT_TRUE(World().CheckSphere(Vec3(0, 0, -1), 0.1f, kAllLayers, QueryTriggers::Collide));
    // A layer change is seen at once.
    wall.GetSceneObject().SetLayer(0);
    EXPECT_EQ(World().RaycastAll(o, d, 10.0f, 1u << 0).size(), 1u);
}

TEST_F(PhysicsQueries, OverlapsListCollidersInCreationOrderAndCountTouching) {
    // Created in neither name nor distance order: the box around the origin is closest but comes
    // last, and is expected last.
    Sphere("s", Vec3(2, 0, 0), 0.5f);
    Box("b", Vec3(-2.5f, 0, 0), Vec3(2, 2, 2));
    Collider& t = Box("t", Vec3(0, 0, 0), Vec3(1, 1, 1));
    t.SetTrigger(true);
    // Radius 1.5 from the origin reaches the sphere's surface and the box's face exactly.
    std::vector<ColliderRef> found = World().OverlapSphere(Vec3(), 1.5f, kAllLayers, QueryTriggers::Collide);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0]->GetSceneObject().GetName(), "s");
    EXPECT_EQ(found[1]->GetSceneObject().GetName(), "b");
    EXPECT_EQ(found[2]->GetSceneObject().GetName(), "t");
    // A thousandth less misses both solid shapes, and without the trigger flag the box around the
    // origin does not count.
    EXPECT_EQ(World().OverlapSphere(Vec3(), 1.499f).size(), 0u);
    // The capsule runs from inside the trigger to the sphere's centre; the sphere is the one
    // collider counted.
    EXPECT_EQ(World().OverlapCapsule(Vec3(0, 0, 0), Vec3(2, 0, 0), 0.1f).size(), 1u);
    // Near the box's top edge at x = -1.5, y = 1: 0.0707 away, then 0.0849 away.
    EXPECT_TRUE(World().CheckCapsule(Vec3(-1.45f, 1.05f, 0), Vec3(-1.45f, 3, 0), 0.08f));
    // The gap is 0.06 along each axis, less than the radius, but 0.0849 diagonally. A test of
    // axis-aligned bounds alone would wrongly report an overlap here.
    EXPECT_FALSE(World().CheckCapsule(Vec3(-1.44f, 1.06f, 0), Vec3(-1.44f, 3, 0), 0.08f));
}

// No physics step runs between the changes and the queries, so each raycast must pick up the
// current transform by itself. The collider sits on the child while the parent alone is changed.
TEST_F(PhysicsQueries, MovedObjectsAreSeenAtOnceIncludingThroughParentsAndScale) {
    SceneObject& parent = Object("platform root", Vec3(0, 0, 0));
    SceneObject* child = GetScene().CreateObject("platform", &parent);
    ColliderDesc d;
    d.size = Vec3(2, 0.5f, 2);
    AddCollider(*child, d);
    const Vec3 down(0, -1, 0);
    CastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(0, 5, 0), down, 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    // The platform is 0.5 thick, so its top is at 0.25: 5 - 0.25 = 4.75.
    EXPECT_NEAR(hit.distance, 4.75f, kGeomTolerance);
    parent.SetPosition(Vec3(0, 2, 0));
    ASSERT_TRUE(World().Raycast(Vec3(0, 5, 0), down, 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    // The parent's move lifts the top to 2.25.
    EXPECT_NEAR(hit.distance, 2.75f, kGeomTolerance);
    parent.SetLocalScale(Vec3(2, 2, 2));
    ASSERT_TRUE(World().Raycast(Vec3(0, 5, 0), down, 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    // Scaling doubles the half thickness to 0.5 around the centre at y = 2, which puts the top at
    // 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, kGeomTolerance);
    // The world turns a quarter about z: the platform stands on its side, 0.5 wide in x after scaling.
    parent.SetPose(Vec3(), Quat::AngleAxis(90.0f, Vec3::Forward()));
    ASSERT_TRUE(
        World().Raycast(Vec3(5, 0, 0), Vec3(-1, 0, 0), 10.0f, kAllLayers, QueryTriggers::Ignore, &hit));
    // The scale survives `SetPose`: the side face is at x = 0.5, hence 4.5. Without the scale it
    // would be 4.75.
    EXPECT_NEAR(hit.distance, 4.5f, kGeomTolerance);
    ExpectNear(hit.normal, Vec3(1, 0, 0), kGeomTolerance, "normal");
}

TEST_F(PhysicsQueries, DisabledInactiveAndDestroyedCollidersAreNotSeen) {
    Collider& a = Box("a", Vec3(0, 0, -2), Vec3(1, 1, 1));
    Collider& b = Box("b", Vec3(0, 0, -4), Vec3(1, 1, 1));
    Collider& c = Box("c", Vec3(0, 0, -6), Vec3(1, 1, 1));
    const Vec3 o(0, 0, 0), d(0, 0, -1);
    ASSERT_EQ(World().RaycastAll(o, d, 10.0f).size(), 3u);
    a.SetEnabled(false);
    b.GetSceneObject().SetActive(false);
    c.GetSceneObject().Destroy();
    // `Destroy` is carried out later, so the test forces it here. After this call `c` refers to a
    // collider that is gone and must not be used.
    engine.FlushDestroyed();
    EXPECT_TRUE(World().RaycastAll(o, d, 10.0f).empty());
    a.SetEnabled(true);
    // Enabling one collider brings back that one alone; the inactive and the destroyed object stay
    // unseen.
    EXPECT_EQ(World().RaycastAll(o, d, 10.0f).size(), 1u);
}

TEST_F(PhysicsQueries, ZeroLengthCastReportsOnlyOverlaps) {
    Box("box", Vec3(), Vec3(2, 2, 2));
    Box("touching", Vec3(3, 0, 0), Vec3(2, 2, 2));  // face at x = 2
    // The sphere's lowest point is at 0.7, so it is 0.3 into the box, while the second box begins
    // 1.5 beyond its side.
    const std::vector<CastHit> hits = World().SphereCastAll(Vec3(0, 1.2f, 0), 0.5f, Vec3(1, 0, 0), 0.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object->GetName(), "box");
    // The any-hit cast skips the start overlap and has no length in which to find anything else.
    EXPECT_FALSE(World().SphereCast(Vec3(0, 1.2f, 0), 0.5f, Vec3(1, 0, 0), 0.0f));
    // Here the sphere spans x = 0.9 to 1.9: it overlaps the first box, which is skipped, and stops
    // 0.1 short of the second.
    EXPECT_FALSE(World().SphereCast(Vec3(1.4f, 0, 0), 0.5f, Vec3(1, 0, 0), 0.0f));
}

// A mesh is a surface without a solid inside, so a cast starting in the hollow has no start
// overlap and travels to the wall: 1 - 0.25 = 0.75 for the sphere.
TEST_F(PhysicsQueries, CastsFromInsideAClosedMeshHitItsInnerSide) {
    AddCollider(Object("room", Vec3()), CubeMesh(1.0f));
    std::vector<CastHit> hits = World().SphereCastAll(Vec3(), 0.25f, Vec3(1, 0, 0), 5.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 0.75f, kGeomTolerance);
    ExpectNear(hits[0].normal, Vec3(-1, 0, 0), kGeomTolerance, "normal faces the caster");
    CastHit ray;
    ASSERT_TRUE(
        World().Raycast(Vec3(0.2f, 0, 0), Vec3(1, 0, 0), 5.0f, kAllLayers, QueryTriggers::Ignore, &ray));
    EXPECT_NEAR(ray.distance, 0.8f, kGeomTolerance);
    // Touching the inner wall at the start: an overlap, with the normal back into the room.
    hits = World().SphereCastAll(Vec3(0.9f, 0, 0), 0.25f, Vec3(0, 1, 0), 0.5f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_NEAR(hits[0].point.x, 1.0f, kGeomTolerance);
    EXPECT_LT(hits[0].normal.x, -0.99f);
}

TEST_F(PhysicsQueries, OverlapsAgainstHullsAndMeshes) {
    // Hull and mesh have the same cube shape, but the hull is solid and the mesh hollow. They are
    // 10 apart, so no case below can touch both.
    AddCollider(Object("rock", Vec3(0, 0, 0)), CubeHull(1.0f));
    AddCollider(Object("room", Vec3(10, 0, 0)), CubeMesh(1.0f));
    struct Case {
        const char* name;
        Vec3 a, b;
        float radius;
        bool overlaps;
    };
    // The corner cases turn on the diagonal distance to the edge at (1, 1): from 1.2 it is 0.283,
    // within the radius of 0.3, and from 1.25 it is 0.354, outside it. A radius of 0 tests a bare
    // point, and lying exactly on the face counts as an overlap.
    const Case cases[] = {
        {"sphere inside the hull", {0.2f, 0, 0}, {0.2f, 0, 0}, 0.1f, true},
        {"sphere 0.05 into the hull's face", {1.2f, 0, 0}, {1.2f, 0, 0}, 0.25f, true},
        {"sphere 0.05 off the hull's face", {1.3f, 0, 0}, {1.3f, 0, 0}, 0.25f, false},
        {"capsule across the hull's corner", {1.2f, 1.2f, 0.5f}, {1.2f, 1.2f, 2.0f}, 0.3f, true},
        {"capsule beside the hull's corner", {1.25f, 1.25f, 0.5f}, {1.25f, 1.25f, 2.0f}, 0.3f, false},
        {"sphere in the hollow of the mesh", {10, 0, 0}, {10, 0, 0}, 0.5f, false},
        {"sphere touching the mesh wall from inside", {10.8f, 0, 0}, {10.8f, 0, 0}, 0.25f, true},
        {"ray point on the hull's face", {1, 0.3f, 0}, {1, 0.3f, 0}, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(World().CheckCapsule(c.a, c.b, c.radius), c.overlaps);
        // The yes-or-no check and the list have to agree on each case.
        EXPECT_EQ(World().OverlapCapsule(c.a, c.b, c.radius).size(), c.overlaps ? 1u : 0u);
    }
}

TEST_F(PhysicsQueries, BadInputGivesNoHitAndOneErrorLine) {
    Box("box", Vec3(), Vec3(2, 2, 2));
    const float nan = std::nanf("");
    // Repeating the same bad calls shows that each mistake is logged once and not once per call,
    // while the result stays empty each time.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(World().CapsuleCastAll(Vec3(0, 3, 0), Vec3(0, 4, 0), 0.5f, Vec3(), 5.0f).empty());
        EXPECT_FALSE(World().Raycast(Vec3(nan, 5, 0), Vec3(0, -1, 0), 10.0f));
        EXPECT_TRUE(World().SphereCastAll(Vec3(0, 5, 0), 0.5f, Vec3(0, -1, 0), nan).empty());
        EXPECT_TRUE(World().OverlapSphere(Vec3(), -1.0f).empty());
    }
    EXPECT_EQ(Log::Count("CapsuleCastAll: the direction (0.000000, 0.000000, 0.000000) is zero"), 1);
    EXPECT_EQ(Log::Count("Raycast: a position is not finite"), 1);
    EXPECT_EQ(Log::Count("SphereCastAll: the distance must be at least 0, got nan"), 1);
    EXPECT_EQ(Log::Count("OverlapSphere: the radius must be"), 1);
    // A non-unit direction is normalised.
    ASSERT_EQ(World().RaycastAll(Vec3(0, 5, 0), Vec3(0, -7, 0), 10.0f).size(), 1u);
    // The distance is in world units, 5 - 1 = 4, and not in multiples of the given direction's
    // length of 7.
    EXPECT_NEAR(World().RaycastAll(Vec3(0, 5, 0), Vec3(0, -7, 0), 10.0f)[0].distance, 4.0f, kGeomTolerance);
}

}  // namespace
}  // namespace velmar::testing
