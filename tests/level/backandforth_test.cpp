#include "level/backandforth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

struct PatrolRig {
    PatrolRig() {
        Scene& scene = engine.ResetToEmptyScene("patrol", 2);
        parent = scene.CreateObject("Leg");
        object = scene.CreateObject("Boar", parent);
        patrol = object->AddComponent<backandforth>();
        patrol->back = {0, 0, 0};
        patrol->forth = {4, 0, 0};
    }
    // Steps, counting the half turns the object makes (its forward flips sign).
    int Steps(int n) {
        int turns = 0;
        for (int i = 0; i < n; ++i) {
            const float before = object->GetForward().z;
            engine.RunFixedStep();
            if (before * object->GetForward().z < 0.0f) ++turns;
            lowest = std::min(lowest, patrol->phase);
            highest = std::max(highest, patrol->phase);
        }
        return turns;
    }
    Engine engine;
    SceneObject* parent = nullptr;
    SceneObject* object = nullptr;
    backandforth* patrol = nullptr;
    float lowest = 1e9f;
    float highest = -1e9f;
};

TEST(Backandforth, ShuttlesBetweenItsEndsOvershootingByAtMostOneStepAndTurnsAboutAtEach) {
    PatrolRig rig;  // 0.01 phase per step: the phase passes 1 at step 101 (rounding), 0 at step 203
    EXPECT_EQ(rig.Steps(100), 0);
    EXPECT_EQ(rig.Steps(1), 1) << "turns about just past the far end";
    EXPECT_EQ(rig.patrol->phaseDirection, -1.0f);
    EXPECT_EQ(rig.Steps(101), 0);
    EXPECT_EQ(rig.Steps(1), 1) << "and just past the near end";
    EXPECT_EQ(rig.Steps(410), 4);
    const float stepChange = 0.02f * 0.5f;
    EXPECT_LE(rig.highest, 1.0f + stepChange + 1e-5f);
    EXPECT_GE(rig.lowest, -stepChange - 1e-5f);
    // Placed from the clamped phase: never beyond an end.
    const Vec3 p = rig.object->GetLocalPosition();
    EXPECT_GE(p.x, 0.0f);
    EXPECT_LE(p.x, 4.0f);
}

TEST(Backandforth, WithoutFlipKeepsItsFacingAndDeadStaysPut) {
    PatrolRig rig;
    rig.patrol->flip = false;
    EXPECT_EQ(rig.Steps(250), 0);
    EXPECT_EQ(rig.patrol->phaseDirection, 1.0f) << "two ends passed";
    rig.patrol->dead = true;
    const Vec3 at = rig.object->GetLocalPosition();
    const float phase = rig.patrol->phase;
    rig.Steps(50);
    EXPECT_EQ(rig.object->GetLocalPosition(), at);
    EXPECT_EQ(rig.patrol->phase, phase);
}

// A phase that starts beyond an end, or a speed that is not positive, must not lock the patrol at an end
// turning about every step: it turns back only when it moves outward past an end.
TEST(Backandforth, TurnsBackOnlyWhenMovingOutwardPastAnEnd) {
    struct Case {
        const char* name;
        float phase;
        float speed;
        float direction;
        int steps;
        int expectedTurns;
        float expectedX;  // local x after the steps (back 0, forth 4)
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"starts past forth, moving out",  1.5f,   0.5f,  1.0f, 150, 1, 4.0f * (1.51f - 148 * 0.01f)},
        {"starts past forth, moving in",   1.5f,   0.5f, -1.0f,  60, 0, 4.0f * (1.5f - 59 * 0.01f)},
        {"starts before back, moving in", -0.5f,   0.5f,  1.0f,  75, 0, 4.0f * (-0.5f + 74 * 0.01f)},
        {"no speed",                       0.0f,   0.0f,  1.0f,  50, 0, 0.0f},
        {"negative speed",                 0.505f, -0.5f, 1.0f,  60, 1, 4.0f * (0.505f - 0.51f + 8 * 0.01f)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatrolRig rig;
        rig.patrol->phase = c.phase;
        rig.patrol->speed = c.speed;
        rig.patrol->phaseDirection = c.direction;
        EXPECT_EQ(rig.Steps(c.steps), c.expectedTurns);
        EXPECT_NEAR(rig.object->GetLocalPosition().x, std::clamp(c.expectedX, 0.0f, 4.0f), 1e-3f);
    }
}

TEST(Backandforth, PatrolsInItsParentsFrame) {
    PatrolRig rig;
    rig.parent->SetPosition({10, 2, 0});
    rig.parent->SetRotation(Quat::AngleAxis(90.0f, Vec3::Up()));
    rig.Steps(50);  // halfway: local (2, 0, 0)
    const Vec3 world = rig.object->GetPosition();
    EXPECT_NEAR(world.x, 10.0f, 1e-4f);
    EXPECT_NEAR(world.y, 2.0f, 1e-4f);
    EXPECT_NEAR(world.z, -2.0f + 0.04f, 1e-3f);
}

}  // namespace
}  // namespace velmar
