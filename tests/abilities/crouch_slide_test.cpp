#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "abilities/crouching_module.hpp"
#include "abilities/move_rig.hpp"
#include "abilities/sliding_module.hpp"
#include "collision/capsule_volume_integrity.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

using test::MoveRig;
using test::TestCourse;

constexpr float kDt = 0.02f;
constexpr float kCrouchLength = 0.4f;
constexpr float kStandLength = 1.5f;

// A floor at y = 0 and a tunnel 1 unit high from x = 4 to x = 12.
void Tunnel(TestCourse& c) {
    c.Floor(0.0f, -100.0f, 200.0f);
    c.Box({8.0f, 3.0f, 0.0f}, {8.0f, 4.0f, 4.0f});
}
constexpr float kTunnelEnd = 12.0f;

// The same, long enough for a slide to stop inside: x = 4 to x = 30.
void LongTunnel(TestCourse& c) {
    c.Floor(0.0f, -100.0f, 200.0f);
    c.Box({17.0f, 3.0f, 0.0f}, {26.0f, 4.0f, 4.0f});
}
constexpr float kLongTunnelEnd = 30.0f;

float Length(MoveRig& r) { return r.collider->GetLength(); }

TEST(CrouchModule, CrouchesUnderALowCeilingAndStandsOnlyWhereThereIsRoom) {
    struct Case {
        const char* name;
        bool useStick;         // crouch with Move pointing down instead of the button
        bool releaseInside;    // let go of crouch once inside the tunnel
        bool pressJumpInside;  // press jump just before the way out
    };
    const std::vector<Case> cases = {
        {"button, held through", false, false, false},
        {"button, released inside", false, true, false},
        {"stick, released inside", true, true, false},
        {"jump pressed inside", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r(Tunnel, {0.0f, 0.0f, 0.0f}, {"Crouch"},
                  c.useStick ? std::vector<std::string>{"Crouch"} : std::vector<std::string>{});
        r.Step(5);
        const Vec2 push = c.useStick ? Vec2{0.5f, -0.85f} : Vec2{1.0f, 0.0f};
        if (!c.useStick) r.Button("Crouch", true);
        r.Move(push);
        r.Step();
        EXPECT_EQ(r.Running(), "Crouch");
        EXPECT_FLOAT_EQ(Length(r), kCrouchLength);
        EXPECT_NEAR(r.Feet().y, 0.0f, 0.02f) << "the capsule shrinks from the top";
        // Creeping speed stays at the crouch limit (5 plus one step of acceleration).
        ASSERT_GT(r.StepUntil([&] { return r.P().x > 6.0f; }, 200), 0);
        EXPECT_LT(r.V().x, 5.0f + 40.0f * kDt + 1e-3f);
        EXPECT_GT(r.V().x, 4.0f);
        if (c.releaseInside) {
            r.Button("Crouch", false);
            r.Move({1.0f, 0.0f});
        }
        bool jumped = false;
        bool pressed = false;
        bool stoodInside = false;
        double standTime = -1.0;
        float standX = 0.0f;
        for (int i = 0; i < 200; ++i) {
            if (c.pressJumpInside && !pressed && r.P().x > kTunnelEnd + 0.25f - 0.3f) {
                r.Button("Jump", true);
                pressed = true;
            }
            r.Step();
            const bool underCeiling = r.P().x + 0.25f > 4.0f && r.P().x - 0.25f < kTunnelEnd;
            if (underCeiling && Length(r) > kCrouchLength + 1e-4f) stoodInside = true;
            if (r.V().y > 10.0f) jumped = true;
            if (standTime < 0.0 && Length(r) > kStandLength - 1e-4f) {
                standTime = r.Now();
                standX = r.P().x;
            }
        }
        EXPECT_FALSE(stoodInside);
        if (c.releaseInside) {
            ASSERT_GT(standTime, 0.0) << "stands up once clear";
            EXPECT_GT(standX - 0.25f, kTunnelEnd - 0.05f) << "at the first place with room";
            EXPECT_LT(standX - 0.25f, kTunnelEnd + 0.3f);
            EXPECT_NE(r.Running(), "Crouch");
        } else {
            EXPECT_EQ(r.Running(), "Crouch") << "still crouching while wanted";
        }
        EXPECT_EQ(jumped, c.pressJumpInside) << "a jump waits for room, within the jump cache";
    }
}

TEST(CrouchModule, ShowsCrouchWhileMovingAndCrouchIdleAtRest) {
    MoveRig r([](TestCourse& c) { c.Floor(0.0f); }, {0.0f, 0.0f, 0.0f}, {"Crouch"});
    r.Step(3);
    r.Button("Crouch", true);
    r.Step(3);
    EXPECT_EQ(r.controller->GetCurrentSpriteState(), "CrouchIdle");
    r.Move({-1.0f, 0.0f});
    r.Step(3);
    EXPECT_EQ(r.controller->GetCurrentSpriteState(), "Crouch");
    EXPECT_LT(r.V().x, 0.0f);
}

// Runs right at full speed on the floor, then holds crouch.
void RunAndCrouch(MoveRig& r, int runSteps = 40) {
    r.Step(3);
    r.Move({1.0f, 0.0f});
    r.Step(runSteps);
    r.Button("Crouch", true);
}

TEST(SlideModule, StartsFastCoastsWithFrictionAndEndsBelowTheLowestSpeed) {
    struct Case {
        const char* name;
        int runSteps;            // run-up before crouching
        bool slides;             // fast enough to start
        const char* afterSlide;  // module once the slide ends, crouch still held
    };
    const std::vector<Case> cases = {
        {"full speed", 40, true, "Crouch"},
        {"just above the start speed", 7, true, "Crouch"},
        {"too slow to start", 3, false, "Crouch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r([](TestCourse& t) { t.Floor(0.0f, -100.0f, 400.0f); }, {0.0f, 0.0f, 0.0f},
                  {"Crouch", "Slide"});
        RunAndCrouch(r, c.runSteps);
        const float startSpeed = r.V().Length();
        EXPECT_EQ(startSpeed >= 10.0f, c.slides) << startSpeed;
        r.Step();
        if (!c.slides) {
            EXPECT_EQ(r.Running(), "Crouch");
            continue;
        }
        EXPECT_EQ(r.Running(), "Slide");
        EXPECT_EQ(r.controller->GetCurrentSpriteState(), "Slide");
        EXPECT_FLOAT_EQ(Length(r), kCrouchLength);
        // No input force: only friction (10 per second) slows the slide on flat ground.
        float previous = r.V().x;
        int steps = 0;
        while (r.Running() == "Slide" && steps < 200) {
            r.Step();
            ++steps;
            if (r.Running() == "Slide") {
                EXPECT_NEAR(previous - r.V().x, 10.0f * kDt, 1e-3f) << "step " << steps;
                EXPECT_GE(r.V().x, 4.0f - 10.0f * kDt);
            }
            previous = r.V().x;
        }
        EXPECT_EQ(r.Running(), c.afterSlide);
        EXPECT_LT(r.V().x, 4.0f + 1e-3f);
        EXPECT_NEAR(static_cast<float>(steps), (startSpeed - 4.0f) / (10.0f * kDt), 2.0f);
        // Letting go stands the hero up.
        r.Button("Crouch", false);
        r.Step(2);
        EXPECT_FLOAT_EQ(Length(r), kStandLength);
    }
}

TEST(SlideModule, LettingGoOfCrouchEndsTheSlideInTheOpen) {
    MoveRig r([](TestCourse& t) { t.Floor(0.0f, -100.0f, 400.0f); }, {0.0f, 0.0f, 0.0f}, {"Crouch", "Slide"});
    RunAndCrouch(r);
    r.Step(5);
    ASSERT_EQ(r.Running(), "Slide");
    r.Button("Crouch", false);
    r.Step();
    EXPECT_EQ(r.Running(), "Default");
    EXPECT_FLOAT_EQ(Length(r), kStandLength);
}

TEST(SlideModule, GainsSpeedDownASlope) {
    MoveRig r(
        [](TestCourse& t) {
            t.Slope({0.0f, 0.0f, 0.0f}, -20.0f, 400.0f);
        },
        {0.0f, 0.05f, 0.0f}, {"Slide"});
    RunAndCrouch(r, 15);
    r.Step(2);
    ASSERT_EQ(r.Running(), "Slide");
    const float before = r.V().Length();
    r.Step(20);
    EXPECT_EQ(r.Running(), "Slide");
    // Slide gravity along the slope (50 sin 20 = 17.1 per second) beats friction (10).
    EXPECT_NEAR(r.V().Length() - before, 20.0f * kDt * (50.0f * std::sin(20.0f * kDegToRad) - 10.0f), 0.5f);
}

// A slide into the tunnel that slows to a stop inside it. The hero never stands up into the ceiling:
// a crouch that can take over does; with none (or a locked one), the slide goes on, and the move input
// lets the hero creep out instead of being stuck for good.
TEST(SlideModule, UnderALowCeilingNeverStandsUpAndCanAlwaysCreepOut) {
    struct Case {
        const char* name;
        std::vector<std::string> modules;
        bool lockCrouch;
        const char* inTunnel;  // the module once the slide is slow
    };
    const std::vector<Case> cases = {
        {"crouch takes over", {"Crouch", "Slide"}, false, "Crouch"},
        {"no crouch module", {"Slide"}, false, "Slide"},
        {"crouch locked", {"Crouch", "Slide"}, true, "Slide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveRig r(LongTunnel, {-10.0f, 0.0f, 0.0f}, c.modules);
        auto* integrity = r.collider->GetSceneObject().AddComponent<CapsuleVolumeIntegrity>();
        (void)integrity;
        if (c.lockCrouch) r.manager->GetModuleWithName("Crouch")->SetLocked(true);
        r.Step(3);
        r.Move({1.0f, 0.0f});
        r.Step(25);
        r.Button("Crouch", true);
        r.Move({0.0f, 0.0f});
        ASSERT_GT(r.StepUntil([&] { return r.P().x > 5.0f; }, 100), 0);
        EXPECT_EQ(r.Running(), "Slide");
        // Let go of everything: the slide slows below its lowest speed inside the tunnel.
        r.Button("Crouch", false);
        r.Step(120);
        EXPECT_LT(r.P().x, kLongTunnelEnd - 1.0f) << "stopped inside";
        EXPECT_EQ(r.Running(), c.inTunnel);
        EXPECT_FLOAT_EQ(Length(r), kCrouchLength) << "no standing up into the ceiling";
        EXPECT_FALSE(Log::Contains("squish")) << "no squish";
        // Pushing right gets the hero out, where he stands up.
        r.Move({1.0f, 0.0f});
        ASSERT_GT(r.StepUntil([&] { return Length(r) > kStandLength - 1e-4f; }, 400), 0);
        EXPECT_GT(r.P().x - 0.25f, kLongTunnelEnd - 0.05f);
        EXPECT_EQ(r.Running(), "Default");
    }
}

}  // namespace
}  // namespace velmar
