// Ladder and net climbing with the real hero: starting the climb, moving on the ladder or net, the exits
// at its ends and sides, jumping and letting go, the cool-down, a blocked path, a one-way plank at the
// ladder's top, a moving ladder, and the faulty set-ups (another controller, a "ClimbRelease" that is not a
// button).
#include <gtest/gtest.h>

#include <memory>

#include "abilities/ability_test_rig.hpp"
#include "abilities/climb_rig.hpp"
#include "abilities/ladder_climb_module.hpp"
#include "abilities/net_climb_module.hpp"
#include "collision/simple_moving_platform.hpp"
#include "platform/log.hpp"

namespace velmar::test {
namespace {

constexpr float kExact = 1e-4f;
// One step of climbing at full input, units.
constexpr float kLadderStep = 7.0f * 0.02f;
constexpr float kNetStep = 5.0f * 0.02f;

// A floor at y = 0 and a ladder at x = 0 whose line (the hero's middle) runs from y = 1 to y = 7.
void LadderCourse(TestCourse& c) {
    c.Floor(0.0f);
    AddLadder(c, 0.0f, 1.0f, 7.0f);
}

int ErrorLines() {
    int n = 0;
    for (const LogLine& line : Log::Lines()) n += line.level == LogLevel::Error ? 1 : 0;
    return n;
}

TEST(LadderClimb, OnlyUpStartsTheClimbFromTheGround) {
    struct Case {
        const char* name;
        Vec2 input;
        bool starts;
    };
    // clang-format off
    const Case cases[] = {
        {"up", {0, 1}, true},
        {"down", {0, -1}, false},
        {"toward it", {-1, 0}, false},
        {"nothing", {0, 0}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClimbRig rig(LadderCourse);
        rig.Add("LadderClimb");
        rig.Start({0.4f, 0, 0});
        rig.Move(c.input);
        rig.Step(3);
        EXPECT_EQ(rig.Running() == "LadderClimb", c.starts);
        if (c.starts) {
            EXPECT_NEAR(rig.P().x, 0.0f, kExact) << "snapped onto the ladder line";
        }
    }
}

TEST(LadderClimb, ClimbsAtItsSpeedOnlyWithUpOrDownAndShowsItsState) {
    ClimbRig rig(LadderCourse);
    rig.AddAs<LadderClimbModule>("LadderClimb")->m_CanExitSidesOfLadder = false;
    rig.Start({0.2f, 0, 0});
    rig.Move({0, 1});
    ASSERT_EQ(rig.StepUntilRunning("LadderClimb", 3), 1);
    rig.Step(5);
    const float y = rig.P().y;
    rig.Step();
    EXPECT_NEAR(rig.P().y - y, kLadderStep, kExact);
    EXPECT_EQ(rig.Sprite(), "Climb");
    // Neutral, or a mostly sideways push: no motion at all.
    for (const Vec2 input : {Vec2{0, 0}, Vec2{0.7f, 0.2f}}) {
        rig.Move(input);
        const Vec3 p = rig.P();
        rig.Step(3);
        EXPECT_EQ(rig.Running(), "LadderClimb");
        EXPECT_NEAR(Distance(rig.P(), p), 0.0f, kExact);
        EXPECT_NEAR(rig.V().Length(), 0.0f, kExact);
    }
    rig.Move({0, 0});
    rig.Step();
    EXPECT_EQ(rig.Sprite(), "ClimbIdle");
    rig.Move({0, -1});
    rig.Step();
    const float before = rig.P().y;
    rig.Step();
    EXPECT_NEAR(rig.P().y - before, -kLadderStep, kExact);
}

TEST(LadderClimb, TheTopHoldsTheHeroUnlessItsExitIsAllowed) {
    for (const bool canExitTop : {false, true}) {
        SCOPED_TRACE(canExitTop);
        ClimbRig rig(LadderCourse);
        rig.AddAs<LadderClimbModule>("LadderClimb")->m_CanExitTopOfLadder = canExitTop;
        rig.Start({0, 0, 0});
        rig.Move({0, 1});
        // 60 steps are 8.4 units of climbing for a 6-unit ladder.
        const int left = rig.StepUntil([&] { return rig.Running() != "LadderClimb"; }, 60);
        if (!canExitTop) {
            EXPECT_EQ(left, -1);
            EXPECT_NEAR(rig.P().y, 7.0f, kExact) << "exactly at the highest point";
        } else {
            // The ladder's trigger ends at y = 7: out of the 0.6 reach, the climb ends.
            EXPECT_GT(left, 0);
            EXPECT_GT(rig.P().y, 7.6f);
            EXPECT_LT(rig.P().y, 7.6f + kLadderStep);
        }
    }
}

TEST(LadderClimb, AMidAirBottomHoldsTheHeroUnlessItsExitIsAllowed) {
    for (const bool canExitBottom : {false, true}) {
        SCOPED_TRACE(canExitBottom);
        ClimbRig rig([](TestCourse& c) {
            c.Floor(0.0f);
            c.Block(2.0f, 6.0f, 0.0f, 3.0f);
            AddLadder(c, 1.5f, 4.0f, 9.0f);  // hangs from above: its bottom is 3 units up
        });
        rig.AddAs<LadderClimbModule>("LadderClimb")->m_CanExitBottomOfLadder = canExitBottom;
        rig.Start({2.1f, 3, 0});
        rig.Move({0, 1});
        ASSERT_EQ(rig.StepUntilRunning("LadderClimb", 3), 1);
        rig.Step(10);
        rig.Move({0, -1});
        rig.Step(40);
        if (!canExitBottom) {
            EXPECT_EQ(rig.Running(), "LadderClimb");
            EXPECT_NEAR(rig.P().y, 4.0f, kExact);
        } else {
            EXPECT_NE(rig.Running(), "LadderClimb");
            EXPECT_TRUE(rig.collider->IsGrounded()) << "dropped to the floor";
        }
    }
}

TEST(LadderClimb, SidewaysStepsOffOnlyWhereSideExitsAreAllowed) {
    for (const bool canExitSides : {true, false}) {
        SCOPED_TRACE(canExitSides);
        ClimbRig rig(LadderCourse);
        rig.AddAs<LadderClimbModule>("LadderClimb")->m_CanExitSidesOfLadder = canExitSides;
        rig.Start({0, 0, 0});
        rig.Move({0, 1});
        rig.Step(20);
        rig.Move({1, 0});
        rig.Step();
        EXPECT_EQ(rig.Running() == "LadderClimb", !canExitSides);
    }
}

// A jump wins over a release pressed in the same step; either ends the climb and starts the cool-down.
TEST(LadderClimb, JumpOffAndReleaseLeaveTheLadder) {
    struct Case {
        const char* name;
        bool jump;
        bool release;
        Vec2 input;
        Vec2 velocity;  // right after the step
    };
    // clang-format off
    const Case cases[] = {
        {"jump straight",       true,  false, {0, 1},     {0, 20}},
        {"jump to the right",   true,  false, {1, 0},     {12, 20}},
        {"jump and release",    true,  true,  {-0.6f, 0.8f}, {-7.2f, 20}},
        {"release",             false, true,  {0, 1},     {0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClimbRig rig(LadderCourse);
        auto* ladder = rig.AddAs<LadderClimbModule>("LadderClimb");
        ladder->m_CanExitSidesOfLadder = false;  // the sideways input of the jump must not end the climb
        rig.Start({0, 0, 0});
        rig.Move({0, 1});
        rig.Step(20);
        ASSERT_EQ(rig.Running(), "LadderClimb");
        rig.Move(c.input);
        rig.Button("Jump", c.jump);
        rig.Button("ClimbRelease", c.release);
        rig.Step();
        EXPECT_NE(rig.Running(), "LadderClimb");
        EXPECT_NEAR(rig.V().x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(rig.V().y, c.velocity.y, 1e-3f);
        const double ended = rig.Module<LadderClimbModule>("LadderClimb")->GetLastLadderClimbTime();
        EXPECT_NEAR(ended, rig.Now(), 1e-9);
        // Still in reach and pushing up: the cool-down keeps the hero off the ladder for 0.25 s.
        rig.Button("Jump", false);
        rig.Button("ClimbRelease", false);
        rig.Move({0, 1});
        const int regrab = rig.StepUntilRunning("LadderClimb", 40);
        if (!c.jump) {
            EXPECT_EQ(regrab, 13) << "the first step after 0.25 s";
        } else {
            EXPECT_TRUE(regrab == -1 || regrab >= 13) << regrab;
        }
    }
}

TEST(LadderClimb, AWallBetweenHeroAndLadderPreventsTheStart) {
    ClimbRig rig([](TestCourse& c) {
        c.Floor(0.0f);
        c.Wall(0.35f, true, 0.0f, 10.0f, 0.1f);  // a thin wall right of the ladder
        AddLadder(c, 0.25f, 1.0f, 7.0f);
    });
    rig.Add("LadderClimb");
    rig.Start({0.75f, 0, 0});
    rig.Move({0, 1});
    rig.Step(5);
    EXPECT_NE(rig.Running(), "LadderClimb");
}

TEST(LadderClimb, DownFromAPlankSwitchesItOffClimbsThroughAndUpAgainStandsOnIt) {
    Plank plank;
    ClimbRig rig([&](TestCourse& c) {
        c.Floor(0.0f);
        plank = AddPlank(c, -0.5f, 12.0f, 5.0f);
        // From the floor through the plank; at the top the feet stand clear above the plank.
        AddLadder(c, 0.0f, 1.0f, 6.3f);
    });
    rig.Add("LadderClimb");
    rig.Start({0.3f, 5, 0});
    rig.Move({0, -1});
    ASSERT_EQ(rig.StepUntilRunning("LadderClimb", 3), 1);
    EXPECT_TRUE(plank.platform->IsIgnoringCollider(rig.Body())) << "switched off at the start";
    rig.Step(60);
    EXPECT_LT(rig.Feet().y, 0.5f) << "down through the plank";
    EXPECT_FALSE(plank.platform->IsIgnoringCollider(rig.Body())) << "back on once the hero left its volume";
    // Up again: the plank lets him through from below, he stops at the top and steps off onto it.
    rig.Move({0, 1});
    rig.Step(60);
    EXPECT_NEAR(rig.P().y, 6.3f, kExact);
    EXPECT_FALSE(plank.platform->IsIgnoringCollider(rig.Body()));
    rig.Move({1, 0});
    rig.Step(15);
    EXPECT_NE(rig.Running(), "LadderClimb");
    EXPECT_TRUE(rig.collider->IsGrounded());
    EXPECT_NEAR(rig.Feet().y, 5.0f, 0.01f) << "standing on the plank";
}

TEST(LadderClimb, AMovingLadderCarriesTheClimber) {
    Ladder* ladder = nullptr;
    ClimbRig rig([&](TestCourse& c) {
        c.Floor(0.0f);
        ladder = &AddLadder(c, 0.0f, 1.0f, 7.0f);
    });
    rig.Add("LadderClimb");
    rig.Start({0, 0, 0});
    rig.Move({0, 1});
    rig.Step(10);
    rig.Move({0, 0});
    ladder->GetSceneObject().AddComponent<SimpleMovingPlatform>()->m_Velocity = {2.0f, 0.0f, 0.0f};
    rig.Step(26);
    EXPECT_EQ(rig.Running(), "LadderClimb");
    EXPECT_NEAR(rig.P().x, ladder->GetSceneObject().GetPosition().x, 0.05f);
    EXPECT_GT(rig.P().x, 0.9f);
}

TEST(LadderClimb, WithAnotherControllerTheJumpAnswersFalseWithOneErrorLine) {
    AbilityRig rig;
    rig.AddBox("Floor", {0, -0.5f, 0}, {20, 1, 4});
    SceneObject* ladderObject = rig.GetScene().CreateObject("Ladder");
    auto* t = rig.AddModuleTemplate<LadderClimbModule>("LadderClimb", 58);
    t->m_CanJumpFromLadder = true;
    HeroParts hero = rig.AddHero({0, 0, 0}, {t});
    auto* module = dynamic_cast<LadderClimbModule*>(hero.manager->GetModuleWithName("LadderClimb"));
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->GetGroundedController(), nullptr);
    Log::Clear();
    EXPECT_FALSE(module->TryLadderJump());
    EXPECT_FALSE(module->TryLadderJump());
    EXPECT_EQ(ErrorLines(), 1);
    ladderObject->Destroy();
}

TEST(LadderClimb, AClimbReleaseThatIsNotAButtonReadsAsNotPressed) {
    ClimbRig rig(LadderCourse);
    rig.Add("LadderClimb");
    rig.Start({0, 0, 0});
    for (InputElement& e : rig.input->m_Inputs) {
        if (e.m_Name != "ClimbRelease") continue;
        e.m_InputType = InputType::Direction;
        e.m_HorizontalAxisName = "Horizontal";
        e.m_VerticalAxisName = "Vertical";
    }
    Log::Clear();
    rig.Move({0, 1});
    rig.Step(20);
    EXPECT_EQ(rig.Running(), "LadderClimb");
    EXPECT_GT(rig.P().y, 3.0f);
    EXPECT_EQ(ErrorLines(), 1) << "reported once, not every step";
}

// A floor at y = 0 and a net over x from -3 to 3, y from 1 to 6 (the hero's middle).
void NetCourse(TestCourse& c) {
    c.Floor(0.0f);
    AddNet(c, -3.0f, 3.0f, 1.0f, 6.0f);
}

TEST(NetClimb, UpStartsTheCrawlDownFromSolidGroundDoesNot) {
    struct Case {
        const char* name;
        Vec2 input;
        bool starts;
    };
    // clang-format off
    const Case cases[] = {{"up", {0, 1}, true}, {"down", {0, -1}, false}, {"sideways", {1, 0}, false}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClimbRig rig(NetCourse);
        rig.Add("NetClimb");
        rig.Start({0, 0, 0});
        rig.Move(c.input);
        rig.Step(2);
        EXPECT_EQ(rig.Running() == "NetClimb", c.starts);
    }
}

TEST(NetClimb, CrawlsInAnyDirectionWithTheFullStick) {
    ClimbRig rig(NetCourse);
    rig.Add("NetClimb");
    rig.Start({0, 0, 0});
    rig.Move({0, 1});
    rig.Step(10);
    ASSERT_EQ(rig.Running(), "NetClimb");
    for (const Vec2 input : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0.6f, -0.8f}}) {
        rig.Move(input);
        const Vec3 p = rig.P();
        rig.Step();
        EXPECT_NEAR(rig.P().x - p.x, input.x * kNetStep, kExact);
        EXPECT_NEAR(rig.P().y - p.y, input.y * kNetStep, kExact);
        EXPECT_EQ(rig.Sprite(), "Climb");
    }
    rig.Move({0, 0});
    rig.Step();
    EXPECT_EQ(rig.Sprite(), "ClimbIdle");
}

TEST(NetClimb, TheEdgesHoldTheHeroUnlessThatExitIsAllowed) {
    struct Case {
        const char* name;
        bool exitTop;
        bool exitSides;
        Vec2 input;
        bool held;
        Vec2 heldAt;
    };
    // clang-format off
    const Case cases[] = {
        {"top closed",   false, false, {0, 1},  true,  {0, 6}},
        {"side closed",  false, false, {1, 0},  true,  {3, 3}},
        {"top open",     true,  false, {0, 1},  false, {}},
        {"side open",    false, true,  {1, 0},  false, {}},
        // Up and right into the corner: the closed top still holds while the open side lets go.
        {"corner",       false, true,  {0.7f, 0.7f}, false, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClimbRig rig(NetCourse);
        auto* net = rig.AddAs<NetClimbModule>("NetClimb");
        net->m_CanExitTopOfNet = c.exitTop;
        net->m_CanExitSidesOfNet = c.exitSides;
        net->m_CanExitBottomOfNet = false;
        rig.Start({0, 0, 0});
        rig.Move({0, 1});
        rig.Step(20);  // up to y = 3
        ASSERT_EQ(rig.Running(), "NetClimb");
        rig.Move(c.input);
        rig.Step(80);
        EXPECT_EQ(rig.Running() == "NetClimb", c.held);
        if (c.held) {
            EXPECT_NEAR(rig.P().x, c.heldAt.x, kExact);
            EXPECT_NEAR(rig.P().y, c.heldAt.y, kExact);
        }
    }
}

TEST(NetClimb, JumpAndReleaseLeaveTheNetBeforeAnyPlatformIsTouched) {
    for (const bool jump : {true, false}) {
        SCOPED_TRACE(jump ? "jump" : "release");
        ClimbRig rig(NetCourse);
        rig.Add("NetClimb");
        rig.Start({0, 0, 0});
        rig.Move({0, 1});
        rig.Step(20);
        rig.Move({-1, 0});
        rig.Button(jump ? "Jump" : "ClimbRelease", true);
        rig.Step();
        EXPECT_NE(rig.Running(), "NetClimb");
        EXPECT_NEAR(rig.V().x, jump ? -12.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(rig.V().y, jump ? 20.0f : 0.0f, 1e-3f);
        EXPECT_NEAR(rig.Module<NetClimbModule>("NetClimb")->GetLastNetClimbTime(), rig.Now(), 1e-9);
    }
}

}  // namespace
}  // namespace velmar::test
