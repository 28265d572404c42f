// The hovering character: input acceleration in both axes, quadratic drag, braking whenever the input does
// not push along the motion, and a stop at exactly (0, 0).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "character/hover_character_controller.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"
#include "support/test_course.hpp"

namespace velmar {
namespace {

using test::TestCourse;

constexpr float kDt = 0.02f;

// The rule as one step of the formula, for the expected values.
float DragLoss(float speed, float k) { return 0.5f * speed * speed * k * kDt; }

// The rule alone, on a controller that is never placed in a scene.
std::unique_ptr<HoverCharacterController> Tuned(float input, float drag, float stopping) {
    auto c = std::make_unique<HoverCharacterController>();
    c->m_InputModifier = input;
    c->m_DragConstant = drag;
    c->m_StoppingPower = stopping;
    return c;
}

TEST(HoverController, FullInputAcceleratesToTheTerminalSpeedInAnyDirection) {
    struct Case {
        Vec2 input;
        float drag;
    };
    // clang-format off
    const Case cases[] = {{{1, 0}, 0.4f}, {{0, 1}, 0.4f}, {{-0.6f, -0.8f}, 0.4f}, {{1, 0}, 2.0f}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.x << "," << c.input.y << " drag " << c.drag);
        const auto hover = Tuned(40.0f, c.drag, 30.0f);
        Vec2 v = hover->HoverVelocity({}, c.input, kDt);
        // The first step from rest: no drag yet, the whole push.
        EXPECT_FLOAT_EQ(v.x, c.input.x * 40.0f * kDt);
        EXPECT_FLOAT_EQ(v.y, c.input.y * 40.0f * kDt);
        float previous = v.Length();
        for (int i = 0; i < 2000; ++i) {
            v = hover->HoverVelocity(v, c.input, kDt);
            EXPECT_GE(v.Length(), previous - 1e-4f);  // never slows under a steady push
            previous = v.Length();
        }
        // Terminal speed: 0.5 x drag x speed^2 = push.
        EXPECT_NEAR(v.Length(), std::sqrt(2.0f * 40.0f / c.drag), 0.02f);
        EXPECT_NEAR(Dot(v.Normalized(), c.input), 1.0f, 1e-5f);
    }
}

TEST(HoverController, WithoutInputItBrakesAndStopsAtExactlyZero) {
    struct Case {
        Vec2 start;
        float drag;
        float stopping;
    };
    // clang-format off
    const Case cases[] = {
        {{5, 0}, 0.4f, 30.0f},
        {{-3, 4}, 0.0f, 30.0f},
        {{0, -12}, 0.4f, 30.0f},
        {{1e-6f, 0}, 0.0f, 0.0f},     // too slow to have a direction: a stop, not a crawl forever
        {{20, 0}, 1000.0f, 0.0f},     // a drag that would throw it backwards stops it instead
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " drag " << c.drag);
        const auto hover = Tuned(40.0f, c.drag, c.stopping);
        Vec2 v = c.start;
        // The first step: drag, then the full braking step along the motion.
        const Vec2 first = hover->HoverVelocity(v, {}, kDt);
        const float expected = c.start.Length() - DragLoss(c.start.Length(), c.drag) - c.stopping * kDt;
        if (expected > 0.0f && c.start.Length() > kNormalizeEpsilon) {
            EXPECT_NEAR(first.Length(), expected, 1e-4f);
        } else {
            EXPECT_EQ(first, Vec2::Zero());
        }
        int steps = 0;
        while (!(v == Vec2::Zero()) && steps < 100000) {
            const Vec2 next = hover->HoverVelocity(v, {}, kDt);
            // Neither drag nor braking ever reverses the motion.
            EXPECT_GE(Dot(next, c.start), 0.0f);
            EXPECT_LE(next.Length(), v.Length());
            v = next;
            ++steps;
        }
        EXPECT_EQ(v, Vec2::Zero());
        EXPECT_EQ(hover->HoverVelocity(v, {}, kDt), Vec2::Zero());
    }
}

