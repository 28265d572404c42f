/*
 * Checks what the hero knows about its surroundings: ground, side walls and stored collision hits.
 * The context is rebuilt from probes by UpdateContextInfo, and the tests read it through the
 * grounded and side cast accessors. Pose setters alone do not rebuild it, so tests that move the
 * hero that way call UpdateContextInfo before expecting new answers. Ground needs a normal within
 * about 45 degrees of world up and a contact below the lower centre, while walls are judged by how
 * many check rays hit. Coordinates assume a radius of 0.25 and end centres 0.75 above and below
 * the middle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/log.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::kStandingHeight;
using test::TestCourse;

// Builds a probe hit by hand, which lets the ground rules be tested without any geometry. Fields
// not set here keep their defaults.
CastHit MakeHit(Vec3 point, Vec3 normal, float distance) {
    CastHit h;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    return h;
}

// World up turned by the given angle, positive towards the left: 45 gives (-0.707, 0.707), the
// normal of ground that rises to the right.
Vec3 NormalAt(float degrees) {
    const float rad = degrees * kDegToRad;
    return {-std::sin(rad), std::cos(rad), 0.0f};
}

// The result is the unit tangent of the surface that points the same way as the given direction.
// When the direction has no part along the surface, as with (0, -5) on flat ground, the tangent to
// the right of the normal is taken, here (1, 0). A zero normal has no tangent and gives zero.
TEST(CollisionContext, DirectionAlongNormal) {
    struct Case {
        Vec2 direction;
        Vec2 normal;
        Vec2 expected;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {{3.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}},  {{-3.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}},
        {{0.0f, -5.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}}, {{0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}},
        {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}},  {{1.0f, 0.0f}, {-s, s}, {s, s}},
        {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},  {{2.0f, 0.0f}, {0.0f, 2.0f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Vec2 d = CState::GetDirectionAlongNormal(c.direction, c.normal);
        EXPECT_NEAR(d.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(d.y, c.expected.y, 1e-6f);
        // The differing z values must have no effect: the 3D form has to equal the 2D result with
        // z = 0.
        const Vec3 d3 = CState::GetDirectionAlongNormal(Vec3{c.direction.x, c.direction.y, 7.0f},
                                                        Vec3{c.normal.x, c.normal.y, -3.0f});
        EXPECT_EQ(d3, Vec3(d));
    }
}

TEST(CollisionContext, GroundedOnFlatGround) {
    TestCourse course;
    SceneObject& floor = course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    CGroundedInfo& g = hero.GetGroundedInfo();
    ASSERT_TRUE(hero.IsGrounded());
    EXPECT_EQ(g.GetNormal(), Vec2(0.0f, 1.0f));
    EXPECT_NEAR(g.GetPoint().y, 0.0f, 1e-4f);
    EXPECT_EQ(g.GetGroundTransform(), &floor);
    EXPECT_EQ(g.GetWalkDirection({3.0f, 0.0f}), Vec2(1.0f, 0.0f));
    EXPECT_EQ(g.GetWalkDirection({-3.0f, 0.0f}), Vec2(-1.0f, 0.0f));
    // Walking straight down on flat ground gives no direction at all, unlike
    // GetDirectionAlongNormal, which settles on (1, 0) for the same input.
    EXPECT_EQ(g.GetWalkDirection({0.0f, -5.0f}), Vec2(0.0f, 0.0f));
    EXPECT_FALSE(g.IsDangling());
}

TEST(CollisionContext, NotGroundedInTheAir) {
    TestCourse course;
    SceneObject& floor = course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    hero.SetPosition({0.0f, 5.0f, 0.0f});
    // SetPosition leaves the old context in place; without this call the hero would still count as
    // grounded.
    hero.UpdateContextInfo();
    CGroundedInfo& g = hero.GetGroundedInfo();
    EXPECT_FALSE(hero.IsGrounded());
    // Off the ground the getters return fixed neutral values, a zero point and an upward normal,
    // not the last contact. The walk direction is zero, so ground movement has nothing to follow.
    EXPECT_EQ(g.GetPoint(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g.GetNormal(), Vec2(0.0f, 1.0f));
    EXPECT_EQ(g.GetWalkDirection({3.0f, 0.0f}), Vec2(0.0f, 0.0f));
    // The last ground found is kept for callers that ask after leaving it.
    EXPECT_EQ(g.GetGroundTransform(), &floor);
}

TEST(CollisionContext, GroundValidityOfProbeHits) {
    // The lower centre of a capsule in the middle of (0, 1) lies at y = 0.25.
    struct Case {
        const char* name;
        std::vector<CastHit> hits;
        bool grounded;
        // Index of the hit that must win, or -1 when none may; point and normal are compared only
        // in the first case.
        int chosen;
    };
    const Case cases[] = {
        {"flat below", {MakeHit({0, 0, 0}, {0, 1, 0}, 0.8f)}, true, 0},
        {"45 degrees", {MakeHit({0, 0, 0}, NormalAt(45.0f), 0.8f)}, true, 0},
        {"45.6 degrees", {MakeHit({0, 0, 0}, NormalAt(45.6f), 0.8f)}, false, -1},
        {"at the lower centre's height", {MakeHit({0, 0.25f, 0}, {0, 1, 0}, 0.5f)}, false, -1},
        {"step edge at hip height", {MakeHit({0.2f, 0.6f, 0}, {0, 1, 0}, 0.1f)}, false, -1},
        {"ceiling-like normal", {MakeHit({0, 0, 0}, {0, -1, 0}, 0.8f)}, false, -1},
        {"nearest valid wins",
         {MakeHit({0, 0, 0}, {0, 1, 0}, 0.8f), MakeHit({0, 0.1f, 0}, NormalAt(20), 0.6f),
          MakeHit({0, 0.5f, 0}, {0, 1, 0}, 0.2f)},
         true,
         1},
        {"equal distances: the first",
         {MakeHit({0, 0, 0}, NormalAt(10), 0.7f), MakeHit({0, 0, 0}, NormalAt(-10), 0.7f)},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
        CCGroundedInfo& g = hero.GetState().m_GroundedInfo;
        g.UpdateWithCollisions(c.hits);
        EXPECT_EQ(g.m_IsGrounded, c.grounded);
        if (c.chosen >= 0) {
            EXPECT_EQ(g.GetPoint(), c.hits[static_cast<size_t>(c.chosen)].point);
            EXPECT_EQ(g.GetNormal(), c.hits[static_cast<size_t>(c.chosen)].normal.XY());
        }
    }
}

TEST(CollisionContext, DanglingOverALedge) {
    // A floor ending at x = 0. Offset: how far the capsule's axis is past the edge.
    struct Case {
        float offset;
        bool grounded;
        bool dangling;
    };
    // Past about 0.14 the probe meets the corner at more than the grounded angle: no ground, it slides off.
    const Case cases[] = {{-0.5f, true, false}, {-0.1f, true, false}, {0.1f, true, true},
                          {0.14f, true, true},  {0.19f, false, true}, {0.3f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        TestCourse course;
        course.Floor(0.0f, -10.0f, 0.0f);
        // Resting on the floor, or on its corner with the lower hemisphere.
        float lowerY = 0.25f;
        // Sets the lower centre exactly one radius from the corner at the origin: an offset of 0.1
        // gives sqrt(0.0625 - 0.01) = 0.229. From 0.25 on the hemisphere no longer reaches the
        // corner, so the floor height of 0.25 stays.
        if (c.offset > 0.0f && c.offset < 0.25f) lowerY = std::sqrt(0.25f * 0.25f - c.offset * c.offset);
        // Up by half the length to get from the lower centre to the middle, plus a gap of 0.001 so
        // the capsule starts just clear of the floor.
        auto& hero = course.AddHero({c.offset, lowerY + 0.75f + 0.001f, 0.0f});
        EXPECT_EQ(hero.IsGrounded(), c.grounded);
        // Dangling is compared only for grounded rows; the last two rows test the missing ground
        // alone.
        if (c.grounded) {
            EXPECT_EQ(hero.GetGroundedInfo().IsDangling(), c.dangling);
        }
    }
}

TEST(CollisionContext, GroundOnSlopesIsJudgedAgainstWorldUp) {
    struct Case {
        float degrees;
        bool grounded;
    };
    // The limit applies to the size of the angle, so a slope falling to the right counts as ground
    // just as one rising to the right does.
    const Case cases[] = {{30.0f, true}, {45.0f, true}, {45.6f, false}, {-40.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        TestCourse course;
        course.Slope({0.0f, 0.0f, 0.0f}, c.degrees);
        const Vec3 n = NormalAt(c.degrees);
        // Upright, the lower hemisphere resting on the slope.
        auto& hero = course.AddHero(n * 0.251f + Vec3{0.0f, 0.75f, 0.0f});
        EXPECT_EQ(hero.IsGrounded(), c.grounded);
        if (c.grounded) {
            EXPECT_NEAR(hero.GetGroundedInfo().GetNormal().x, n.x, 1e-4f);
            EXPECT_NEAR(hero.GetGroundedInfo().GetNormal().y, n.y, 1e-4f);
        }
    }
    // A capsule turned sideways still judges ground against world up.
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, 0.251f, 0.0f});
    hero.GetCapsuleTransform().SetUpDirection({1.0f, 0.0f, 0.0f});
    // Turning the transform directly does not refresh the context. Once rebuilt, the capsule lies
    // just 0.001 above the floor along its whole side and still has no ground.
    hero.UpdateContextInfo();
    EXPECT_FALSE(hero.IsGrounded());
}

// The rows fix the thresholds: one ray on the wall is neither kind of touch, two make it partial
// and three make it both partial and complete.
TEST(CollisionContext, WallRayCountsForPartialAndCompleteTouch) {
    struct Case {
        const char* name;
        float wallTop;
        int rays;
        bool partial;
        bool complete;
    };
    const Case cases[] = {
        {"full wall", 5.0f, 3, true, true},
        {"wall ending at chest height", 1.5f, 2, true, false},
        {"knee-high wall", 0.6f, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        course.Floor(0.0f);
        course.Wall(1.0f, true, 0.0f, c.wallTop);
        auto& hero = course.AddHero({0.75f, kStandingHeight, 0.0f});
        const CSideCastInfo& side = hero.GetSideCastInfo();
        ASSERT_TRUE(side.m_HasHitSide);
        EXPECT_EQ(side.m_WallCastCount, c.rays);
        EXPECT_EQ(hero.IsPartiallyTouchingWall(), c.partial);
        EXPECT_EQ(hero.IsCompletelyTouchingWall(), c.complete);
        // The distance is measured from the capsule's surface, not its axis: at x = 0.75 the side
        // is at 1, right on the wall face.
        EXPECT_NEAR(side.GetDistance(), 0.0f, 1e-4f);
        EXPECT_NEAR(side.GetSideNormal().x, -1.0f, 1e-5f);
        EXPECT_NEAR(side.GetSidePoint().x, 1.0f, 1e-4f);
    }
}

TEST(CollisionContext, SideContactsThatAreNoWalls) {
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    EXPECT_FALSE(hero.GetSideCastInfo().m_HasHitSide);
    EXPECT_EQ(hero.GetSideCastInfo().m_WallCastCount, 0);
    EXPECT_FALSE(hero.IsPartiallyTouchingWall());

    // Standing on a 40 degree slope: the uphill side probe touches it, but walkable ground is no wall.
    TestCourse slopeCourse;
    slopeCourse.Slope({0.0f, 0.0f, 0.0f}, 40.0f);
    auto& onSlope = slopeCourse.AddHero(NormalAt(40.0f) * 0.251f + Vec3{0.0f, 0.75f, 0.0f});
    // The slope is recorded as a side hit but gets no wall rays, so m_HasHitSide alone does not
    // mean there is a wall; the count has to be checked too.
    EXPECT_TRUE(onSlope.GetSideCastInfo().m_HasHitSide);
    EXPECT_EQ(onSlope.GetSideCastInfo().m_WallCastCount, 0);

    // Overhangs: a face leaning over the capsule by 10 degrees (100 from up) is a wall, by 20 (110) is not.
    struct Case {
        float lean;
        bool wall;
    };
    for (const Case& c : {Case{10.0f, true}, Case{20.0f, false}}) {
        SCOPED_TRACE(testing::Message() << "lean " << c.lean);
        TestCourse overhang;
        // The left-facing normal is turned to point slightly down as well, so its angle from up is
        // 90 plus the lean.
        const Vec3 faceNormal = Quat::AngleAxis(c.lean, Vec3::Forward()) * Vec3{-1.0f, 0.0f, 0.0f};
        const Vec3 upper{0.0f, kStandingHeight + 0.75f, 0.0f};
        // The face passes 0.27 from the upper centre, 0.02 beyond the radius: close enough for the
        // side probe without overlapping the hero.
        const Vec3 facePoint = upper - faceNormal * 0.27f;
        // The box is 2 wide, so moving its centre 1 behind the face point puts its surface exactly
        // there.
        overhang.Box(facePoint - faceNormal * 1.0f, {2.0f, 6.0f, 4.0f}, c.lean);
        auto& h = overhang.AddHero({0.0f, kStandingHeight, 0.0f});
        ASSERT_TRUE(h.GetSideCastInfo().m_HasHitSide);
        EXPECT_NEAR(Angle(Vec3::Up(), Vec3(h.GetSideCastInfo().GetSideNormal())), 90.0f + c.lean, 0.1f);
        EXPECT_EQ(h.GetSideCastInfo().m_WallCastCount > 0, c.wall);
    }
}

TEST(CollisionContext, NarrowShaftTakesTheNearerWallAndTheLeftOnATie) {
    struct Case {
        float leftFace;
        float rightFace;
        float expectedNormalX;
    };
    // With the hero at x = 0 and a radius of 0.25 the gaps are 0.02 and 0.04, then 0.04 and 0.02,
    // then 0.03 on both sides. A normal of +1 belongs to the left wall, whose face looks right.
    const Case cases[] = {{-0.27f, 0.29f, 1.0f}, {-0.29f, 0.27f, -1.0f}, {-0.28f, 0.28f, 1.0f}};
    for (const Case& c : cases) {
        TestCourse course;
        course.Wall(c.leftFace, false);
        course.Wall(c.rightFace, true);
        auto& hero = course.AddHero({0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(hero.GetSideCastInfo().m_HasHitSide);
        EXPECT_NEAR(hero.GetSideCastInfo().GetSideNormal().x, c.expectedNormalX, 1e-5f);
    }
}

TEST(CollisionContext, ABoxCornerIsReplacedByItsFace) {
    // The lower hemisphere (centre (0, 0.25), probe radius 0.2) reaches the box's top-left corner at
    // (0.26, 0.15): the cast reports a normal blended between top and side; the check rays find the side.
    TestCourse course;
    // The corner is sqrt(0.26 * 0.26 + 0.1 * 0.1) = 0.279 from the lower centre, so the capsule
    // does not touch it but the side probe reaches it.
    course.Block(0.26f, 2.0f, -2.0f, 0.15f);
    auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(hero.GetSideCastInfo().m_HasHitSide);
    // A blended normal would have an upward part; the exact (-1, 0) shows that the side face was
    // taken, and the point then lies on that face at x = 0.26.
    EXPECT_NEAR(hero.GetSideCastInfo().GetSideNormal().x, -1.0f, 1e-4f);
    EXPECT_NEAR(hero.GetSideCastInfo().GetSideNormal().y, 0.0f, 1e-4f);
    EXPECT_NEAR(hero.GetSideCastInfo().GetSidePoint().x, 0.26f, 1e-4f);
}

TEST(CollisionContext, AProbeStartingInsideABoxGetsARealNormal) {
    // The side probe already overlaps the wall at its start: the world reports distance 0, the deepest point
    // and the separating normal, so the wall tests still apply.
    TestCourse course;
    course.Wall(1.0f, true);
    auto& hero = course.AddHero({0.85f, 0.0f, 0.0f});
    const CSideCastInfo& side = hero.GetSideCastInfo();
    ASSERT_TRUE(side.m_HasHitSide);
    EXPECT_NEAR(side.GetSideNormal().x, -1.0f, 1e-4f);
    // At x = 0.85 the side is 0.1 inside the wall. Overlap reads as a negative distance, where a
    // mere touch reads as 0.
    EXPECT_LT(side.GetDistance(), 0.0f);
    EXPECT_EQ(side.m_WallCastCount, 3);
}

TEST(CollisionContext, CrouchedAgainstAWallProbesTheStandingHeight) {
    TestCourse course;
    course.Floor(0.0f);
    course.Wall(1.0f, true, 0.0f, 5.0f);
    auto& hero = course.AddHero({0.75f, kStandingHeight, 0.0f});
    // The crouched upper centre is at 1, down from 1.75. All three rays still hit after the
    // rebuild because the wall check uses the standing pose, so crouching does not turn a complete
    // touch into a partial one.
    hero.SetLength(0.75f, CapsuleResizeMethod::FromBottom, CapsuleResizeMethod::None);
    hero.UpdateContextInfo();
    EXPECT_EQ(hero.GetSideCastInfo().m_WallCastCount, 3);
    EXPECT_TRUE(hero.IsCompletelyTouchingWall());
    EXPECT_TRUE(hero.IsGrounded());
}

// Each setter must leave the stored grounded state as it was, although the new pose has no ground;
// only the explicit rebuild may change it. Code that sets several parts of a pose can therefore do
// so first and refresh once.
TEST(CollisionContext, PoseSettersLeaveTheContextUntilItIsRebuilt) {
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    ASSERT_TRUE(hero.IsGrounded());
    struct Case {
        const char* name;
        void (*change)(ControlledCapsuleCollider&);
    };
    const Case cases[] = {
        {"SetPosition",
         [](ControlledCapsuleCollider& h) {
             h.SetPosition({0.0f, 5.0f, 0.0f});
         }},
        {"SetRotation",
         [](ControlledCapsuleCollider& h) { h.SetRotation(Quat::AngleAxis(90.0f, Vec3::Forward())); }},
        {"SetLength",
         [](ControlledCapsuleCollider& h) {
             // Shrinking from the top holds the upper centre at 1.75 and lifts the lower one to
             // 1.65, so the hero loses the floor without its top moving.
             h.SetLength(0.1f, CapsuleResizeMethod::FromTop, CapsuleResizeMethod::None);
         }},
        {"SetUpCenter",
         [](ControlledCapsuleCollider& h) {
             h.SetUpCenter({0.0f, 6.0f, 0.0f});
         }},
        {"SetDownCenter",
         [](ControlledCapsuleCollider& h) {
             h.SetDownCenter({0.0f, 6.0f, 0.0f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(hero);
        EXPECT_TRUE(hero.IsGrounded());
        hero.UpdateContextInfo();
        EXPECT_FALSE(hero.IsGrounded());
        // Back to standing on the floor.
        hero.SetLength(hero.GetDefaultLength(), CapsuleResizeMethod::FromCenter, CapsuleResizeMethod::None);
        hero.SetRotation(Quat::Identity());
        hero.SetPosition({0.0f, kStandingHeight, 0.0f});
        hero.UpdateContextInfo();
        ASSERT_TRUE(hero.IsGrounded());
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(CollisionContext, StoredHitsReadAsMissingOnceTheirObjectIsDestroyed) {
    test::TestCourse course;
    SceneObject& floor = course.Floor(0.0f);
    course.Wall(1.0f, true);
    auto& hero = course.AddHero({0.75f, test::kStandingHeight, 0.0f});
    // Moving right and down at once brings both the wall and the floor into play, so the collision
    // records include the floor.
    hero.UpdateWithVelocity({5.0f, -5.0f});
    ASSERT_EQ(hero.GetGroundedInfo().GetGroundTransform(), &floor);
    const auto& records = hero.GetCollisionInfo();
    // The size serves as the not-found value; the assertion after the loop stops the test before a
    // bad index is used.
    size_t floorRecord = records.size();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].m_Transform.Get() == &floor) floorRecord = i;
    }
    ASSERT_LT(floorRecord, records.size());
    floor.Destroy();
    // Checked before FlushDestroyed: stored references must read as missing from the moment
    // Destroy is called, not only once the object has been removed.
    EXPECT_EQ(hero.GetGroundedInfo().GetGroundTransform(), nullptr);
    EXPECT_TRUE(records[floorRecord].m_Transform.IsMissing());
    hero.GetSceneObject().GetScene().GetEngine().FlushDestroyed();
    // The rebuild finds no floor any more, while the wall, which was not destroyed, is still
    // reported.
    hero.UpdateContextInfo();
    EXPECT_FALSE(hero.IsGrounded());
    EXPECT_NE(hero.GetSideCastInfo().GetWallTransform(), nullptr);
}

TEST(CollisionContext, AligningWithANormalChecksFirstAndRefreshes) {
    test::TestCourse course;
    course.Floor(0.0f);
    course.Wall(1.0f, true);
    auto& hero = course.AddHero({0.74f, test::kStandingHeight, 0.0f});
    // Lying down towards the wall would overlap it: nothing happens.
    EXPECT_FALSE(hero.CanAlignWithNormal({1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom));
    // Called although the check said no: the method has to refuse by itself and leave the up
    // direction exactly as it was.
    hero.RotateToAlignWithNormal({1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom);
    EXPECT_EQ(hero.GetUpDirection(), Vec3(0.0f, 1.0f, 0.0f));
    // Away from it there is room; the context is rebuilt for the new pose.
    ASSERT_TRUE(hero.CanAlignWithNormal({-1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom));
    ASSERT_TRUE(hero.IsCompletelyTouchingWall());
    hero.RotateToAlignWithNormal({-1.0f, 0.0f, 0.0f}, RotateMethod::FromBottom);
    EXPECT_NEAR(hero.GetUpDirection().x, -1.0f, 1e-6f);
    // No UpdateContextInfo is called here, so this passes only if the rotation refreshed the
    // context itself. The wall touch asserted just before would otherwise still be stored.
    EXPECT_FALSE(hero.IsCompletelyTouchingWall());

    // A trial pose applied whole: pose and length taken over, scene object moved, context refreshed.
    CapsuleTransform trial = hero.GetCapsuleTransformCopy();
    trial.SetUpDirection(Vec3::Up());
    trial.SetPosition({-2.0f, 5.0f, 0.0f});
    // Clears the trial's link to the collider. The last two lines then show that the live
    // transform kept its own link: moving it by -3.99 from y = 5 still takes the scene object to
    // 1.01.
    trial.m_CapsuleCollider.Reset();
    hero.ApplyCapsuleTransform(trial);
    EXPECT_EQ(hero.GetSceneObject().GetPosition(), Vec3(-2.0f, 5.0f, 0.0f));
    EXPECT_FALSE(hero.IsGrounded());
    hero.GetCapsuleTransform().Move({0.0f, -3.99f, 0.0f});
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, 1.01f, 1e-5f);
}

// The other direction of the sync: the scene object is moved from outside, and one engine frame
// must carry that position into the capsule.
TEST(CollisionContext, EachFrameTheCapsuleFollowsItsObject) {
    test::TestCourse course;
    auto& hero = course.AddHero({0.0f, 1.0f, 0.0f});
    hero.GetSceneObject().SetPosition({2.0f, 3.0f, 0.0f});
    course.GetEngine().RunFrame(1.0 / 60.0);
    EXPECT_EQ(hero.m_CapsuleTransform.GetPosition(), Vec3(2.0f, 3.0f, 0.0f));
}

}  // namespace
}  // namespace velmar
