// The wall modules on the real controller: stick, slide (friction, gravity, escape, floor below), jump
// (directions and inherited speed), run (start conditions, once per contact, drag) and climb, and what
// each does when it loses its wall where it cannot turn upright.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "abilities/wall_climb_module.hpp"
#include "abilities/wall_jump_module.hpp"
#include "abilities/wall_rig.hpp"
#include "abilities/wall_run_module.hpp"
#include "abilities/wall_sliding_module.hpp"
#include "abilities/wall_stick_module.hpp"
#include "collision/collision_state.hpp"

namespace velmar {
namespace {

using test::TestCourse;
using test::WallRig;

constexpr float kDt = 0.02f;
// The wall's face: x = 1, the wall to the right of it. A capsule of radius 0.25 touches it at x = 0.75.
constexpr float kFaceX = 1.0f;
constexpr float kTouchX = kFaceX - 0.25f;

void TallWall(TestCourse& c) {
    c.Floor(0.0f);
    c.Wall(kFaceX, true, 0.0f, 40.0f);
}

// A hero in the air at the face of a tall wall, feet at y = 10, holding the named modules.
void HeroAtWall(WallRig& r, const std::vector<std::string>& modules, float feetY = 10.0f) {
    for (const std::string& m : modules) r.Add(m);
    r.Start({kTouchX, feetY, 0.0f});
}

TEST(WallStick, HoldsStillOnlyWhilePushingIntoTheWall) {
    struct Case {
        const char* name;
        Vec2 input;
        bool sticks;
    };
    // clang-format off
    const Case cases[] = {
        {"into the wall",        {1.0f, 0.0f},  true},
        {"into it and up",       {0.7f, 0.7f},  true},
        {"neutral",              {0.0f, 0.0f},  false},
        {"along the wall",       {0.0f, 1.0f},  false},
        {"away from the wall",   {-1.0f, 0.0f}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRig r(TallWall);
        HeroAtWall(r, {"WallStick"});
        r.Move(c.input);
        r.Step(2);
        const float y = r.P().y;
        r.Step(20);
        if (c.sticks) {
            EXPECT_EQ(r.Running(), "WallStick");
            EXPECT_EQ(r.Sprite(), "WallSlide");
            EXPECT_FLOAT_EQ(r.P().y, y);
            EXPECT_EQ(r.V(), Vec2::Zero());
            EXPECT_NEAR(r.P().x, kTouchX, 1e-3f) << "against the wall";
        } else {
            EXPECT_EQ(r.Running(), "Default");
            EXPECT_LT(r.P().y, y - 1.0f);
        }
    }
}

TEST(WallStick, ARisingCharacterKeepsItsRiseWhenAskedToAndClingsAtTheTop) {
    for (const bool disableUpwards : {false, true}) {
        SCOPED_TRACE(disableUpwards ? "not while rising" : "also while rising");
        WallRig r(TallWall);
        r.AddAs<WallStickModule>("WallStick")->m_DisableWhenGoingUpwards = disableUpwards;
        r.Start({kTouchX, 10.0f, 0.0f});
        r.Move({1.0f, 0.0f});
        r.collider->m_Velocity = {0.0f, 10.0f};
        r.Step();
        if (!disableUpwards) {
            EXPECT_EQ(r.Running(), "WallStick") << "stopped dead";
            EXPECT_EQ(r.V(), Vec2::Zero());
            continue;
        }
        EXPECT_EQ(r.Running(), "Default");
        EXPECT_GT(r.V().y, 0.0f);
        // Rising 10 against gravity 50: the top of the rise after 0.2 s, 1 unit up.
        const int steps = r.StepUntilRunning("WallStick", 30);
        EXPECT_NEAR(steps, 10, 1);
        EXPECT_EQ(r.V(), Vec2::Zero());
    }
}

// A face leaning back 20 degrees from vertical, and the modules turned along it. An obstacle put beside the
// upright head afterwards keeps each from turning upright; then the face is switched off.
TEST(WallModules, LosingTheWallWhereTheyCannotTurnUprightFallsAndHoldsNothing) {
    struct Case {
        const char* module;
        Vec2 input;
        Vec2 startVelocity;
    };
    // clang-format off
    const Case cases[] = {
        {"WallStick", {1.0f, 0.0f}, {0.0f, 0.0f}},
        {"WallSlide", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"WallClimb", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"WallRun",   {0.0f, 0.0f}, {0.0f, 4.0f}},
    };
    // clang-format on
    const float lean = 20.0f * kDegToRad;
    const Vec3 n(-std::cos(lean), std::sin(lean), 0.0f);  // the face's normal, towards the hero
    const Vec3 up(std::sin(lean), std::cos(lean), 0.0f);  // along the face, upwards
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        SceneObject* face = nullptr;
        // The hero's lower centre at (0, 5.25); the face passes one radius to its right.
        const Vec3 bottom(0.0f, 5.25f, 0.0f);
        WallRig r([&](TestCourse& course) {
            const Vec3 point = bottom - n * 0.25f;
            face = &course.Box(point + up * 2.0f - n * 0.5f, {1.0f, 8.0f, 4.0f}, -20.0f, "Face");
        });
        r.Add(c.module);
        r.Start({0.0f, 5.0f, 0.0f});
        r.Move(c.input);
        r.collider->m_Velocity = c.startVelocity;
        ASSERT_GT(r.StepUntilRunning(c.module, 5), 0);
        r.Step();
        ASSERT_NEAR(r.Up().x, up.x, 0.02f) << "turned along the face";
        const Vec3 b = r.collider->GetDownCenter(false);
        r.course.Box({b.x - 0.1f - 0.5f, b.y + 1.5f, 0.0f}, {1.0f, 1.5f, 4.0f}, 0.0f, "Obstacle");
        ASSERT_FALSE(r.Module<AbilityModule>(c.module)->CanEnd());
        // From rest, so the fall is easy to check.
        r.collider->m_Velocity = Vec2::Zero();
        face->SetActive(false);
        const float vy = r.V().y;
        constexpr int kSteps = 5;
        for (int i = 1; i <= kSteps; ++i) {
            r.Step();
            EXPECT_EQ(r.Running(), c.module) << "still unable to turn upright";
            EXPECT_EQ(r.solver->GetColPointCount(), 0) << "no wall point without a wall";
        }
        EXPECT_NEAR(r.V().y, vy - 50.0f * kDt * kSteps, 1e-3f) << "falling under the controller's gravity";
        // Once it has fallen clear of the obstacle it turns upright and lets go.
        EXPECT_GT(r.StepUntilRunning("Default", 120), 0);
        EXPECT_NEAR(r.Up().y, 1.0f, 1e-4f);
    }
}

TEST(WallModules, AFaceSeenStraightOnIsNoWall) {
    const WallFrame frame = ComputeWallFrame(Vec2(0.0f, 0.0f));
    EXPECT_FALSE(frame.IsValid());
    EXPECT_FALSE(ComputeWallFrame(Vec2(4e-6f, -4e-6f)).IsValid());
    const WallFrame overhang = ComputeWallFrame(Vec2(-0.9f, -0.3f));
    EXPECT_TRUE(overhang.IsValid());
    EXPECT_EQ(overhang.m_RotateMethod, RotateMethod::FromTop);
    EXPECT_EQ(ComputeWallFrame(Vec2(-1.0f, 0.0f)).m_RotateMethod, RotateMethod::FromBottom);
    EXPECT_NEAR(ComputeWallFrame(Vec2(-1.0f, 0.0f)).m_UpDirection.y, 1.0f, 1e-6f);

    // A side contact whose normal has no in-plane part: no wall module applies, and nothing turns.
    WallRig r(TallWall);
    HeroAtWall(r, {"WallStick", "WallSlide", "WallJump", "WallRun", "WallClimb"});
    r.Move({1.0f, 0.0f});
    r.Step();
    CSideCastInfo& side = r.collider->GetSideCastInfo();
    ASSERT_TRUE(side.m_HasHitSide);
    side.m_MostValidHit.normal = Vec3(0.0f, 0.0f, 1.0f);
    for (const char* name : {"WallStick", "WallSlide", "WallJump", "WallRun", "WallClimb"}) {
        SCOPED_TRACE(name);
        AbilityModule* m = r.Module<AbilityModule>(name);
        if (m->GetIsActive()) continue;
        EXPECT_FALSE(m->IsApplicable());
    }
}

TEST(WallSlide, FrictionAndGravityAlongTheWall) {
    struct Case {
        const char* name;
        Vec2 wallNormal;
        Vec2 velocity;
        Vec2 directedInput;
        bool frictionUpwards;
        bool sameGravity;
        Vec2 expected;
        bool snaps;
    };
    const float lean = 20.0f * kDegToRad;
    const Vec2 n70(-std::cos(lean), std::sin(lean));
    const Vec2 up70(std::sin(lean), std::cos(lean));
    // Gravity 20 and friction 40 per second: per step 0.4 and at most 0.8.
    // clang-format off
    const Case cases[] = {
        {"falling fast: friction brakes by its limit", {-1, 0}, {0, -10},  {0, 0}, true,  false, {0, -9.6f}, true},
        {"falling slowly: stops, never reversed",      {-1, 0}, {0, -0.2f}, {0, 0}, true,  false, {0, 0},     true},
        {"at rest: gravity does not beat friction",    {-1, 0}, {0, 0},    {0, 0}, true,  false, {0, 0},     true},
        {"rising, braked upwards too",                 {-1, 0}, {0, 10},   {0, 0}, true,  false, {0, 8.8f},  true},
        {"rising, not braked upwards",                 {-1, 0}, {0, 10},   {0, 0}, false, false, {0, 9.6f},  true},
        {"leaning wall: gravity scaled by steepness",  n70, -up70 * 10.0f, {0, 0}, true, false,
                                                        -up70 * (10.0f + 0.4f * up70.y - 0.8f), true},
        {"leaning wall: the same gravity on all",      n70, -up70 * 10.0f, {0, 0}, true, true,
                                                        -up70 * (10.0f + 0.4f - 0.8f), true},
        {"input away pushes off and does not snap",    {-1, 0}, {0, 0},    {-1, 0}, true, false, {-1.2f, 0}, false},
        {"input into the wall does not push",          {-1, 0}, {0, 0},    {1, 0},  true, false, {0, 0},     true},
        {"no push off a wall facing upwards",          {-0.98f, 0.2f}, {0, 0}, {-1, 0}, true, false, {0, 0},  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallSlidingModule slide;
        slide.m_SlideGravity = 20.0f;
        slide.m_SlideFriction = 40.0f;
        slide.m_ApplyFrictionIfGoingUpwards = c.frictionUpwards;
        slide.m_UseSameGravityForAllSlopes = c.sameGravity;
        slide.m_EscapeVelocity = 60.0f;
        bool snap = false;
        const Vec2 v = slide.ComputeSlideVelocity(ComputeWallFrame(c.wallNormal), c.velocity, c.directedInput,
                                                  0.0f, kDt, snap);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_EQ(snap, c.snaps);
    }
}

TEST(WallSlide, CatchesAFallBrakesToAHoldAndLetsGoWhenPushedAway) {
    WallRig r(TallWall);
    HeroAtWall(r, {"WallSlide"}, 30.0f);
    r.collider->m_Velocity = {0.0f, -20.0f};
    ASSERT_EQ(r.StepUntilRunning("WallSlide", 3), 1);
    const float y0 = r.Feet().y;
    // From 20 down, 20 per second net braking: 1 s and 10 units.
    const int steps = r.StepUntil([&] { return r.V().y == 0.0f; }, 80);
    EXPECT_NEAR(steps, 50, 2);
    EXPECT_NEAR(y0 - r.Feet().y, 10.0f, 0.7f) << "about v^2 / (2 x 20)";
    r.Step(30);
    EXPECT_EQ(r.Running(), "WallSlide");
    EXPECT_EQ(r.V(), Vec2::Zero()) << "holds";
    EXPECT_NEAR(r.P().x, kTouchX, 1e-3f);
    r.Move({-1.0f, 0.0f});
    EXPECT_GT(r.StepUntilRunning("Default", 10), 0) << "pushed off the wall";
    EXPECT_LT(r.P().x, kTouchX - 0.04f);
}

TEST(WallSlide, StartsWithTheWholeBodyKeepsOnWithPartAndLeavesForFloorBelow) {
    // A wall whose lower end is at y = 4: sliding down past it the contact shrinks to two rays, then none.
    {
        WallRig r([](TestCourse& c) {
            c.Floor(0.0f);
            c.Wall(kFaceX, true, 4.0f, 40.0f);
        });
        HeroAtWall(r, {"WallSlide"}, 5.0f);
        r.collider->m_Velocity = {0.0f, -12.0f};
        ASSERT_EQ(r.StepUntilRunning("WallSlide", 2), 1);
        bool slidPartial = false;
        for (int i = 0; i < 40 && r.Running() == "WallSlide"; ++i) {
            r.Step();
            slidPartial = slidPartial || (r.Running() == "WallSlide" && r.collider->IsPartiallyTouchingWall() &&
                                          !r.collider->IsCompletelyTouchingWall());
        }
        EXPECT_TRUE(slidPartial) << "kept sliding with two rays";
        EXPECT_EQ(r.Running(), "Default") << "let go past the end";
    }
    // A wall that covers only the lower body: no slide starts.
    {
        WallRig r([](TestCourse& c) {
            c.Floor(0.0f);
            c.Wall(kFaceX, true, 0.0f, 11.0f);
        });
        HeroAtWall(r, {"WallSlide"}, 10.0f);
        r.Step(3);
        EXPECT_EQ(r.Running(), "Default");
    }
    // Sliding down towards a floor within the escape reach: let go to land; sliding up: keep on.
    for (const float vy : {-6.0f, 6.0f}) {
        SCOPED_TRACE(vy);
        WallRig r(TallWall);
        r.AddAs<WallSlidingModule>("WallSlide")->m_EscapeCornerRaycastDistance = 1.0f;
        r.Start({kTouchX, 0.9f, 0.0f});
        r.collider->m_Velocity = {0.0f, vy};
        r.Step();
        EXPECT_EQ(r.Running(), vy < 0.0f ? "Default" : "WallSlide");
    }
}

TEST(WallJump, DirectionsAndInheritedSpeed) {
    struct Case {
        const char* name;
        float factor;
        bool wallUp;
        bool resetIfFalling;
        float verticalShare;
        float horizontalShare;
        Vec2 normal;
        Vec2 velocity;
        Vec2 expected;
    };
    const float lean = 20.0f * kDegToRad;
    const Vec2 n(std::cos(lean), std::sin(lean));   // a face leaning back, on the hero's left
    const Vec2 along(-std::sin(lean), std::cos(lean));
    const float k = 0.3f;
    const Vec2 mixed = Vec2(k, 1.0f - k).Normalized() * 38.0f;
    // clang-format off
    const Case cases[] = {
        {"factor 0: straight up",             0.0f, false, true,  0,    0,   {1, 0}, {0, 0},   {0, 38}},
        {"factor 1: straight out",            1.0f, false, true,  0,    0,   {1, 0}, {0, 0},   {38, 0}},
        {"factor 0.3: 15 out and 34.9 up",    0.3f, false, true,  0,    0,   {1, 0}, {0, 0},   mixed},
        {"factor above 1 acts as 1",          2.0f, false, true,  0,    0,   {1, 0}, {0, 0},   {38, 0}},
        {"factor below 0 acts as 0",         -1.0f, false, true,  0,    0,   {1, 0}, {0, 0},   {0, 38}},
        {"along the wall's up direction",     0.0f, true,  true,  0,    0,   n,      {0, 0},   along * 38.0f},
        {"half the rise kept",                0.0f, false, true,  0.5f, 0,   {1, 0}, {0, 10},  {0, 43}},
        {"a fall is dropped",                 0.0f, false, true,  0.5f, 0,   {1, 0}, {0, -10}, {0, 38}},
        {"a fall is kept without the reset",  0.0f, false, false, 0.5f, 0,   {1, 0}, {0, -10}, {0, 33}},
        {"speed into the wall is redirected", 0.0f, false, true,  1.0f, 0,   {1, 0}, {-6, -8}, {0, 38}},
        {"the sideways share on a leaning face", 0.0f, false, true, 0, 1.0f, n,      along * 10.0f,
                                                                     Vec2(along.x * 10.0f, 38.0f)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallJumpModule jump;
        jump.m_JumpVelocity = 38.0f;
        jump.m_JumpAlignedToWallFactor = c.factor;
        jump.m_UseWallUpDirection = c.wallUp;
        jump.m_ResetVerticalSpeedIfFalling = c.resetIfFalling;
        jump.m_VerticalVelocityInheritanceFactor = c.verticalShare;
        jump.m_HorizontalVelocityInheritanceFactor = c.horizontalShare;
        const Vec2 v = jump.ComputeJumpVelocity(c.normal, c.velocity);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
    }
    EXPECT_NEAR(mixed.x, 15.0f, 0.05f);
    EXPECT_NEAR(mixed.y, 34.9f, 0.05f);
}

TEST(WallJump, JumpsOffAWallOnAPressButNotRightAfterAnotherJump) {
    WallRig r(TallWall);
    HeroAtWall(r, {"WallSlide", "WallJump"});
    // Until the clock passes the jump window, every character counts as having just jumped.
    r.Step(10);
    ASSERT_EQ(r.Running(), "WallSlide");
    r.Button("Jump", true);
    r.Step();
    // The jump spends the cached press in its step, so the selection after the move already drops it.
    EXPECT_EQ(r.Running(), "Default");
    EXPECT_EQ(r.Sprite(), "JumpSide");
    EXPECT_NEAR(r.V().x, -15.0f, 0.05f) << "out from the wall";
    EXPECT_NEAR(r.V().y, 34.9f, 0.05f);
    EXPECT_LT(r.P().x, kTouchX - 0.25f);

    // A ground jump beside the wall, pressed again while still within the jump's window: no wall jump.
    WallRig g(TallWall);
    g.Add("WallJump");
    g.Start({kTouchX, 0.0f, 0.0f});
    g.Step(10);
    g.Jump();
    ASSERT_GT(g.V().y, 30.0f);
    g.Jump();
    g.Step();
    EXPECT_EQ(g.Running(), "Default");
    EXPECT_LT(g.V().y, 32.0f) << "no second impulse";
}

TEST(WallRun, StartConditionsOncePerContactAndDrag) {
    struct Case {
        const char* name;
        Vec2 velocity;
        Vec2 input;
        bool crouch;
        bool runs;
    };
    // clang-format off
    const Case cases[] = {
        {"moving up the wall",    {0, 10},  {0, 0},  false, true},
        {"falling",               {0, -5},  {0, 0},  false, false},
        {"crouch held",           {0, 10},  {0, 0},  true,  false},
        {"move pointing down",    {0, 10},  {0, -1}, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRig r(TallWall);
        HeroAtWall(r, {"WallRun"});
        r.Move(c.input);
        r.Button("Crouch", c.crouch);
        r.collider->m_Velocity = c.velocity;
        r.Step();
        EXPECT_EQ(r.Running(), c.runs ? "WallRun" : "Default");
        if (c.runs) {
            EXPECT_NEAR(r.V().y, 10.0f + 12.0f - 30.0f * kDt, 1e-4f) << "kicked, then its own gravity";
        }
    }

    // Once per contact: the run ends at the top of its rise, and rising again on the same wall gives none
    // until the character jumps (or loses the wall).
    WallRig r(TallWall);
    HeroAtWall(r, {"WallRun"}, 30.0f);
    r.Step(8);
    r.collider->m_Velocity = {0.0f, 3.0f};
    r.Step();
    ASSERT_EQ(r.Running(), "WallRun");
    ASSERT_GT(r.StepUntilRunning("Default", 100), 0);
    r.controller->LaunchCharacter({0.0f, 10.0f}, true);
    r.Step();
    EXPECT_EQ(r.Running(), "Default") << "the contact's run is used up";
    r.controller->Jump({0.0f, 10.0f}, true, false, false);
    r.Step();
    EXPECT_EQ(r.Running(), "WallRun") << "a jump allows the next";

    // A contact that did not qualify at first (falling) does not use up its run: launched upwards along the
    // same wall, the character runs.
    WallRig f(TallWall);
    HeroAtWall(f, {"WallRun"}, 30.0f);
    f.Step(8);
    ASSERT_EQ(f.Running(), "Default");
    EXPECT_FALSE(f.Module<WallRunModule>("WallRun")->IsAlreadyTouchingWall());
    f.controller->LaunchCharacter({0.0f, 8.0f}, true);
    f.Step();
    EXPECT_EQ(f.Running(), "WallRun");

    // Drag: the controller's quadratic drag, only when asked for.
    WallRunModule run;
    run.m_WallRunGravity = 30.0f;
    const WallFrame wall = ComputeWallFrame(Vec2(-1.0f, 0.0f));
    EXPECT_NEAR(run.ComputeRunVelocity(wall, {0, 20}, 0.01f, kDt).y, 20.0f - 30.0f * kDt, 1e-5f);
    run.m_ApplyDrag = true;
    EXPECT_NEAR(run.ComputeRunVelocity(wall, {0, 20}, 0.01f, kDt).y, 20.0f - (30.0f + 2.0f) * kDt, 1e-5f);
}

TEST(WallClimb, MovesOnlyWithInputClassifiedUpOrDown) {
    struct Case {
        const char* name;
        Vec2 input;
        float vy;
        const char* sprite;
    };
    // clang-format off
    const Case cases[] = {
        {"up",                     {0, 1},       5.0f,  "WallRun"},
        {"down",                   {0, -1},     -5.0f,  "WallRun"},
        {"mostly up",              {0.3f, 0.9f}, 5.0f * 0.9f / std::sqrt(0.9f), "WallRun"},
        {"diagonal, classified right", {0.8f, 0.6f}, 0.0f, "WallRun"},
        {"neutral",                {0, 0},       0.0f,  "LedgeHang"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallRig r(TallWall);
        HeroAtWall(r, {"WallClimb"});
        r.Move(c.input);
        r.Step(3);
        EXPECT_EQ(r.Running(), "WallClimb");
        EXPECT_NEAR(r.V().x, 0.0f, 1e-5f);
        EXPECT_NEAR(r.V().y, c.vy, 1e-4f);
        EXPECT_EQ(r.Sprite(), c.sprite);
        EXPECT_NEAR(r.P().x, kTouchX, 1e-3f) << "kept against the wall";
    }
}

}  // namespace
}  // namespace velmar
