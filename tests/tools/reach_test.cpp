// The reach tool's moves do what their names say: their heights are those the hero's jump, double jump and
// dash speeds give under gravity, stepped as the game steps them.
#include "reach/reach.hpp"

#include <gtest/gtest.h>

#include <string>

#include "character/grounded_character_controller.hpp"

namespace velmar {
namespace {

// The rise of a launch at speed v under gravity g, stepped at dt: the launch step moves at v, each later
// step first loses g·dt.
float SteppedRise(float v, float g, float dt) {
    float rise = 0.0f;
    for (; v > 0.0f; v -= g * dt) rise += v * dt;
    return rise;
}

TEST(Reach, TheMovesRiseAsTheHerosSpeedsAndGravityGive) {
    const GroundedCharacterController hero;  // the hero template keeps the controller's defaults
    constexpr float kDt = 0.02f;
    constexpr float kDoubleJump = 26.0f, kDash = 30.0f;
    const float jump = SteppedRise(hero.m_JumpVelocity, hero.m_Gravity, kDt);
    struct Case {
        const char* move;
        float height;
    };
    // clang-format off
    const Case cases[] = {
        {"full jump, running",             jump},
        {"full jump from a standstill",    jump},
        {"double jump, near the apex",     jump + SteppedRise(kDoubleJump, hero.m_Gravity, kDt)},
        {"dash straight up at the apex",   jump + SteppedRise(kDash, hero.m_Gravity, kDt)},
        {"dash forward at the apex",       jump},
        {"zipline jump-off (riding at 22)", jump},
    };
    // clang-format on
    for (const Case& c : cases) {
        bool found = false;
        for (const reach::MoveSpec& move : reach::TableMoves()) {
            if (move.name != c.move) continue;
            found = true;
            std::string error;
            const reach::Arc arc = reach::Measure(move, error);
            ASSERT_TRUE(error.empty()) << error;
            // Within a step's rise of the apex, which falls between steps.
            EXPECT_NEAR(arc.maxHeight, c.height, 0.05f) << c.move;
            // No drag, and air control adds nothing at running speed: the flight keeps its take-off speed.
            // The rope's top speed carries over into the jump.
            if (std::string(c.move).starts_with("zipline")) {
                EXPECT_GE(arc.takeoffSpeed, 21.99f);
            }
            if (std::string(c.move).starts_with("full jump, running")) {
                ASSERT_TRUE(arc.distance[0]);
                EXPECT_NEAR(*arc.distance[0], arc.takeoffSpeed * arc.airTime, 0.1f);
                // A plain jump's top is halfway along it, within a step's travel.
                EXPECT_NEAR(arc.apexDistance, *arc.distance[0] * 0.5f, arc.takeoffSpeed * kDt);
            }
        }
        EXPECT_TRUE(found) << c.move;
    }
}

TEST(Reach, TheSameStepRePressBoundsTheDoubleJumpAboveAHumanOne) {
    std::string error;
    int step = 0;
    const reach::Arc bound = reach::MeasureRepressBound(step, error);
    ASSERT_TRUE(error.empty()) << error;
    const GroundedCharacterController hero;
    // The rise left when the double jump fires adds to the double jump's own.
    EXPECT_GT(bound.maxHeight, SteppedRise(hero.m_JumpVelocity, hero.m_Gravity, 0.02f) + 12.0f);
    EXPECT_GT(step, 0);
}

}  // namespace
}  // namespace velmar
