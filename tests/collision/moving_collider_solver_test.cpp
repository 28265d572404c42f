/*
 * Puts a hero capsule on moving platforms in a stepped scene and compares where it ends up with
 * where the platform's motion should have taken it. In each step the solver carries the hero by
 * the contact points it holds, and the hero's own move then registers the points for the next
 * step. Losing contact therefore shows one step late: the step of a jump still carries, and the
 * step after it lets go and may hand the last motion over as velocity. Most cases first run a few
 * steps, so that a ground point exists before anything is measured.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "abilities/ability_test_rig.hpp"
#include "abilities/test_modules.hpp"
#include "collision/capsule_moving_collider_solver.hpp"

namespace velmar {
namespace {

// Expected distances are worked out with this value, so it has to equal the rig's step length: 5
// units/s gives 0.1 per step.
constexpr float kDt = 0.02f;
// Carrying must follow the platform to well under a millimetre per second of play.
constexpr float kCarryTolerance = 1e-3f;

// The platform's centre lies at y -0.25 and it is 0.5 thick, so its top starts at y 0, exactly
// where the hero's feet are placed. It reaches from x -3 to 3, which leaves room for a hero
// standing at x 2.
struct PlatformWorld {
    AbilityRig rig;
    SimpleMovingPlatform* platform = nullptr;
    HeroParts hero;

    // The cases that leave travelTime at 0 rely on the platform going on in one direction for the
    // whole run.
    PlatformWorld(Vec3 velocity, float angularSpeed = 0.0f, float heroX = 0.0f, float travelTime = 0.0f,
                  std::vector<AbilityModule*> templates = {}) {
        platform = rig.AddPlatform("Platform", Vec3(0.0f, -0.25f, 0.0f), Vec3(6.0f, 0.5f, 2.0f), velocity,
                                   angularSpeed, travelTime);
        hero = rig.AddHero(Vec3(heroX, 0.0f, 0.0f), templates);
    }
    Vec3 HeroPos() const { return hero.object->GetPosition(); }
    Vec3 PlatformPos() const { return platform->GetSceneObject().GetPosition(); }
};

TEST(MovingColliderSolver, StandingOnAPlatformFollowsIt) {
    struct Case {
        const char* name;
        Vec3 velocity;
    };
    const Case cases[] = {
        {"sideways", Vec3(5.0f, 0.0f, 0.0f)},
        {"up", Vec3(0.0f, 2.5f, 0.0f)},
        {"down", Vec3(0.0f, -2.5f, 0.0f)},
        {"diagonal", Vec3(-3.0f, 1.5f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformWorld w(c.velocity);
        w.rig.Step(5);
        // The offset is taken only after contact has settled. From then on it must not change, so
        // the check covers drift that builds up over the 20 steps as well as an error within one
        // step.
        const Vec3 offset = w.HeroPos() - w.PlatformPos();
        for (int i = 0; i < 20; ++i) {
            w.rig.Step();
            const Vec3 now = w.HeroPos() - w.PlatformPos();
            EXPECT_NEAR(now.x, offset.x, kCarryTolerance);
            EXPECT_NEAR(now.y, offset.y, kCarryTolerance);
            EXPECT_TRUE(w.hero.collider->IsGrounded());
        }
        // The solver's own record must hold a single step's motion, not a sum or a speed: sideways
        // that is 5 * 0.02 = 0.1.
        const Vec3 perStep = c.velocity * kDt;
        EXPECT_NEAR(w.hero.solver->GetLastMovement().x, perStep.x, 1e-4f);
        EXPECT_NEAR(w.hero.solver->GetLastMovement().y, perStep.y, 1e-4f);
    }
}

TEST(MovingColliderSolver, WalkingOnAMovingPlatformAddsTheWalk) {
    PlatformWorld w(Vec3(5.0f, 0.0f, 0.0f));
    w.hero.controller->m_WalkSpeed = 3.0f;
    w.rig.Step(5);
    const float x0 = w.HeroPos().x;
    w.rig.Step(10);
    // Ten steps at 5 + 3 units/s make 10 * 8 * 0.02 = 1.6 units. The tolerance grows with the
    // number of steps, since each may add its own small error.
    EXPECT_NEAR(w.HeroPos().x - x0, 10 * (5.0f + 3.0f) * kDt, 10 * kCarryTolerance);
}

// The expected place comes from rotating the starting offset about the platform's centre. Ten
// steps at 90 degrees per second turn it by about 18 degrees, and the capsule's up direction has
// to turn by the same angle.
TEST(MovingColliderSolver, TurningPlatformSwingsTheCharacterAround) {
    const float degreesPerSecond = 90.0f;
    PlatformWorld w(Vec3::Zero(), degreesPerSecond, 2.0f);
    w.rig.Step(1);
    const Vec3 centre = w.PlatformPos();
    const Vec3 start = w.HeroPos() - centre;
    // The angle is read from the platform's own clock, so it covers exactly the time the platform
    // has moved since the offset was measured.
    const double t0 = w.platform->GetTime();
    const Vec3 up0 = w.hero.collider->GetUpDirection();
    w.rig.Step(10);
    const float turned = static_cast<float>((w.platform->GetTime() - t0) * degreesPerSecond);
    const Vec3 expected = Quat::AngleAxis(turned, Vec3::Forward()) * start;
    const Vec3 now = w.HeroPos() - centre;
    EXPECT_NEAR(now.x, expected.x, 0.01f);
    EXPECT_NEAR(now.y, expected.y, 0.01f);
    EXPECT_NEAR(Angle(w.hero.collider->GetUpDirection(), Quat::AngleAxis(turned, Vec3::Forward()) * up0),
                0.0f, 0.01f);
}

// The velocity the character has one step after jumping off: the jump and gravity plus what the solver
// handed over.
TEST(MovingColliderSolver, JumpingOffHandsOverThePlatformsLastMotion) {
    struct Case {
        const char* name;
        Vec3 velocity;
        float angularSpeed;
        bool disableDownwards;
    };
    const Case cases[] = {
        {"sideways", Vec3(5.0f, 0.0f, 0.0f), 0.0f, false},
        {"rising", Vec3(0.0f, 2.5f, 0.0f), 0.0f, false},
        {"sinking", Vec3(0.0f, -2.5f, 0.0f), 0.0f, false},
        {"sinking, downward part dropped", Vec3(0.0f, -2.5f, 0.0f), 0.0f, true},
        {"turning at 90 degrees per second", Vec3::Zero(), 90.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The turning case stands 2 units from the centre, so that the swing has a clear upward
        // part as well as a sideways one.
        PlatformWorld w(c.velocity, c.angularSpeed, c.angularSpeed != 0.0f ? 2.0f : 0.0f);
        w.hero.solver->m_ApplyLastMovementAsVelocity = true;
        w.hero.solver->m_DisableDownwardsLastMovement = c.disableDownwards;
        // The hand-over is worked out from the pose before the jump step, because that step still
        // carries the hero once and its motion is the one passed on.
        w.rig.Step(5);
        // The motion the platform gives the capsule's middle in one step, worked out from the platform.
        const Vec3 rel = w.HeroPos() - w.PlatformPos();
        const float stepTurn = c.angularSpeed * kDt;
        // Rotating the offset by one step's turn and subtracting it gives the straight distance
        // covered by the swing, and dividing by the step makes it a velocity. Without a turn the
        // two offsets cancel, leaving for example 0.1 / 0.02 = 5 units/s.
        Vec3 handOver = (c.velocity * kDt + Quat::AngleAxis(stepTurn, Vec3::Forward()) * rel - rel) / kDt;
        // With the flag set, a platform sinking at 2.5 units/s adds nothing, so only the jump and
        // gravity remain in y.
        if (c.disableDownwards) handOver.y = std::max(handOver.y, 0.0f);
        w.hero.controller->m_JumpRequested = true;
        w.rig.Step();  // the jump
        ASSERT_FALSE(w.hero.collider->IsGrounded());
        w.rig.Step();  // the solver lets go and hands over
        const Vec2 v = w.hero.collider->GetVelocity();
        // Gravity counts once: the first step sets the jump speed, and the second takes one step
        // of gravity from it.
        const float jumpThenGravity = w.hero.controller->m_JumpSpeed - w.hero.controller->m_Gravity * kDt;
        EXPECT_NEAR(v.x, handOver.x, 0.05f);
        EXPECT_NEAR(v.y, jumpThenGravity + handOver.y, 0.05f);
        EXPECT_EQ(w.hero.solver->GetPreviousAmountOfColPoints(), 0);
    }
}

// Both ways of losing the platform happen while the solver still holds a point on it. The next
// step has to drop that point instead of carrying by it, and still hand over the last motion of 5
// units/s.
TEST(MovingColliderSolver, APlatformDestroyedOrSwitchedOffDropsTheCharacter) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        PlatformWorld w(Vec3(5.0f, 0.0f, 0.0f));
        w.hero.solver->m_ApplyLastMovementAsVelocity = true;
        w.rig.Step(5);
        ASSERT_EQ(w.hero.solver->GetColPointCount(), 1);
        const Vec3 before = w.HeroPos();
        if (destroy) {
            w.platform->GetSceneObject().Destroy();
        } else {
            w.platform->GetSceneObject().SetActive(false);
        }
        w.rig.Step();
        EXPECT_EQ(w.hero.solver->GetPreviousAmountOfColPoints(), 0);
        // Let go with the platform's last motion as velocity, then falling freely: nothing lost, no crash.
        EXPECT_NEAR(w.hero.collider->GetVelocity().x, 5.0f, 1e-3f);
        EXPECT_LT(w.HeroPos().y, before.y);
        w.rig.Step(10);
        EXPECT_FALSE(w.hero.collider->IsGrounded());
    }
}

TEST(MovingColliderSolver, MissingParentsAndClearedPointsCarryNothing) {
    PlatformWorld w(Vec3(5.0f, 0.0f, 0.0f));
    w.rig.Step(5);
    auto& solver = *w.hero.solver;
    // The ground point goes first, so the count below can only come from the two calls that
    // follow. A null parent and an inactive one must both be turned away.
    solver.ClearColPoints();
    solver.AddColPoint(nullptr, Vec3::Zero(), Vec3::Up());
    SceneObject* off = w.rig.GetScene().CreateObject("Off", nullptr, false);
    solver.AddColPoint(off, Vec3::Zero(), Vec3::Up());
    EXPECT_EQ(solver.GetColPointCount(), 0);
    const Vec3 before = w.HeroPos();
    w.rig.Step();  // no points: this step lets go (the previous one carried) and carries nothing
    EXPECT_NEAR(w.HeroPos().x, before.x, 1e-5f);
    EXPECT_EQ(solver.GetPreviousAmountOfColPoints(), 0);
}

TEST(MovingColliderSolver, TwoPlatformsAndAHoldOnTheSamePlatformCarryOnce) {
    {
        SCOPED_TRACE("straddling two platforms that move together");
        AbilityRig rig;
        // The boxes end at x -0.1 and 0.1, so the capsule, 0.25 in radius, bridges the gap and
        // touches both. Adding up both motions would move it 0.2 per step instead of 0.1, and it
        // would be a full unit ahead after ten steps.
        SimpleMovingPlatform* left = rig.AddPlatform("Left", Vec3(-1.1f, -0.25f, 0.0f),
                                                     Vec3(2.0f, 0.5f, 2.0f), Vec3(5.0f, 0.0f, 0.0f));
        rig.AddPlatform("Right", Vec3(1.1f, -0.25f, 0.0f), Vec3(2.0f, 0.5f, 2.0f), Vec3(5.0f, 0.0f, 0.0f));
        HeroParts hero = rig.AddHero(Vec3::Zero(), {});
        rig.Step(5);
        const float offset = hero.object->GetPosition().x - left->GetSceneObject().GetPosition().x;
        rig.Step(10);
        EXPECT_NEAR(hero.object->GetPosition().x - left->GetSceneObject().GetPosition().x, offset,
                    kCarryTolerance);
    }
    {
        SCOPED_TRACE("a hold point and the ground point on one platform");
        AbilityRig rig;
        auto* tmpl = rig.AddModuleTemplate<ScriptedTestModule>("Hold", 1);
        SimpleMovingPlatform* platform = rig.AddPlatform("Platform", Vec3(0.0f, -0.25f, 0.0f),
                                                         Vec3(6.0f, 0.5f, 2.0f), Vec3(5.0f, 0.0f, 0.0f));
        HeroParts hero = rig.AddHero(Vec3::Zero(), {tmpl});
        auto* hold = static_cast<ScriptedTestModule*>(hero.manager->GetModuleWithName("Hold"));
        hold->m_Applicable = true;
        hold->m_Moves = true;
        // Pressing down keeps the capsule on the platform while the module does the moving, so the
        // ground point is found again beside the hold point.
        hold->m_MoveVelocity = Vec2(0.0f, -1.0f);
        hold->m_HoldObject = &platform->GetSceneObject();
        hold->m_HoldOffset = Vec3(0.0f, 1.5f, 0.0f);
        rig.Step(5);
        ASSERT_EQ(hero.solver->GetColPointCount(), 2);  // the ground from the move, the hold from the module
        const float offset = hero.object->GetPosition().x - platform->GetSceneObject().GetPosition().x;
        rig.Step(10);
        EXPECT_NEAR(hero.object->GetPosition().x - platform->GetSceneObject().GetPosition().x, offset,
                    kCarryTolerance);
    }
}

// Held by a hand and standing on the same platform, the hero jumps off: he takes the platform's speed along
// once, not once per point that held him.
TEST(MovingColliderSolver, TwoPointsOnOnePlatformHandOverItsMotionOnce) {
    AbilityRig rig;
    auto* tmpl = rig.AddModuleTemplate<ScriptedTestModule>("Hold", 1);
    const Vec3 platformVelocity(5.0f, 0.0f, 0.0f);
    SimpleMovingPlatform* platform = rig.AddPlatform("Platform", Vec3(0.0f, -0.25f, 0.0f),
                                                     Vec3(6.0f, 0.5f, 2.0f), platformVelocity);
    HeroParts hero = rig.AddHero(Vec3::Zero(), {tmpl});
    hero.solver->m_ApplyLastMovementAsVelocity = true;
    auto* hold = static_cast<ScriptedTestModule*>(hero.manager->GetModuleWithName("Hold"));
    hold->m_Applicable = true;
    hold->m_Moves = true;
    hold->m_MoveVelocity = Vec2(0.0f, -1.0f);
    hold->m_HoldObject = &platform->GetSceneObject();
    hold->m_HoldOffset = Vec3(0.0f, 1.5f, 0.0f);
    rig.Step(5);
    ASSERT_EQ(hero.solver->GetColPointCount(), 2);
    // Two points on one platform still make one motion of 0.1; counted per point it would be 0.2.
    EXPECT_NEAR(hero.solver->GetLastMovement().x, platformVelocity.x * kDt, 1e-4f);
    // The hold has to end before the jump, or the module would go on registering its point and the
    // solver would not let go.
    hold->m_Applicable = false;
    hero.controller->m_JumpRequested = true;
    rig.Step();  // the jump: the last carry by both points, then no point holds him
    ASSERT_FALSE(hero.collider->IsGrounded());
    rig.Step();  // the solver lets go and hands over
    // A hand-over counted once per point would give 10 units/s here.
    EXPECT_NEAR(hero.collider->GetVelocity().x, platformVelocity.x, 0.05f);
}

TEST(MovingColliderSolver, EscapeLetsGoWhenThePlatformDropsAwayButNotWhenItPushesUp) {
    // At 8 units/s for 0.2 s, then back: the turn changes the platform's velocity by 16 units/s.
    struct Case {
        const char* name;
        Vec3 velocity;
        bool escapes;
    };
    const Case cases[] = {
        {"up, then dropping away", Vec3(0.0f, 8.0f, 0.0f), true},
        {"down, then pushing up into the character", Vec3(0.0f, -8.0f, 0.0f), false},
        {"sideways, then back", Vec3(8.0f, 0.0f, 0.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformWorld w(c.velocity, 0.0f, 0.0f, 0.2f);
        w.hero.solver->m_UseEscapeAcceleration = true;
        // Starting from rest changes the velocity by 8 units/s, half of what the turn does. The
        // asserts in the loop below require that this smaller change does not shake the hero off,
        // in any direction.
        w.platform->SetEnabled(false);  // the character stands on it before it starts
        w.rig.Step(3);
        w.platform->SetEnabled(true);
        // Ten steps of 0.02 use up the travel time of 0.2, so the turn falls in the step after
        // this loop.
        for (int i = 0; i < 10; ++i) {
            w.rig.Step();
            ASSERT_GT(w.hero.solver->GetPreviousAmountOfColPoints(), 0) << "step " << i;
        }
        const Vec3 before = w.HeroPos();
        const Vec3 platformBefore = w.PlatformPos();
        w.rig.Step();  // the platform turns back
        EXPECT_EQ(w.hero.solver->GetPreviousAmountOfColPoints() == 0, c.escapes);
        // This is how far hero and platform moved apart in the turning step. The platform covers 8
        // * 0.02 = 0.16, so a hero left behind differs by more than 0.1, while a carried one stays
        // within the tolerance.
        const float followed = ((w.HeroPos() - before) - (w.PlatformPos() - platformBefore)).Length();
        if (c.escapes) {
            EXPECT_GT(followed, 0.1f);  // not carried in that step
        } else {
            EXPECT_LT(followed, kCarryTolerance);
        }
    }
}

TEST(MovingColliderSolver, RespawnForgetsThePlatformsMotion) {
    PlatformWorld w(Vec3(5.0f, 0.0f, 0.0f));
    // The floor spans x 45 to 55 with its top at y 0, far out of the platform's reach, so any
    // sideways speed after the respawn could only be left over from the platform.
    w.rig.AddBox("Floor", Vec3(50.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 2.0f));
    w.hero.solver->m_ApplyLastMovementAsVelocity = true;
    w.rig.Step(5);
    w.hero.controller->SpawnAndResetAtPosition(HeroMiddleAbove(Vec3(50.0f, 0.0f, 0.0f)));
    w.rig.Step();
    EXPECT_NEAR(w.hero.collider->GetVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(w.HeroPos().x, 50.0f, 1e-5f);
}

TEST(MovingColliderSolver, AModuleStartedAfterTheMoveKeepsTheGroundPoint) {
    AbilityRig rig;
    auto* tmpl = rig.AddModuleTemplate<ScriptedTestModule>("Late", 1);
    SimpleMovingPlatform* platform =
        rig.AddPlatform("Platform", Vec3(0.0f, -0.25f, 0.0f), Vec3(6.0f, 0.5f, 2.0f), Vec3(5.0f, 0.0f, 0.0f));
    HeroParts hero = rig.AddHero(Vec3::Zero(), {tmpl});
    hero.solver->m_ApplyLastMovementAsVelocity = true;
    auto* late = static_cast<ScriptedTestModule*>(hero.manager->GetModuleWithName("Late"));
    late->m_Moves = true;
    late->m_MoveVelocity = Vec2(0.0f, -1.0f);
    rig.Step(5);
    // The module becomes applicable only once the controller has moved, when the ground point for
    // the next step is already registered. Starting the module at that moment must not lose the
    // point.
    hero.controller->m_AfterMove = [late] { late->m_Applicable = true; };
    rig.Step();
    hero.controller->m_AfterMove = nullptr;
    ASSERT_EQ(hero.manager->GetCurrentModule(), late);
    ASSERT_EQ(hero.solver->GetColPointCount(), 1);  // the ground point, registered again
    const float offset = hero.object->GetPosition().x - platform->GetSceneObject().GetPosition().x;
    rig.Step();
    EXPECT_NEAR(hero.object->GetPosition().x - platform->GetSceneObject().GetPosition().x, offset,
                kCarryTolerance);
    // Had the point been lost, the solver would have let go and passed on the platform's 5 units/s
    // as velocity.
    EXPECT_NEAR(hero.collider->GetVelocity().x, 0.0f, 1e-4f);  // no spurious hand-over
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(SimpleMovingPlatform, MovesInItsParentsFrameAndTurnsBack) {
    AbilityRig rig;
    SceneObject* world = rig.GetScene().CreateObject("World");
    world->SetRotation(Quat::AngleAxis(90.0f, Vec3::Up()));  // a turned world: local x runs along world -z
    // Created inactive so that velocity and travel time are set before the platform first runs.
    SceneObject* o = rig.GetScene().CreateObject("Platform", world, false);
    o->SetLocalPosition(Vec3(2.0f, 0.0f, 0.0f));
    auto* platform = o->AddComponent<SimpleMovingPlatform>();
    platform->m_Velocity = Vec3(1.0f, 0.0f, 0.0f);
    platform->m_TravelTime = 0.1f;
    o->SetActive(true);
    // Five steps of 0.02 are exactly the travel time, so the platform is at its far end, 0.1 along
    // its local x. Movement in world axes would leave world z at -2.
    rig.Step(5);
    EXPECT_NEAR(o->GetLocalPosition().x, 2.1f, 1e-5f);
    EXPECT_NEAR(o->GetPosition().z, -2.1f, 1e-5f);
    rig.Step(5);
    EXPECT_NEAR(o->GetLocalPosition().x, 2.0f, 1e-5f);  // back after twice the travel time
}

}  // namespace
}  // namespace velmar
