/*
 * Drives the hero's capsule against floors, slopes, walls and creviced ground, and checks where it
 * stops, what velocity is left and which collisions were recorded. A test builds the geometry,
 * adds the hero and then gives one velocity per step; the collider turns it into a move, sweeps
 * it, slides along what it hits and keeps what remains of the velocity. Where gravity matters,
 * that remaining velocity is fed back in with the next step's pull added. Collision info describes
 * the latest update, so it is read before the next one.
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

// Has to equal the course's own fixed step: the collider is given a velocity without a time, and
// the expected distances are worked out with this value.
constexpr float kDt = 0.02f;
constexpr float kPoseTolerance = 1e-4f;

// Distance from the capsule's axis segment to a plane through a_Point with unit normal a_Normal.
float AxisClearance(ControlledCapsuleCollider& hero, Vec3 a_Point, Vec3 a_Normal) {
    // The signed distance to a plane changes evenly along a segment, so its smallest value is at
    // one of the two ends. A capsule resting on the plane gives exactly its radius; less means
    // that it is sunk in.
    const float lower = Dot(hero.GetDownCenter(false) - a_Point, a_Normal);
    const float upper = Dot(hero.GetUpCenter(false) - a_Point, a_Normal);
    return std::min(lower, upper);
}

TEST(CapsuleSweep, MovesTooShortToHaveADirectionMakeNoCast) {
    struct Case {
        const char* name;
        Vec2 velocity;
    };
    // The second velocity makes a move of 0.0004 * 0.02 = 0.000008 units.
    const Case cases[] = {{"zero", {0.0f, 0.0f}}, {"below the normalising limit", {0.0004f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        course.Floor(0.0f);
        auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
        const Vec3 before = hero.GetSceneObject().GetPosition();
        // Set to zero here so that queries made while the hero was set up do not count.
        hero.GetQueries().ResetQueryCount();
        Vec2 pure = c.velocity;
        hero.TryMove(Vec3(c.velocity * kDt), pure);
        EXPECT_EQ(hero.GetQueries().GetQueryCount(), 0u);
        hero.UpdateWithVelocity(c.velocity);
        EXPECT_EQ(hero.GetSceneObject().GetPosition(), before);
        EXPECT_TRUE(hero.GetCollisionInfo().empty());
        // The velocity is kept although the position did not change, so small amounts can build up
        // over several steps.
        EXPECT_EQ(hero.GetVelocity(), c.velocity);
    }
}

TEST(CapsuleSweep, FreeFallMakesTheWholeMoveWithOneCast) {
    TestCourse course;
    auto& hero = course.AddHero({0.0f, 10.0f, 0.0f});
    Vec2 pure{1.0f, -5.0f};
    hero.GetQueries().ResetQueryCount();
    hero.TryMove(Vec3(pure * kDt), pure);
    EXPECT_EQ(hero.GetQueries().GetQueryCount(), 1u);
    hero.UpdateWithVelocity({1.0f, -5.0f});
    // Twice 0.02, because TryMove has already moved the body once before this update; in the same
    // way the height has dropped by 0.1 two times.
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 0.04f, 1e-6f);
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, 10.0f - 0.2f, 1e-5f);
    EXPECT_TRUE(hero.GetCollisionInfo().empty());
    EXPECT_EQ(hero.GetVelocity(), Vec2(1.0f, -5.0f));
    // TryMove moves the body but leaves the stored velocity alone, so the value before this update
    // is still zero.
    EXPECT_EQ(hero.GetPreviousVelocity(), Vec2(0.0f, 0.0f));
    EXPECT_FALSE(hero.IsGrounded());
}

TEST(CapsuleSweep, LandingDiagonallyKeepsTheHorizontalPart) {
    TestCourse course;
    course.Floor(0.0f);
    // The gap of 0.05 is half of the 0.1 the hero falls in this step, so the floor is met midway
    // and the rest of the move slides along it.
    auto& hero = course.AddHero({0.0f, kStandingHeight + 0.05f, 0.0f});
    hero.UpdateWithVelocity({3.0f, -5.0f});
    ASSERT_EQ(hero.GetCollisionInfo().size(), 1u);
    const CapsuleCollisionOccurrance& hit = hero.GetCollisionInfo()[0];
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, kStandingHeight, kPoseTolerance);
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 3.0f * kDt, kPoseTolerance);
    EXPECT_NEAR(hero.GetVelocity().x, 3.0f, 1e-5f);
    EXPECT_NEAR(hero.GetVelocity().y, 0.0f, 1e-5f);
    // The loss has the sign of the velocity taken away: (3, -5) less (0, -5) leaves (3, 0).
    EXPECT_NEAR(hit.m_VelocityLossPure.x, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.m_VelocityLossPure.y, -5.0f, 1e-5f);
    EXPECT_NEAR(hit.m_Normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.m_Transform.Get()->GetName(), "Floor");
    EXPECT_TRUE(hero.IsGrounded());
}

TEST(CapsuleSweep, RestingOnFlatGroundUnderGravityDoesNotJitterOrSink) {
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight + 0.3f, 0.0f});
    for (int i = 0; i < 100; ++i) {
        // Gravity adds 0.4 downward per step. Once the hero has landed, the floor has to take it
        // out again each time, or the speed would grow while standing.
        hero.UpdateWithVelocity(hero.GetVelocity() + Vec2{0.0f, -20.0f * kDt});
        // Falling 0.3 from rest takes about nine steps, so the hero has settled by then.
        if (i > 10) {
            EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, kStandingHeight, kPoseTolerance)
                << "step " << i;
            EXPECT_TRUE(hero.IsGrounded()) << "step " << i;
        }
    }
    // Compared exactly: straight falls and contacts with a flat floor must not add even a rounding
    // error sideways.
    EXPECT_EQ(hero.GetSceneObject().GetPosition().x, 0.0f);
}

TEST(CapsuleSweep, LandingAndWalkingAtSeveralStepRates) {
    // One second of falling onto a floor and walking right: the same place whatever the step length.
    for (double step : {0.01, 0.02, 1.0 / 30.0}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        TestCourse course;
        // Set before the hero is added, so that all its updates run at this step.
        ASSERT_TRUE(course.GetEngine().GetClock().SetFixedStep(step));
        course.Floor(0.0f);
        auto& hero = course.AddHero({0.0f, kStandingHeight + 1.0f, 0.0f});
        // Rounded rather than cut off, since a quotient just below a whole number would lose a
        // step.
        const int steps = static_cast<int>(std::lround(1.0 / step));
        for (int i = 0; i < steps; ++i) {
            // The sideways speed is set anew each step, while the fall speed carries over from
            // what the last update left. The drop of one unit takes about 0.32 s, so the rest of
            // the second is walked on the floor.
            hero.UpdateWithVelocity({2.0f, hero.GetVelocity().y - 20.0f * static_cast<float>(step)});
        }
        EXPECT_TRUE(hero.IsGrounded());
        EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, kStandingHeight, kPoseTolerance);
        EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 2.0f, 1e-3f);
        EXPECT_NEAR(hero.GetVelocity().y, 0.0f, 1e-5f);
    }
}

TEST(CapsuleSweep, FallingOntoSlopesEitherSideOfTheGroundedLimit) {
    struct Case {
        float degrees;
        bool grounded;
    };
    // The pair 45.4 and 45.6 encloses the limit closely. Negative angles fall away to the other
    // side and must be judged by the same size of angle.
    const Case cases[] = {{0.0f, true},   {20.0f, true},  {30.0f, true},  {45.0f, true},  {45.4f, true},
                          {45.6f, false}, {50.0f, false}, {-30.0f, true}, {-50.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        TestCourse course;
        const Vec3 surface{0.0f, 0.0f, 0.0f};
        course.Slope(surface, c.degrees);
        const float rad = c.degrees * kDegToRad;
        // Points out of the slope: for 30 degrees it is (-0.5, 0.87), leaning back against the
        // rise.
        const Vec3 normal{-std::sin(rad), std::cos(rad), 0.0f};
        auto& hero = course.AddHero({0.0f, 2.0f, 0.0f});
        bool landed = false;
        for (int i = 0; i < 40; ++i) {
            hero.UpdateWithVelocity({0.0f, -5.0f});
            // Checked in every step, including the later slide, to catch a body that sinks in
            // slowly.
            EXPECT_GT(AxisClearance(hero, surface, normal), hero.GetRadius() - kPoseTolerance)
                << "step " << i;
            // The grounded state is judged at the first contact, where the angle alone decides it.
            if (!hero.GetCollisionInfo().empty() && !landed) {
                landed = true;
                EXPECT_EQ(hero.IsGrounded(), c.grounded);
                // The velocity runs along the slope: nothing into it.
                EXPECT_NEAR(Dot(Vec3(hero.GetVelocity()), normal), 0.0f, 1e-4f);
            }
        }
        EXPECT_TRUE(landed);
    }
}

TEST(CapsuleSweep, SlidingAlongAWallKeepsTheMotionAlongIt) {
    struct Case {
        const char* name;
        Vec2 velocity;
    };
    const Case cases[] = {{"shallow", {10.0f, 1.0f}},
                          {"steep", {10.0f, 10.0f}},
                          {"grazing", {0.5f, -10.0f}},
                          {"head-on", {20.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        course.Wall(1.0f, true);
        // The body touches the wall at x = 0.75, so it starts 0.005 short of contact. Even the
        // grazing case moves 0.5 * 0.02 = 0.01 toward the wall and therefore hits it.
        const float startX = 1.0f - 0.25f - 0.005f;
        auto& hero = course.AddHero({startX, 0.0f, 0.0f});
        hero.UpdateWithVelocity(c.velocity);
        ASSERT_EQ(hero.GetCollisionInfo().size(), 1u);
        EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 0.75f, kPoseTolerance);
        // The move along the wall is kept whole: for the steep case 10 * 0.02 = 0.2, although the
        // wall took the sideways part.
        EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, c.velocity.y * kDt, kPoseTolerance);
        EXPECT_NEAR(hero.GetVelocity().x, 0.0f, 1e-5f);
        EXPECT_NEAR(hero.GetVelocity().y, c.velocity.y, 1e-4f);
        EXPECT_GE(hero.GetSideCastInfo().m_WallCastCount, 3);
    }
}

TEST(CapsuleSweep, PushingIntoAFloorWallCornerStopsWithoutJitter) {
    TestCourse course;
    course.Floor(0.0f);
    course.Wall(1.0f, true);
    auto& hero = course.AddHero({0.3f, kStandingHeight + 0.2f, 0.0f});
    Vec3 previous;
    for (int i = 0; i < 40; ++i) {
        // The full push toward both surfaces is given again in every step, so rest has to come
        // from the sweep cancelling it and not from a velocity that has died away.
        hero.UpdateWithVelocity({6.0f, -6.0f});
        const Vec3 p = hero.GetSceneObject().GetPosition();
        // One collision for the floor and one for the wall; more would mean bouncing between them.
        EXPECT_LE(hero.GetCollisionInfo().size(), 2u);
        if (i > 10) {
            EXPECT_NEAR(p.x, 0.75f, kPoseTolerance) << "step " << i;
            EXPECT_NEAR(p.y, kStandingHeight, kPoseTolerance) << "step " << i;
            // Two positions in a row are compared, because a body that swings about the right spot
            // could still pass the tolerance checks above.
            EXPECT_LT((p - previous).Length(), 1e-5f) << "step " << i;
            EXPECT_LT(hero.GetVelocity().Length(), 1e-4f) << "step " << i;
        }
        previous = p;
    }
    EXPECT_TRUE(hero.IsGrounded());
    EXPECT_TRUE(hero.IsCompletelyTouchingWall());
}

TEST(CapsuleSweep, FallingIntoAVCreviceComesToRestBetweenBothSides) {
    TestCourse course;
    // Steeper than the grounded limit, so neither side alone can hold the hero and it slides to
    // the middle.
    const float degrees = 55.0f;
    course.Slope({0.0f, 0.0f, 0.0f}, degrees, 6.0f);
    course.Slope({0.0f, 0.0f, 0.0f}, -degrees, 6.0f);
    const float rad = degrees * kDegToRad;
    // The side rising to the right has a normal that leans left, and the other way round.
    const Vec3 rightNormal{-std::sin(rad), std::cos(rad), 0.0f};
    const Vec3 leftNormal{std::sin(rad), std::cos(rad), 0.0f};
    auto& hero = course.AddHero({0.4f, 3.0f, 0.0f});
    Vec3 previous;
    for (int i = 0; i < 120; ++i) {
        hero.UpdateWithVelocity(hero.GetVelocity() + Vec2{0.0f, -20.0f * kDt});
        const Vec3 p = hero.GetSceneObject().GetPosition();
        // An ASSERT, since after a position that is not a number the remaining checks would fail
        // at every step.
        ASSERT_TRUE(IsFinite(p));
        EXPECT_LE(hero.GetCollisionInfo().size(), static_cast<size_t>(kMaxSweepCollisions));
        EXPECT_GT(AxisClearance(hero, {}, rightNormal), hero.GetRadius() - kPoseTolerance) << "step " << i;
        EXPECT_GT(AxisClearance(hero, {}, leftNormal), hero.GetRadius() - kPoseTolerance) << "step " << i;
        // Sliding down and settling may take up to 100 steps; after that the body has to stay put.
        if (i > 100) {
            EXPECT_LT((p - previous).Length(), 1e-4f) << "step " << i;
        }
        previous = p;
    }
    // The two sides mirror each other, so rest is in the middle although the hero started at 0.4.
    EXPECT_NEAR(previous.x, 0.0f, 1e-3f);
}

TEST(CapsuleSweep, HittingACeilingStopsTheRise) {
    TestCourse course;
    course.Ceiling(3.0f);
    // 1.0 is the distance from the middle to the top: half the length, 0.75, plus the radius,
    // 0.25. The gap of 0.1 is less than the 0.2 the hero would rise in this step.
    auto& hero = course.AddHero({0.0f, 3.0f - 1.0f - 0.1f, 0.0f});
    hero.UpdateWithVelocity({2.0f, 10.0f});
    ASSERT_EQ(hero.GetCollisionInfo().size(), 1u);
    EXPECT_NEAR(hero.GetUpCenter(false).y + hero.GetRadius(), 3.0f, kPoseTolerance);
    EXPECT_NEAR(hero.GetVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(hero.GetVelocity().y, 0.0f, 1e-5f);
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 2.0f * kDt, kPoseTolerance);
}

TEST(CapsuleSweep, StartingInsideGeometry) {
    // Wall face at x = 1; the capsule touches it at x = 0.75. The cast is set back by the margin (0.5), so a
    // contact counts only if it lies less than a tenth of the margin (0.05) behind the current position.
    struct Case {
        const char* name;
        float startX;
        float expectedX;
        size_t collisions;
    };
    // At 0.78 the contact is 0.03 behind, less than 0.05, so it counts and the body is put back at
    // 0.75. At 0.85 it is 0.1 behind and is ignored, so the body makes its full move to 0.95.
    const Case cases[] = {
        {"penetrating by 0.03 is pushed back out", 0.78f, 0.75f, 1},
        {"penetrating by 0.1 passes on", 0.85f, 0.85f + 5.0f * kDt, 0},
        {"touching stops", 0.75f, 0.75f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCourse course;
        course.Wall(1.0f, true);
        auto& hero = course.AddHero({c.startX, 0.0f, 0.0f});
        hero.UpdateWithVelocity({5.0f, 0.0f});
        EXPECT_EQ(hero.GetCollisionInfo().size(), c.collisions);
        EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, c.expectedX, kPoseTolerance);
    }
}

TEST(CapsuleSweep, FastMovesDoNotTunnelThroughThinWalls) {
    // These move 1, 10 and 100 units per step against a wall 0.02 thick. At the lowest speed the
    // wall is reached in the third of the five steps.
    const float speeds[] = {50.0f, 500.0f, 5000.0f};
    for (float speed : speeds) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        TestCourse course;
        course.Wall(3.0f, true, -10.0f, 10.0f, 0.02f);
        auto& hero = course.AddHero({0.0f, 0.0f, 0.0f});
        for (int i = 0; i < 5; ++i) hero.UpdateWithVelocity({speed, 0.0f});
        EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 2.75f, kPoseTolerance);
    }
}

TEST(CapsuleSweep, AMoveEndsAfterFifteenCollisions) {
    // A narrow crevice with no minimum viable move: the sweep bounces between its sides until the limit.
    TestCourse course;
    course.Slope({0.0f, 0.0f, 0.0f}, 80.0f, 8.0f);
    course.Slope({0.0f, 0.0f, 0.0f}, -80.0f, 8.0f);
    // With the minimum at zero, tiny leftover moves do not end the sweep, which is what lets the
    // collision count reach its limit.
    auto& hero = course.AddHero({0.0f, 3.0f, 0.0f},
                                [](ControlledCapsuleCollider& c) { c.m_MinimumViableVelocity = 0.0f; });
    size_t most = 0;
    for (int i = 0; i < 60; ++i) {
        // A move of 4 units into the narrowing gap leaves enough distance for many bounces in one
        // step.
        hero.UpdateWithVelocity({0.0f, -200.0f});
        most = std::max(most, hero.GetCollisionInfo().size());
        ASSERT_LE(hero.GetCollisionInfo().size(), static_cast<size_t>(kMaxSweepCollisions));
    }
    // The per-step check shows that the limit is not passed; this one shows that it is really
    // reached.
    EXPECT_EQ(most, static_cast<size_t>(kMaxSweepCollisions));
}

TEST(CapsuleSweep, WithCollisionsOffTheBodyPassesThroughButStillSeesTheGround) {
    TestCourse course;
    course.Wall(1.0f, true, 0.0f, 5.0f, 0.5f);
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    // A toggle, not a setter: collisions start switched on, so one call turns them off and a
    // second would turn them on again.
    hero.ToggleCollisionsActive();
    EXPECT_FALSE(hero.AreCollisionsActive());
    for (int i = 0; i < 5; ++i) hero.UpdateWithVelocity({20.0f, 0.0f});
    // Five steps of 0.4 make 2.0, right through the wall at x = 1.
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, 2.0f, 1e-4f);
    EXPECT_EQ(hero.GetVelocity(), Vec2(20.0f, 0.0f));
    EXPECT_TRUE(hero.GetCollisionInfo().empty());
    // Looking for ground does not depend on the switch, so a body that passes through walls can
    // still report that it stands.
    EXPECT_TRUE(hero.IsGrounded());
}

TEST(CapsuleSweep, TriggersAndIgnoreRaycastObjectsNeitherBlockNorCarry) {
    TestCourse course;
    course.Trigger({1.0f, 0.0f, 0.0f}, {0.5f, 10.0f, 4.0f});
    course.Trigger({0.0f, -1.0f, 0.0f}, {10.0f, 1.0f, 4.0f}, "Checkpoint");
    SceneObject& oneWay = course.Box({-1.0f, 0.0f, 0.0f}, {0.5f, 10.0f, 4.0f});
    oneWay.SetLayer(kIgnoreRaycastLayer);
    // The lower tip is at -0.49, just 0.01 above the top of the lower trigger at -0.5. A solid box
    // there would be close enough to count as ground.
    auto& hero = course.AddHero({0.0f, kStandingHeight - 0.49f, 0.0f});
    EXPECT_FALSE(hero.IsGrounded());
    EXPECT_FALSE(hero.GetSideCastInfo().m_HasHitSide);
    // Moves 1 unit, into the middle of the trigger. The next update goes back 2 units, into the
    // middle of the box on the ignored layer.
    hero.UpdateWithVelocity({50.0f, 0.0f});
    EXPECT_TRUE(hero.GetCollisionInfo().empty());
    hero.UpdateWithVelocity({-100.0f, 0.0f});
    EXPECT_TRUE(hero.GetCollisionInfo().empty());
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, -1.0f, 1e-4f);
}

TEST(CapsuleSweep, ANonFiniteVelocityIsTakenAsZeroWithOneErrorLine) {
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    Log::Clear();
    hero.UpdateWithVelocity({std::nanf(""), 1.0f});
    EXPECT_EQ(Log::Lines().size(), 1u);
    EXPECT_TRUE(Log::Contains("was given a velocity that is not finite"));
    // One bad component discards the whole vector: the finite 1.0 in y is dropped too.
    EXPECT_EQ(hero.GetVelocity(), Vec2(0.0f, 0.0f));
    EXPECT_TRUE(IsFinite(hero.GetSceneObject().GetPosition()));
    hero.UpdateWithVelocity({INFINITY, 0.0f});
    // Each bad call adds its own line; the message is not held back after the first.
    EXPECT_EQ(Log::Lines().size(), 2u);
}

TEST(CapsuleSweep, ObjectMovedByOtherCodeCarriesTheCapsuleFirst) {
    TestCourse course;
    course.Floor(0.0f);
    auto& hero = course.AddHero({0.0f, kStandingHeight, 0.0f});
    hero.GetSceneObject().SetPosition({5.0f, kStandingHeight + 2.0f, 0.0f});
    // Asking for the capsule is enough to bring it to the object's new place, before any update.
    EXPECT_NEAR(hero.GetCapsuleTransform().GetPosition().x, 5.0f, 1e-6f);
    hero.GetSceneObject().SetPosition({-5.0f, kStandingHeight + 2.0f, 0.0f});
    // This time nothing reads the capsule after the object was moved, so the update itself has to
    // pick up the new place. Otherwise the hero would jump back to x = 5.
    hero.UpdateWithVelocity({0.0f, -5.0f});
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().x, -5.0f, 1e-6f);
    EXPECT_NEAR(hero.GetSceneObject().GetPosition().y, kStandingHeight + 2.0f - 0.1f, 1e-5f);
}

TEST(CapsuleSweep, TheMovedCapsuleStaysInItsPlane) {
    TestCourse course;
    course.Slope({0.0f, 0.0f, 0.0f}, 30.0f);
    // Starts away from z = 0, so that a capsule reset to the zero plane would be noticed.
    auto& hero = course.AddHero({0.0f, 2.0f, 0.5f});
    for (int i = 0; i < 30; ++i) hero.UpdateWithVelocity({2.0f, -8.0f});
    EXPECT_EQ(hero.GetSceneObject().GetPosition().z, 0.5f);
    // The z part of 3 has to be dropped even when the capsule is moved directly, without a sweep.
    hero.GetCapsuleTransform().Move({0.1f, 0.0f, 3.0f});
    EXPECT_EQ(hero.GetSceneObject().GetPosition().z, 0.5f);
}

}  // namespace
}  // namespace velmar
