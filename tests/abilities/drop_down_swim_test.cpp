// Dropping through one-way planks and swimming, with the real hero: the drop from the stick or the crouch
// button, no drop from solid ground, a drop started by the after-move selection, a "Crouch" that is not a
// button; in water: entering, floating, sinking with and without drag, the speed limit, the exit speed and
// the pool bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "abilities/climb_rig.hpp"
#include "abilities/drop_down_module.hpp"
#include "abilities/swim_module.hpp"
#include "platform/log.hpp"

namespace velmar::test {
namespace {

constexpr float kDt = 0.02f;
constexpr float kOnSurface = 0.01f;

int ErrorLines() {
    int n = 0;
    for (const LogLine& line : Log::Lines()) n += line.level == LogLevel::Error ? 1 : 0;
    return n;
}

// A floor at y = 0 and a plank from x = -5 to 5 with its top at y = 5 (its pass volume ends above the head
// of a hero on the floor).
struct PlankCourse {
    void operator()(TestCourse& c) {
        c.Floor(0.0f);
        plank = AddPlank(c, -5.0f, 5.0f, 5.0f);
    }
    Plank plank;
};

TEST(DropDown, DownOrCrouchWithJumpDropsThroughAPlankAndUsesThePress) {
    for (const bool withButton : {false, true}) {
        SCOPED_TRACE(withButton ? "crouch button" : "stick down");
        PlankCourse course;
        ClimbRig rig(std::ref(course));
        rig.Add("DropDown");
        rig.Start({0, 5, 0});
        if (withButton) {
            rig.Button("Crouch", true);
        } else {
            rig.Move({0, -1});
        }
        rig.Button("Jump", true);
        // One step, ended by the selection after its move.
        const int dropped = rig.StepUntil([&] { return rig.manager->GetCurrentModule() == nullptr; }, 1);
        EXPECT_EQ(dropped, 1);
        EXPECT_FALSE(rig.controller->GetJumpIsCached()) << "the press is used up";
        EXPECT_TRUE(course.plank.platform->IsIgnoringCollider(rig.Body()));
        EXPECT_LT(rig.V().y, -9.9f) << "pushed down";
        float highest = rig.Feet().y;
        for (int i = 0; i < 60; ++i) {
            rig.Step();
            highest = std::max(highest, rig.Feet().y);
        }
        EXPECT_LE(highest, 5.0f);
        EXPECT_NEAR(rig.Feet().y, 0.0f, kOnSurface) << "on the floor below";
        EXPECT_FALSE(course.plank.platform->IsIgnoringCollider(rig.Body())) << "solid again once he left";
    }
}

TEST(DropDown, OnSolidGroundThePressIsAnOrdinaryJump) {
    ClimbRig rig([](TestCourse& c) { c.Floor(0.0f); });
    rig.Add("DropDown");
    rig.Start({0, 0, 0});
    rig.Move({0, -1});
    rig.Button("Jump", true);
    rig.Step();
    EXPECT_EQ(rig.Running(), "Default");
    EXPECT_NEAR(rig.V().y, 32.0f, 1e-3f);
}

// The press cached in the air and the landing on the plank holding down: the selection after the landing
// move starts the drop. The plank must be switched off in the drop's own step; switched off at its start, the
// hero would be ungrounded at the next step, the drop would end without dropping and the cached press would
// be left for an air jump (the double jump), up through the plank.
TEST(DropDown, ADropStartedAfterTheLandingMoveStillDrops) {
    PlankCourse course;
    ClimbRig rig(std::ref(course));
    rig.Add("DropDown");
    rig.Start({0, 5.3f, 0});
    rig.Move({0, -1});
    const int landed = rig.StepUntil(
        [&] {
            if (rig.Feet().y < 5.15f) rig.Button("Jump", true);
            return rig.collider->IsGrounded();
        },
        20);
    ASSERT_GT(landed, 0);
    ASSERT_TRUE(rig.controller->GetJumpIsCached());
    ASSERT_EQ(rig.Running(), "DropDown") << "started by the selection after the landing move";
    rig.Step();
    EXPECT_NEAR(rig.controller->GetLastJumpTime(), rig.Now(), 1e-9) << "the drop's push";
    EXPECT_FALSE(rig.controller->GetJumpIsCached());
    float highest = rig.Feet().y;
    for (int i = 0; i < 60; ++i) {
        rig.Step();
        highest = std::max(highest, rig.Feet().y);
    }
    EXPECT_LE(highest, 5.0f + kOnSurface) << "never jumped up";
    EXPECT_NEAR(rig.Feet().y, 0.0f, kOnSurface);
}

TEST(DropDown, ACrouchThatIsNotAButtonReadsAsNotPressed) {
    PlankCourse course;
    ClimbRig rig(std::ref(course));
    rig.Add("DropDown");
    rig.Start({0, 5, 0});
    for (InputElement& e : rig.input->m_Inputs) {
        if (e.m_Name != "Crouch") continue;
        e.m_InputType = InputType::Direction;
        e.m_HorizontalAxisName = "Horizontal";
        e.m_VerticalAxisName = "Vertical";
    }
    Log::Clear();
    rig.Button("Jump", true);
    rig.Step(3);
    EXPECT_NE(rig.Running(), "DropDown");
    EXPECT_GT(rig.Feet().y, 5.5f) << "an ordinary jump";
    EXPECT_EQ(ErrorLines(), 1) << "reported once";
}

// Deep water from y = -40 to y = 10 over a floor far below, the hero's middle at y = 5.
void PoolCourse(TestCourse& c) {
    c.Floor(-60.0f);
    AddWater(c, -20.0f, 20.0f, -40.0f, 10.0f);
}

TEST(Swim, AStillSwimmerFloatsWhereFrictionAndBrakingOutweighGravity) {
    ClimbRig rig(PoolCourse);
    rig.Add("Swim");
    rig.Start({0, 4, 0});
    rig.Step();
    ASSERT_EQ(rig.Running(), "Swim");
    rig.Step(50);
    // Gravity 8 adds 0.16 a step; friction (4) and braking (20) take up to 0.48 of it back: he hovers.
    EXPECT_NEAR(rig.V().Length(), 0.0f, 1e-6f);
    EXPECT_NEAR(rig.Feet().y, 4.0f, 1e-4f);
    EXPECT_EQ(rig.Sprite(), "SwimIdle");
}

// Gravity stronger than friction plus braking: without drag the sinking speed grows by the difference every
// step and never settles; with drag it settles where gravity meets friction, braking and drag.
TEST(Swim, SinkingSettlesOnlyWithDrag) {
    constexpr float kGravity = 40.0f, kFriction = 4.0f, kBraking = 20.0f;
    for (const float drag : {0.0f, 0.5f}) {
        SCOPED_TRACE(drag);
        ClimbRig rig(PoolCourse);
        auto* swim = rig.AddAs<SwimModule>("Swim");
        swim->m_Gravity = kGravity;
        rig.Start({0, 4, 0});
        rig.controller->m_DragConstant = drag;
        rig.Step(5);
        ASSERT_EQ(rig.Running(), "Swim");
        const float before = rig.V().y;
        rig.Step();
        const float oneStep = rig.V().y - before;
        rig.Step(100);
        const float net = kGravity - kFriction - kBraking;
        if (drag == 0.0f) {
            EXPECT_NEAR(oneStep, -net * kDt, 1e-4f);
            EXPECT_NEAR(rig.V().y, -net * kDt * 106.0f, 1e-2f) << "still speeding up";
        } else {
            EXPECT_NEAR(rig.V().y, -std::sqrt(net / (0.5f * drag)), 0.01f) << "the terminal speed";
        }
    }
}

// The push stops in a step where the speed along it exceeds the limit, and friction brings it back under:
// the speed along the push stays within one step's push of the limit. Across it, gravity is not braked while
// he pushes along his motion: swimming sideways he slowly sinks.
TEST(Swim, ThePushAppliesUpToItsLimitAlongItsDirection) {
    for (const Vec2 input : {Vec2{1, 0}, Vec2{0, 1}, Vec2{-0.6f, 0.8f}}) {
        SCOPED_TRACE(testing::Message() << input.x << ", " << input.y);
        ClimbRig rig(PoolCourse);
        rig.Add("Swim");
        rig.Start({0, 0, 0});
        rig.Move(input);
        float fastest = 0.0f;
        for (int i = 0; i < 60; ++i) {
            rig.Step();
            fastest = std::max(fastest, Dot(rig.V(), input));
        }
        EXPECT_EQ(rig.Sprite(), "Swim");
        EXPECT_GT(fastest, 8.0f);
        EXPECT_LT(fastest, 8.0f + 40.0f * kDt);
        EXPECT_GT(Dot(rig.V(), input), 7.5f);
    }
}

// Compared with the same swim out of the water without an exit speed: only pushing along the motion
// raises the speed, to the exit speed in the same direction.
TEST(Swim, LeavingTheWaterPushingOnwardKeepsAtLeastTheExitSpeed) {
    struct Case {
        const char* name;
        Vec2 input;
        bool raised;
    };
    // clang-format off
    const Case cases[] = {{"pushing up", {0, 1}, true}, {"no input", {0, 0}, false}, {"pushing down", {0, -1}, false}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec2 left[2];
        for (const float exitSpeed : {18.0f, 0.0f}) {
            ClimbRig rig([](TestCourse& t) {
                t.Floor(-5.0f);
                AddWater(t, -20.0f, 20.0f, -5.0f, 10.0f);
            });
            rig.AddAs<SwimModule>("Swim")->m_MinExitVel = exitSpeed;
            // The middle just above the surface (the test sphere still reaches the water), rising at 6.
            rig.Start({0, 10.4f - kStandingHeight, 0});
            rig.collider->m_Velocity = {0.0f, 6.0f};
            rig.Move(c.input);
            ASSERT_GT(rig.StepUntil([&] { return rig.Running() != "Swim"; }, 5), 0) << "out of the water";
            left[exitSpeed > 0.0f ? 0 : 1] = rig.V();
            EXPECT_GT(rig.Feet().y + kStandingHeight, 10.5f);
        }
        if (c.raised) {
            EXPECT_LT(left[1].Length(), 18.0f);
            EXPECT_NEAR(left[0].y, 18.0f, 1e-4f);
            EXPECT_NEAR(left[0].x, 0.0f, 1e-4f);
        } else {
            EXPECT_EQ(left[0], left[1]) << "left as it was";
            EXPECT_NE(left[0].y, 6.0f - 50.0f * kDt) << "it swam (in the air gravity is 50)";
        }
    }
}

TEST(Swim, OnThePoolBottomHeStandsRunsAndJumpsAsOnLand) {
    ClimbRig rig([](TestCourse& t) {
        t.Floor(0.0f);
        AddWater(t, -20.0f, 20.0f, 0.0f, 5.0f);
    });
    rig.Add("Swim");
    rig.Start({0, 0, 0});
    rig.Step();
    ASSERT_EQ(rig.Running(), "Swim");
    EXPECT_TRUE(rig.collider->IsGrounded());
    EXPECT_EQ(rig.Sprite(), "Idle");
    rig.Move({1, 0});
    rig.Step(3);
    EXPECT_EQ(rig.Sprite(), "Run");
    rig.Button("Jump", true);
    rig.Step();
    EXPECT_NEAR(rig.V().y, 32.0f, 1e-3f) << "the normal jump";
}

}  // namespace
}  // namespace velmar::test
