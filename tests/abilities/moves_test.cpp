/*
 * Drives the sprint, dash, double jump and jetpack modules step by step and checks the hero's
 * velocity, the running module and the remaining dashes, jumps or fuel against numbers worked out
 * from rates and the step length. A test sets buttons, stick and aim first and then calls Step,
 * because input takes effect in the step that follows it. Modules are selected before the move and
 * again after it, and contacts give resources back in the next step's inactive update, so several
 * tests count single steps to tell a chosen move from one that has acted. Table-driven tests build
 * a new rig for each case, so neither position nor spent charges carry over. The last two tests
 * cover set-ups where an input is missing or has the wrong type, and a character without the
 * grounded controller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "abilities/ability_test_rig.hpp"
#include "abilities/crouching_module.hpp"
#include "abilities/dash_module.hpp"
#include "abilities/double_jump_module.hpp"
#include "abilities/jetpack_module.hpp"
#include "abilities/move_rig.hpp"
#include "abilities/sliding_module.hpp"
#include "abilities/sprint_module.hpp"
#include "platform/log.hpp"
#include "support/fake_input_device.hpp"

namespace velmar {
namespace {

using test::MoveRig;
using test::TestCourse;

// Length of one step in seconds. Expected changes per step are a rate times this, so gravity of 50
// takes 1.0 off the vertical speed in each step.
constexpr float kDt = 0.02f;

void Flat(TestCourse& c) { c.Floor(0.0f, -200.0f, 400.0f); }

// ---- sprint ---------------------------------------------------------------------------------------

TEST(SprintModule, AcceleratesToItsLimitKeepsItAndBrakes) {
    struct Case {
        const char* name;
        bool sprint;
        // Input acceleration less friction: (110 - 8) * 0.02 = 2.04 per step sprinting, (90 - 8) *
        // 0.02 = 1.64 walking.
        float gain;   // per step while below the limit
        float limit;  // input adds nothing above it
    };
    const std::vector<Case> cases = {
        {"sprinting", true, (110.0f - 8.0f) * kDt, 26.0f},
        {"walking (button up)", false, (90.0f - 8.0f) * kDt, 18.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Sprint"});
        // Input stays neutral here, so the hero is at rest when it begins and previous can start
        // from 0.
        r.Step(3);
        r.Button("Sprint", c.sprint);
        r.Move({1.0f, 0.0f});
        float previous = 0.0f;
        bool passed = false;
        for (int i = 0; i < 60; ++i) {
            r.Step();
            const float speed = r.V().x;
            // The flag is updated only after this check, so the step that crosses the limit must
            // still bring the full gain. Sprinting gets there in step 13: 12 * 2.04 = 24.48 is
            // below 26, and 13 * 2.04 = 26.52 is above.
            if (!passed) {
                EXPECT_NEAR(speed - previous, c.gain, 1e-3f) << "step " << i;
            } else {
                // A step that begins just under the limit may overshoot it by one gain, so
                // sprinting is bounded by 26 + 2.04 = 28.04.
                EXPECT_LT(speed, c.limit + c.gain + 1e-3f) << "step " << i;
            }
            passed = passed || speed > c.limit;
            previous = speed;
        }
        EXPECT_TRUE(passed);
        // Above the limit only friction acts, 0.16 per step, and input acts again once the speed
        // is below it. The speed can therefore end at most one friction step under the limit, at
        // 25.84 when sprinting.
        EXPECT_GT(r.V().x, c.limit - 8.0f * kDt - 1e-3f);
        EXPECT_EQ(r.Running(), c.sprint ? "Sprint" : "Default");
        EXPECT_EQ(r.controller->GetCurrentSpriteState(), c.sprint ? "Sprint" : "Run");
        // Letting go of the stick: braking and friction, never past standstill.
        r.Move({0.0f, 0.0f});
        r.Step();
        // Here previous still holds the last speed of the loop. The first step without input takes
        // off braking plus friction: 108 * 0.02 = 2.16.
        EXPECT_NEAR(previous - r.V().x, (100.0f + 8.0f) * kDt, 1e-3f);
        if (c.sprint) {
            EXPECT_EQ(r.controller->GetCurrentSpriteState(), "BrakeRun");
        }
        r.Step(30);
        // At 2.16 per step even 28.04 is gone within 13 steps, so the remaining steps would expose
        // a brake that overshoots into the other direction. The comparison is exact because
        // braking has to stop at zero.
        EXPECT_EQ(r.V().x, 0.0f);
    }
}

// The brake sprite depends on input and motion pointing in opposite directions, so it must give
// way to the sprint sprite once the hero really moves left.
TEST(SprintModule, ShowsBrakeRunWhenPushingAgainstTheMotion) {
    MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Sprint"});
    r.Step(3);
    r.Button("Sprint", true);
    r.Move({1.0f, 0.0f});
    r.Step(20);
    r.Move({-1.0f, 0.0f});
    r.Step();
    EXPECT_EQ(r.controller->GetCurrentSpriteState(), "BrakeRun");
    // Long enough to use up the rightward speed and build up speed to the left, so that input and
    // motion agree again.
    r.Step(40);
    EXPECT_LT(r.V().x, -5.0f);
    EXPECT_EQ(r.controller->GetCurrentSpriteState(), "Sprint");
}

TEST(SprintModule, AJumpKeepsTheSprintSpeedAndTheAirAddsNothingAboveIt) {
    MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Sprint"});
    r.Step(3);
    r.Button("Sprint", true);
    r.Move({1.0f, 0.0f});
    r.Step(40);
    const float speed = r.V().x;
    // The speed has to be well above 18, the walking limit, or the later check that the air adds
    // nothing would prove nothing.
    ASSERT_GT(speed, 25.0f);
    r.Button("Jump", true);
    r.Step();
    // Exactly the jump speed: gravity takes nothing off in the step that jumps.
    EXPECT_FLOAT_EQ(r.V().y, 32.0f);
    EXPECT_FLOAT_EQ(r.V().x, speed);
    r.Step(20);
    EXPECT_FALSE(r.Grounded());
    // Sprint does not stay selected in the air although its button is still held. The kept speed
    // comes from the lack of drag, not from the module.
    EXPECT_EQ(r.Running(), "Default");
    EXPECT_FLOAT_EQ(r.V().x, speed) << "no drag, no air input above 18";
}

// ---- dash -----------------------------------------------------------------------------------------

// A hero high in the air over a far floor.
MoveRig AirHero(const std::vector<std::string>& modules,
                const std::function<void(AbilityModule&)>& configure = {}) {
    // Falling from 40 at 50 per second squared takes about 1.26 s, or 63 steps. Tests that need
    // the hero airborne must fit into that, unless a dash or the jetpack slows the fall.
    return MoveRig(Flat, {0.0f, 40.0f, 0.0f}, modules, {}, configure);
}

// Runs exactly one step with the button down. If the dash acts in that step, GetLastDashTime
// equals r.Now() on return. The release is set after the step, so the next step is the first to
// see it.
void PressDash(MoveRig& r) {
    r.Button("Dash", true);
    r.Step();
    r.Button("Dash", false);
}

TEST(DashModule, DashesAtItsStrengthInEachOfEightAimedDirections) {
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 45.0f * kDegToRad;
        // A full stick push; diagonals come from a square key pad, (1, 1) before clamping.
        const Vec2 stick =
            (k % 2 == 0) ? Vec2{std::cos(a), std::sin(a)} : Vec2{std::cos(a), std::sin(a)} * 1.414f;
        SCOPED_TRACE(k * 45);
        MoveRig r = AirHero({"Dash"});
        // Two steps of falling leave a downward speed of about 2. The exact values expected below
        // hold only if the dash discards it.
        r.Step(2);
        r.Aim(stick);
        PressDash(r);
        EXPECT_NEAR(r.Module<DashModule>("Dash")->GetLastDashTime(), r.Now(), 1e-9);
        // The length of the aim must not matter. At 45 degrees the stick is about (1, 1), yet the
        // dash gives (21.2, 21.2), which is 30 along the diagonal.
        EXPECT_NEAR(r.V().x, 30.0f * std::cos(a), 1e-3f);
        EXPECT_NEAR(r.V().y, 30.0f * std::sin(a), 1e-3f);
        // The dash lasts one step (the after-move selection ends it); its velocity carries on under the
        // default movement.
        EXPECT_EQ(r.Running(), "Default");
        r.Step();
        EXPECT_NEAR(r.V().x, 30.0f * std::cos(a), 1e-3f);
        // One step of gravity after the dash: straight up gives 30 - 1 = 29, and sideways gives
        // -1.
        EXPECT_NEAR(r.V().y, 30.0f * std::sin(a) - 50.0f * kDt, 1e-3f);
    }
}

TEST(DashModule, AddsToTheVelocityUnlessItOverridesAndNeedsTheAimPastItsThreshold) {
    {
        MoveRig r = AirHero(
            {"Dash"}, [](AbilityModule& m) { static_cast<DashModule&>(m).m_OverridePreviousSpeed = false; });
        // Builds up a fall speed that is clearly not zero, so adding to it and replacing it give
        // different results.
        r.Step(10);
        const Vec2 before = r.V();
        r.Aim({1.0f, 0.0f});
        PressDash(r);
        EXPECT_NEAR(r.V().x, before.x + 30.0f, 1e-3f);
        EXPECT_NEAR(r.V().y, before.y, 1e-3f) << "no gravity in the dash step";
    }
    {
        // A stick pushed part of the way (overrides are always full pushes).
        MoveRig r = AirHero({"Dash"});
        test::FakeInputDevice stick;
        r.input->SetDevice(&stick);
        auto push = [&](float x) {
            stick.axes["AimHorizontal"] = x;
            ++stick.id;
        };
        // The two pushes, 0.45 here and 0.55 below, bracket the aim threshold, so the test pins it
        // to that interval.
        push(0.45f);
        PressDash(r);
        EXPECT_EQ(r.V().x, 0.0f) << "below the aim threshold";
        EXPECT_FALSE(r.Module<DashModule>("Dash")->CanStartDash());
        push(0.55f);
        // The Dash button is up in this step, so the query below sees the stronger aim without a
        // dash being spent on it.
        r.Step();
        EXPECT_TRUE(r.Module<DashModule>("Dash")->CanStartDash());
        PressDash(r);
        EXPECT_NEAR(r.V().x, 30.0f, 1e-3f) << "full strength along the aim, whatever the push";
    }
}

TEST(DashModule, CooldownAndResetsByGroundWallAndEdge) {
    struct Case {
        const char* name;
        bool wallResets;
        bool touchWall;    // fall along a wall after the first dash instead of landing
        bool expectReset;  // a second dash is possible after the contact
    };
    const std::vector<Case> cases = {
        {"no contact", true, false, false},
        {"wall, resets", true, true, true},
        {"wall, does not reset", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r(
            [&](TestCourse& t) {
                t.Floor(0.0f, -200.0f, 400.0f);
                t.Wall(3.0f, true, 0.0f, 80.0f);
            },
            {0.0f, 40.0f, 0.0f}, {"Dash"}, {},
            [&](AbilityModule& m) {
                auto& d = static_cast<DashModule&>(m);
                // Both settings take the same value, so the outcome does not depend on whether the
                // contact counts as a wall or as an edge.
                d.m_ResetDashsAfterTouchingWall = c.wallResets;
                d.m_ResetDashsAfterTouchingEdge = c.wallResets;
            });
        DashModule* dash = r.Module<DashModule>("Dash");
        r.Step(2);
        // Towards the wall at x = 3 when the case wants contact, away from it otherwise, so the
        // case without contact cannot touch it by accident.
        r.Aim({c.touchWall ? 1.0f : -1.0f, 0.0f});
        PressDash(r);
        ASSERT_TRUE(dash->HasDashedAndNotTouchedGroundYet());
        r.Aim({0.0f, 0.0f});
        if (c.touchWall) {
            // Keeps pushing right after the dash, so the hero reaches the wall and stays at it.
            r.Move({1.0f, 0.0f});
            ASSERT_GT(r.StepUntil([&] { return r.collider->IsPartiallyTouchingWall(); }, 40), 0);
        }
        // 40 steps are 0.8 s, longer than the 0.6 s cooldown. From here a refusal can only come
        // from the dash not having been given back.
        r.Step(40);  // the cooldown has passed, still in the air
        // Landing would give the dash back in each case and hide what the wall does.
        ASSERT_FALSE(r.Grounded());
        EXPECT_EQ(dash->HasDashedAndNotTouchedGroundYet(), !c.expectReset);
        r.Aim({0.0f, 1.0f});
        PressDash(r);
        // An upward dash replaces the fall, so the speed is exactly 30 if it acted. A refused
        // press leaves the hero falling.
        EXPECT_EQ(r.V().y == 30.0f, c.expectReset);
    }
}

TEST(DashModule, OnTheGroundIsAvailableAgainOnceTheCooldownHasPassed) {
    MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Dash"});
    r.Step(3);
    r.Aim({1.0f, 0.0f});
    DashModule* dash = r.Module<DashModule>("Dash");
    PressDash(r);
    const double first = dash->GetLastDashTime();
    ASSERT_NEAR(first, r.Now(), 1e-9);
    int presses = 0;
    double second = -1.0;
    // One press per step, up to 60 steps or 1.2 s, which is twice the cooldown. If no second dash
    // comes, second stays at -1 and the check below fails instead of the loop running on.
    while (second < 0.0 && presses < 60) {
        PressDash(r);
        ++presses;
        if (dash->GetLastDashTime() > first) second = dash->GetLastDashTime();
    }
    // With steps of 0.02 s this is the 30th press after the first dash: the cooldown includes its
    // end, and a press exactly 0.6 s later is accepted.
    EXPECT_NEAR(second - first, 0.6, 1e-6) << "refused until the cooldown has passed";
}

// An air dash, then a press on the first step after landing: the ground's reset comes in that step's
// inactive update, so the dash is chosen only by the after-move selection. It must still happen in the
// next step, and only then spend the dash.
TEST(DashModule, APressRightAfterLandingFromAnAirDashStillDashes) {
    MoveRig r = AirHero({"Dash"});
    DashModule* dash = r.Module<DashModule>("Dash");
    r.Aim({0.0f, 1.0f});
    PressDash(r);
    ASSERT_NEAR(dash->GetLastDashTime(), r.Now(), 1e-9);
    r.Aim({1.0f, 0.0f});
    ASSERT_GT(r.StepUntil([&] { return r.Grounded(); }, 300), 0);
    ASSERT_TRUE(dash->HasDashedAndNotTouchedGroundYet()) << "the ground resets it in the next step";
    // Rules out the cooldown, so that the missing ground reset is the one thing that could still
    // hold the dash back.
    ASSERT_GT(r.Now() - dash->GetLastDashTime(), 0.6);
    PressDash(r);
    EXPECT_FALSE(dash->HasDashedAndNotTouchedGroundYet()) << "nothing spent by the start alone";
    EXPECT_EQ(r.Running(), "Dash") << "chosen by the after-move selection";
    // The dash has been selected but has not run an update yet, so no speed is given.
    EXPECT_EQ(r.V().x, 0.0f);
    // The button is already up again here. A dash that has been chosen acts without the press
    // being held.
    r.Step();
    EXPECT_NEAR(dash->GetLastDashTime(), r.Now(), 1e-9) << "dashed in its own step";
    EXPECT_NEAR(r.V().x, 30.0f, 1e-3f);
    EXPECT_TRUE(dash->HasDashedAndNotTouchedGroundYet());
}

// ---- double jump ----------------------------------------------------------------------------------

void Tap(MoveRig& r, const std::string& button) {
    r.Button(button, true);
    r.Step();
    r.Button(button, false);
}

// A full jump from the ground, held for a_Hold steps.
void FullJump(MoveRig& r, int a_Hold = 30) {
    // The button stays down for all a_Hold steps. Rising at 32 against 1 per step, the top comes
    // after about 32 steps: the default of 30 releases just below it, while 40 ends in a fall of
    // about 7.
    r.Button("Jump", true);
    r.Step(a_Hold);
    r.Button("Jump", false);
}

TEST(DoubleJumpModule, JumpsInTheAirAsOftenAsAllowedAndRefillsOnTheGround) {
    struct Case {
        const char* name;
        int allowed;
        // Expected speed right after the double jump: 26 is the module's own, 32 the controller's
        // jump speed when useNormal is set.
        float velocity;
        bool useNormal;
    };
    const std::vector<Case> cases = {
        {"one, own speed", 1, 26.0f, false},
        {"two, own speed", 2, 26.0f, false},
        {"one, controller speed", 1, 32.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"DoubleJump"}, {}, [&](AbilityModule& m) {
            auto& d = static_cast<DoubleJumpModule&>(m);
            d.m_AmountOfDoubleJumpsAllowed = c.allowed;
            d.m_UseNormalJumpVelocity = c.useNormal;
        });
        auto* dj = r.Module<DoubleJumpModule>("DoubleJump");
        FullJump(r, 40);  // falling now
        ASSERT_LT(r.V().y, -5.0f);
        for (int n = 0; n < c.allowed; ++n) {
            Tap(r, "Jump");
            // Each tap spends one. With two allowed, the count reads 1 after the first and 0 after
            // the second.
            EXPECT_EQ(dj->GetDoubleJumpsLeft(), c.allowed - n - 1);
            EXPECT_FLOAT_EQ(r.V().y, c.velocity) << "a fall is dropped: exactly the jump speed";
            EXPECT_NEAR(r.controller->GetLastJumpTime(), r.Now(), 1e-9);
            // 8 steps are 0.16 s, past the 0.12 s just-jumped window, so the next tap acts in its
            // own step instead of waiting in the cache.
            r.Step(8);
        }
        ASSERT_FALSE(r.Grounded());
        const double last = r.controller->GetLastJumpTime();
        Tap(r, "Jump");
        // A refused press can stay cached for a while. The extra steps make sure that it is not
        // used late either.
        r.Step(5);
        EXPECT_EQ(r.controller->GetLastJumpTime(), last) << "none left";
        ASSERT_GT(r.StepUntil([&] { return r.Grounded(); }, 300), 0);
        // The ground refills in the inactive update of the step after landing, so the count is not
        // yet full at the moment of touchdown.
        r.Step();
        EXPECT_EQ(dj->GetDoubleJumpsLeft(), c.allowed);
    }
}

TEST(DoubleJumpModule, AddsToARiseAndWaitsOutTheJustJumpedWindow) {
    MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"DoubleJump"});
    auto* dj = r.Module<DoubleJumpModule>("DoubleJump");
    r.Button("Jump", true);
    r.Step();
    const double jumpTime = r.Now();
    r.Step();  // held: the first jump keeps rising
    // Pressed again 0.04 s after the jump, inside the just-jumped window (0.12 s): the press is kept and
    // used at the first later step within the jump cache.
    r.Button("Jump", false);
    // A step with the button up is needed between the two presses, since holding Jump on does not
    // count as a new press.
    r.Step();
    r.Button("Jump", true);
    const int steps = r.StepUntil([&] { return dj->GetDoubleJumpsLeft() == 0; }, 10);
    ASSERT_GT(steps, 0);
    EXPECT_GT(r.Now() - jumpTime, 0.1 + 0.02);
    // The first jump was still rising (the cut waits for 30 and the button is down again): 26 more.
    EXPECT_GT(r.V().y, 26.0f + 20.0f);
}

// Out of double jumps, the hero touches a wall while a jump press is cached: the refill comes in that
// step's inactive update, so the after-move selection chooses the double jump. It must jump in the next
// step and only then count down.
TEST(DoubleJumpModule, ARefillByAWallTouchJumpsInsteadOfBeingCountedDown) {
    MoveRig r(
        [](TestCourse& t) {
            t.Floor(0.0f, -200.0f, 400.0f);
            t.Wall(4.0f, true, 0.0f, 80.0f);
        },
        {0.0f, 0.0f, 0.0f}, {"DoubleJump"});
    auto* dj = r.Module<DoubleJumpModule>("DoubleJump");
    FullJump(r, 25);
    // Spends the one double jump on purpose, so that the wall's refill is visible as a change from
    // 0 to 1.
    Tap(r, "Jump");
    ASSERT_EQ(dj->GetDoubleJumpsLeft(), 0);
    r.Step(5);
    // Sideways input starts only now. Reaching the wall earlier could refill the double jump
    // before the test has confirmed that it was spent.
    r.Move({1.0f, 0.0f});
    // The wall contact is seen after a move; the next step's inactive update refills.
    ASSERT_GT(r.StepUntil([&] { return r.collider->IsPartiallyTouchingWall(); }, 100), 0);
    // The ground refills as well, so the hero must still be in the air for the wall to be the
    // cause.
    ASSERT_FALSE(r.Grounded());
    const double last = r.controller->GetLastJumpTime();
    Tap(r, "Jump");
    EXPECT_EQ(dj->GetDoubleJumpsLeft(), 1) << "refilled, nothing spent by the start alone";
    EXPECT_EQ(r.Running(), "DoubleJump");
    EXPECT_EQ(r.controller->GetLastJumpTime(), last);
    r.Step();
    EXPECT_EQ(dj->GetDoubleJumpsLeft(), 0);
    EXPECT_NEAR(r.controller->GetLastJumpTime(), r.Now(), 1e-9) << "jumped";
    // At least 26 whichever way the hero was moving: a fall is dropped first, and a rise is added
    // on top.
    EXPECT_GE(r.V().y, 26.0f - 1e-3f);
}

// ---- resets by an edge -----------------------------------------------------------------------------

// Rises straight up beside where the ledge will be and steps to the top of the rise: a dash up from the
// ground; a jump held to its top and then a double jump held to its top; or a jump held through its top
// into a short jetpack flight.
void RiseToTheTop(MoveRig& r, const std::string& module) {
    // A failed ASSERT ends this helper, not the test that called it, and needs the void return
    // type. The callers therefore check the edge contact again themselves.
    r.Step(3);
    if (module == "Dash") {
        r.Aim({0.0f, 1.0f});
        PressDash(r);
        r.Aim({0.0f, 0.0f});
    } else if (module == "Jetpack") {
        r.Button("Jump", true);
        ASSERT_GT(r.StepUntil([&] { return r.Running() == "Jetpack"; }, 60), 0);
        // 20 steps of flight burn 20 * 0.02 = 0.4 of the 1.5 units of fuel, which leaves room for
        // a refill to show. The upward speed gained carries the hero on to a top after the
        // release.
        r.Step(20);
        r.Button("Jump", false);
    } else {
        r.Button("Jump", true);
        ASSERT_GT(r.StepUntil([&] { return r.V().y <= 0.0f; }, 60), 0);
        r.Button("Jump", false);
        // One step with the button up, so that the next press counts as new. Jump is then left
        // held through the second rise, and the caller has to release it before pressing again.
        r.Step();
        r.Button("Jump", true);
        r.Step();
        ASSERT_GT(r.V().y, 20.0f) << "double jumped";
    }
    ASSERT_GT(r.StepUntil([&] { return r.V().y <= 0.0f; }, 60), 0);
}

// The dash, the double jump and the jetpack's fuel are given back by touching an edge only when told to.
// The hero rises beside a ledge (face 0.03 from his side) whose top reaches his edge probes at the top of
// the rise, placed from a first run without it; the wall resets stay off, so the ledge's face gives
// nothing back.
TEST(MoveModules, TouchingAnEdgeGivesBackTheDashDoubleJumpAndFuelOnlyWhenToldTo) {
    struct Case {
        const char* name;
        const char* module;
        bool edgeResets;
    };
    // clang-format off
    const Case cases[] = {
        {"dash, reset by an edge",               "Dash",       true},
        {"dash, not reset by an edge",           "Dash",       false},
        {"double jump, refilled by an edge",     "DoubleJump", true},
        {"double jump, not refilled by an edge", "DoubleJump", false},
        {"jetpack, refuelled by an edge",        "Jetpack",    true},
        {"jetpack, not refuelled by an edge",    "Jetpack",    false},
    };
    // clang-format on
    // The ledge's top above the feet: inside the edge probes' band (1.60 to 2.05).
    constexpr float kTopAboveFeet = 1.8f;
    constexpr float kFaceGap = 0.03f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called with the rig's modules; the casts pick out the settings that fit each type. Both
        // runs below share it, so the measured rise and the rise beside the ledge follow the same
        // settings.
        const auto configure = [&](AbilityModule& m) {
            if (auto* d = dynamic_cast<DashModule*>(&m)) {
                d->m_ResetDashsAfterTouchingWall = false;
                d->m_ResetDashsAfterTouchingEdge = c.edgeResets;
            }
            if (auto* d = dynamic_cast<DoubleJumpModule*>(&m)) {
                d->m_ResetDoubleJumpsAfterTouchingWall = false;
                d->m_ResetDoubleJumpsAfterTouchingEdge = c.edgeResets;
            }
            if (auto* j = dynamic_cast<JetpackModule*>(&m)) {
                j->m_RefuelWhileTouchingWall = false;
                j->m_RefuelWhileTouchingEdge = c.edgeResets;
            }
        };
        // Measured in a first run over bare floor. The second run must repeat the same inputs step
        // for step, or the ledge would not meet the edge probes at the top of the rise.
        float top = 0.0f;
        {
            MoveRig dry(Flat, {0.0f, 0.0f, 0.0f}, {c.module}, {}, configure);
            RiseToTheTop(dry, c.module);
            ASSERT_FALSE(dry.collider->IsTouchingEdge());
            top = dry.Feet().y + kTopAboveFeet;
        }
        MoveRig r(
            [&](TestCourse& t) {
                Flat(t);
                // The face stands at x = 0.25 + 0.03 = 0.28: beside the body without blocking its
                // way up, yet close enough for the edge probes.
                t.Block(0.25f + kFaceGap, 3.0f, top - 1.0f, top);
            },
            {0.0f, 0.0f, 0.0f}, {c.module}, {}, configure);
        RiseToTheTop(r, c.module);
        ASSERT_TRUE(r.collider->IsTouchingEdge());
        // Null when the case uses another module. The branches below rely on that to recognise the
        // jetpack.
        auto* jet = r.Module<JetpackModule>("Jetpack");
        const float fuel = jet ? jet->GetFuel() : 0.0f;
        // Fuel was read before this step, so the difference below is exactly one step of
        // refuelling: 1.5 * 0.02 = 0.03, or nothing.
        r.Step();  // the contact is seen by the next step's inactive update
        ASSERT_FALSE(r.Grounded());
        if (jet) {
            ASSERT_LT(fuel, 1.5f - 1.5f * kDt) << "room in the tank";
            EXPECT_NEAR(jet->GetFuel() - fuel, c.edgeResets ? 1.5f * kDt : 0.0f, 1e-5f);
        } else if (std::string(c.module) == "Dash") {
            auto* dash = r.Module<DashModule>("Dash");
            EXPECT_EQ(dash->HasDashedAndNotTouchedGroundYet(), !c.edgeResets);
            // A dash up at 30 loses 1 per step and tops out after about 30 steps, or 0.6 s. The
            // extra step above carries the time past the cooldown, so a refusal can only mean that
            // the edge gave nothing back.
            ASSERT_GT(r.Now() - dash->GetLastDashTime(), 0.6) << "the cooldown has passed";
            r.Aim({-1.0f, 0.0f});  // away from the ledge
            PressDash(r);
            EXPECT_EQ(r.V().x == -30.0f, c.edgeResets);
        } else {
            auto* dj = r.Module<DoubleJumpModule>("DoubleJump");
            EXPECT_EQ(dj->GetDoubleJumpsLeft(), c.edgeResets ? 1 : 0);
            // Jump is still down from the rise, so a step with it released must come before the
            // new press.
            r.Button("Jump", false);
            r.Step();
            r.Button("Jump", true);
            r.Step();
            // An exact comparison works because a jump stores the time of its own step. Without a
            // refill the value stays at the earlier double jump.
            EXPECT_EQ(r.controller->GetLastJumpTime() == r.Now(), c.edgeResets);
        }
    }
}

// ---- jetpack --------------------------------------------------------------------------------------

TEST(JetpackModule, FliesWhileJumpIsHeldBurningFuelUpToTheCeilingSpeed) {
    MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Jetpack"});
    auto* jet = r.Module<JetpackModule>("Jetpack");
    r.Step(3);
    r.Button("Jump", true);
    r.Step();
    // Rising from the jump: no start while moving up.
    const int rise = r.StepUntil([&] { return r.Running() == "Jetpack"; }, 100);
    ASSERT_GT(rise, 0);
    EXPECT_LE(r.V().y, 0.0f) << "chosen at the apex, after the move";
    EXPECT_FLOAT_EQ(jet->GetFuel(), 1.5f) << "nothing burnt before its first step";
    float previous = r.V().y;
    int flying = 0;
    // The step limit keeps the test from hanging if the fuel never runs out. A full tank lasts 75
    // steps.
    while (r.Running() == "Jetpack" && flying < 200) {
        r.Step();
        ++flying;
        const float vy = r.V().y;
        if (r.Running() == "Jetpack") {
            // Thrust of 80 adds 1.6 per step before gravity takes 1. While that does not carry the
            // speed past 12 the full net gain of 0.6 is due; closer to 12 the thrust is cut short,
            // so no exact gain is checked.
            if (previous + 80.0f * kDt <= 12.0f) {
                EXPECT_NEAR(vy - previous, 30.0f * kDt, 1e-3f);
            }
            EXPECT_LT(vy, 12.0f) << "settles just under the ceiling speed";
        }
        previous = vy;
    }
    EXPECT_NEAR(flying, 75, 1) << "1.5 s of fuel at 1 per second";
    EXPECT_NEAR(jet->GetFuel(), 0.0f, 1e-4f);
    // Thrust lifts the speed to 12 at most and gravity then takes 1 off, so it settles at 12 - 50
    // * 0.02 = 11.
    EXPECT_NEAR(previous, 11.0f, 0.05f);
    EXPECT_FLOAT_EQ(jet->GetFuelAs01Factor(), 0.0f);
}

TEST(JetpackModule, StopsAFastFallAtOnceAndMayStartWhileRisingWhenAllowed) {
    {
        MoveRig r = AirHero({"Jetpack"});
        r.Step(40);
        ASSERT_LT(r.V().y, -20.0f);
        r.Button("Jump", true);
        r.Step();
        EXPECT_EQ(r.Running(), "Jetpack");
        // The fall is first cut to 4 downwards, however fast it was. Thrust and gravity then add
        // 0.6, which gives -3.4.
        EXPECT_NEAR(r.V().y, -4.0f + (80.0f - 50.0f) * kDt, 1e-3f);
    }
    {
        MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Jetpack"}, {}, [](AbilityModule& m) {
            static_cast<JetpackModule&>(m).m_AllowStartWhileMovingUpwards = true;
        });
        r.Step(3);
        r.Button("Jump", true);
        r.Step();
        // Proves that the hero is still rising fast, well above the ceiling speed of 12, when the
        // jetpack is picked in the next step.
        ASSERT_GT(r.V().y, 30.0f);
        r.Step();
        EXPECT_EQ(r.Running(), "Jetpack") << "starts while rising";
        EXPECT_GT(r.V().y, 12.0f) << "no thrust above the ceiling speed, but no brake either";
    }
}

TEST(JetpackModule, RefuelsOnlyWhereItIsToldTo) {
    struct Case {
        const char* name;
        bool ground;
        bool always;
        float airGain;     // fuel gained per step in the air
        float groundGain;  // per step on the ground
    };
    const std::vector<Case> cases = {
        {"on the ground", true, false, 0.0f, 1.5f * kDt},
        {"never", false, false, 0.0f, 0.0f},
        {"always", false, true, 1.5f * kDt, 1.5f * kDt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r(Flat, {0.0f, 0.0f, 0.0f}, {"Jetpack"}, {}, [&](AbilityModule& m) {
            auto& j = static_cast<JetpackModule&>(m);
            j.m_RefuelWhileTouchingGround = c.ground;
            j.m_AlwaysRefuel = c.always;
        });
        auto* jet = r.Module<JetpackModule>("Jetpack");
        r.Step(3);
        r.Button("Jump", true);
        ASSERT_GT(r.StepUntil([&] { return r.Running() == "Jetpack"; }, 100), 0);
        r.Step(20);
        r.Button("Jump", false);
        // Releases the button and lets the flight end first. A step that still burns fuel would
        // distort the gain measured below.
        r.Step();
        ASSERT_NE(r.Running(), "Jetpack");
        ASSERT_FALSE(r.Grounded());
        float fuel = jet->GetFuel();
        r.Step();
        EXPECT_NEAR(jet->GetFuel() - fuel, c.airGain, 1e-5f);
        ASSERT_GT(r.StepUntil([&] { return r.Grounded(); }, 300), 0);
        // Ground contact is used by the step after landing, so the measurement starts one step
        // later.
        r.Step();
        fuel = jet->GetFuel();
        r.Step();
        // The gain is capped by the room left in the tank. About 0.4 burnt comes back in 14 steps
        // at 0.03, so the case that refuels everywhere may already be full on landing and gain
        // nothing.
        EXPECT_NEAR(jet->GetFuel() - fuel, std::min(c.groundGain, 1.5f - fuel), 1e-5f);
        EXPECT_LE(jet->GetFuel(), 1.5f);
    }
}

TEST(JetpackModule, FuelFactorIsZeroWithoutATankAndOneWithUnlimitedFuel) {
    JetpackModule jet;
    jet.m_MaxFuel = 0.0f;
    EXPECT_EQ(jet.GetFuelAs01Factor(), 0.0f);
    jet.m_MaxFuel = -1.0f;
    EXPECT_EQ(jet.GetFuelAs01Factor(), 0.0f);
    // Set while the tank size is still -1: unlimited fuel must take precedence over the rule for
    // an empty or negative tank.
    jet.m_UnlimitedFuel = true;
    EXPECT_EQ(jet.GetFuelAs01Factor(), 1.0f);
}

// ---- faulty set-ups -------------------------------------------------------------------------------

TEST(MoveModules, MissingOrMistypedInputsReadAsNotPressed) {
    struct Case {
        const char* name;
        std::string module;
        std::string element;  // left out, or given the other type
        bool mistyped;
        const char* expectedLine;
    };
    const std::vector<Case> cases = {
        {"no Sprint", "Sprint", "Sprint", false, "Input for module Sprint not set up"},
        {"Sprint a direction", "Sprint", "Sprint", true,
         "Requested input Sprint is not of Button type but of Direction type."},
        {"no Aim", "Dash", "Aim", false, "Input for module Dash not set up"},
        {"Aim a button", "Dash", "Aim", true,
         "Requested input Aim is not of Direction type but of Button type."},
        {"Dash a direction", "Dash", "Dash", true,
         "Requested input Dash is not of Button type but of Direction type."},
        {"Crouch a direction", "Crouch", "Crouch", true,
         "Requested input Crouch is not of Button type but of Direction type."},
        {"no Jump", "Jetpack", "Jump", false, "Jump input not set up in character input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth argument names the input to leave out. Mistyped cases add it back below under
        // the same name with the other type.
        MoveRig r(Flat, {0.0f, 20.0f, 0.0f}, {c.module}, {c.element});
        if (c.mistyped) {
            InputElement e;
            e.m_Name = c.element;
            // Of the elements in the table Aim alone is a direction, so flipping the type turns it
            // into a button and the others into directions.
            const bool wasButton = c.element != "Aim";
            e.m_InputType = wasButton ? InputType::Direction : InputType::Button;
            // Axis and button names are both filled in, so the element is complete for either type
            // and its type is the one thing wrong with it.
            e.m_HorizontalAxisName = "Horizontal";
            e.m_VerticalAxisName = "Vertical";
            e.m_ButtonName = c.element;
            r.input->m_Inputs.push_back(std::move(e));
        }
        r.Aim({1.0f, 0.0f});
        r.Move({1.0f, 0.0f});
        r.Button("Sprint", true);
        r.Button("Crouch", true);
        r.Button("Dash", true);
        // A fall from 20 takes about 0.9 s, or 45 steps. 60 steps thus cover the modules both in
        // the air and on the ground.
        for (int i = 0; i < 60; ++i) r.Step();
        EXPECT_EQ(r.Running(), "Default");
        EXPECT_TRUE(Log::Contains(c.expectedLine)) << c.expectedLine;
        if (c.element == "Aim") {
            EXPECT_FALSE(r.Module<DashModule>("Dash")->CanStartDash());
        }
    }
}

TEST(MoveModules, OnACharacterWithoutAGroundedControllerNeverApplyWithOneErrorEach) {
    AbilityRig rig;
    rig.AddBox("Floor", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 4.0f});
    std::vector<AbilityModule*> templates = {
        rig.AddModuleTemplate<CrouchingModule>("Crouch", 1),
        rig.AddModuleTemplate<SlidingModule>("Slide", 2),
        rig.AddModuleTemplate<SprintModule>("Sprint", 3),
        rig.AddModuleTemplate<DashModule>("Dash", 4),
        rig.AddModuleTemplate<DoubleJumpModule>("DoubleJump", 5),
        rig.AddModuleTemplate<JetpackModule>("Jetpack", 6),
    };
    HeroParts hero = rig.AddHero({0.0f, 0.0f, 0.0f}, templates);
    for (const char* name : {"Crouch", "Slide", "Sprint", "Dash", "DoubleJump", "Jetpack"}) {
        // Exactly one line per module: the message has to appear, but must not be repeated.
        EXPECT_EQ(Log::Count("Module " + std::string(name) +
                             " needs a GroundedCharacterController on its character"),
                  1)
            << name;
    }
    // Counted before the steps and compared after them, so a message logged on each update would
    // show up as growth.
    const size_t lines = Log::Lines().size();
    rig.Step(30);
    // With no applicable module the manager has to run on with no current module at all.
    EXPECT_EQ(hero.manager->GetCurrentModule(), nullptr);
    EXPECT_EQ(Log::Lines().size(), lines) << "nothing more each step";
}

}  // namespace
}  // namespace velmar
