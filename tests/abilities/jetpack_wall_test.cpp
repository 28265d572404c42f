// The jetpack beside a wall, where both are unlocked (levels 23 and 24): holding jump in the air flies, up
// past the wall and its ledge, and letting go of jump leaves the hero to the wall modules, which catch him.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abilities/jetpack_module.hpp"
#include "abilities/wall_rig.hpp"

namespace velmar {
namespace {

using test::TestCourse;
using test::WallRig;

// The wall's face: x = 1, the wall to the right of it. A capsule of radius 0.25 touches it at x = 0.75.
constexpr float kFaceX = 1.0f;
constexpr float kTouchX = kFaceX - 0.25f;

void TallWall(TestCourse& c) {
    c.Floor(0.0f);
    c.Wall(kFaceX, true, 0.0f, 40.0f);
}

// A hero falling at the face of a tall wall, pushing into it, with the jetpack and the wall modules.
void FallingAtTheWall(WallRig& r) {
    for (const char* m : {"WallStick", "WallSlide", "WallJump", "LedgeHang", "EdgeClimb", "Jetpack"})
        r.Add(m);
    r.Start({kTouchX, 20.0f, 0.0f});
    r.Move({1.0f, 0.0f});
    r.collider->m_Velocity = {0.0f, -6.0f};
}

TEST(JetpackAtAWall, HoldingJumpFliesUpTheFaceInsteadOfClinging) {
    WallRig r(TallWall);
    FallingAtTheWall(r);
    r.Button("Jump", true);
    ASSERT_GT(r.StepUntilRunning("Jetpack", 5), 0) << "the jetpack outranks the wall stick, slide and hang";
    const float y0 = r.Feet().y;
    // The fall stopped at 4 down, then 0.6 a step more up to 12: about 7.7 up in a second.
    r.Step(50);
    EXPECT_EQ(r.Running(), "Jetpack");
    EXPECT_GT(r.Feet().y, y0 + 6.0f) << "up along the face";
    EXPECT_NEAR(r.P().x, kTouchX, 0.05f) << "still at the face";
}

TEST(JetpackAtAWall, LettingGoOfJumpLeavesHimToTheWall) {
    WallRig r(TallWall);
    FallingAtTheWall(r);
    r.Button("Jump", true);
    ASSERT_GT(r.StepUntilRunning("Jetpack", 5), 0);
    r.Step(10);
    r.Button("Jump", false);
    const int caught = r.StepUntil(
        [&] {
            const std::string m = r.Running();
            return m == "WallStick" || m == "WallSlide";
        },
        60);
    EXPECT_GT(caught, 0) << "the wall catches him once he stops flying; running: " << r.Running();
    // The wall refills the tank: the flight starts again from the wall with jump held anew.
    auto* jet = r.Module<JetpackModule>("Jetpack");
    ASSERT_TRUE(jet);
    r.Step(40);
    EXPECT_FLOAT_EQ(jet->GetFuelAs01Factor(), 1.0f);
}

}  // namespace
}  // namespace velmar