TEST(HoverController, InputAcrossTheMotionDoesNotBrake) {
    const auto hover = Tuned(40.0f, 0.4f, 30.0f);
    const Vec2 v = hover->HoverVelocity({5, 0}, {0, 1}, kDt);
    // The push makes the motion point partly up: it runs along the push, so only drag slows it.
    EXPECT_NEAR(v.x, 5.0f - DragLoss(5.0f, 0.4f), 1e-5f);
    EXPECT_NEAR(v.y, 40.0f * kDt, 1e-5f);
}

TEST(HoverController, ReversingTheInputBrakesAndPushesTogetherUntilItTurns) {
    const auto hover = Tuned(40.0f, 0.0f, 30.0f);
    Vec2 v{5, 0};
    int turnedAt = -1;
    for (int i = 0; i < 20 && turnedAt < 0; ++i) {
        const Vec2 next = hover->HoverVelocity(v, {-1, 0}, kDt);
        if (next.x > 0.0f) {
            // Both at once: the push (0.8) and the braking (0.6) per step.
            EXPECT_NEAR(next.x, v.x - 40.0f * kDt - 30.0f * kDt, 1e-5f);
        } else {
            turnedAt = i;
        }
        v = next;
    }
    // 5 / 1.4 per step: the motion turns on the fourth step, by no more than that step's push (the braking
    // stops at zero, never past it); from then on the input pushes along the motion and nothing brakes.
    EXPECT_EQ(turnedAt, 3);
    EXPECT_LE(v.x, 0.0f);
    EXPECT_GE(v.x, -40.0f * kDt - 1e-5f);
    const Vec2 after = hover->HoverVelocity(v, {-1, 0}, kDt);
    EXPECT_NEAR(after.x, v.x - 40.0f * kDt, 1e-5f);
}

// A hovering character in a small box of walls: the input drives it through the player input, the collider
// stops it at the walls, and without a bound "Move" it reports that once and only brakes.
struct HoverRig {
    explicit HoverRig(bool withMove) {
        course.Floor(0.0f, -20.0f, 20.0f);
        course.Ceiling(10.0f, -20.0f, 20.0f);
        course.Wall(8.0f, true, -1.0f, 11.0f);
        collider = &course.AddHero({0, 5, 0});
        SceneObject& o = collider->GetSceneObject();
        controller = static_cast<HoverCharacterController*>(
            o.AttachComponentUninitialised(std::make_unique<HoverCharacterController>()));
        controller->m_ControlledCollider = collider;
        input = static_cast<PlayerInput*>(o.AttachComponentUninitialised(std::make_unique<PlayerInput>()));
        if (withMove) input->EnsureJumpAndMoveInputsAreSet();
        input->m_CharacterController = controller;
        course.GetScene().ActivateLoadedComponents();
    }
    TestCourse course;
    ControlledCapsuleCollider* collider = nullptr;
    HoverCharacterController* controller = nullptr;
    PlayerInput* input = nullptr;
};

TEST(HoverController, FliesWithoutGravityAndStopsAtAWall) {
    Log::SetEchoToStderr(false);
    HoverRig rig(true);
    // Left alone it floats where it is.
    rig.course.Step(50);
    EXPECT_FLOAT_EQ(rig.collider->GetSceneObject().GetPosition().y, 5.0f);
    DirectionInput* move = rig.input->GetDirectionInput("Move");
    ASSERT_NE(move, nullptr);
    move->SetOverride(true, {1, 0});
    rig.course.Step(150);
    const Vec3 p = rig.collider->GetSceneObject().GetPosition();
    EXPECT_NEAR(p.x, 8.0f - 0.25f, 0.05f);  // against the wall's face
    EXPECT_NEAR(p.y, 5.0f, 1e-4f);
    move->SetOverride(true, {0, 0});
    rig.course.Step(100);
    EXPECT_EQ(rig.collider->m_Velocity, Vec2::Zero());
}

TEST(HoverController, WithoutAMoveInputItReportsOnceAndOnlyBrakes) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    HoverRig rig(false);
    EXPECT_EQ(Log::Count("Move input not set up in character input"), 1);
    rig.collider->m_Velocity = {3, 0};
    rig.course.Step(20);
    EXPECT_EQ(rig.collider->m_Velocity, Vec2::Zero());
    EXPECT_EQ(Log::Count("Move input not set up in character input"), 1);
}

}  // namespace
}  // namespace velmar
