// The hover course (content/scenes/course_hover.json, from content/courses/course_hover.lvl): the hovering
// hero floats without gravity, and the recorded route flies him over and under pillars, past needles and
// through a tunnel to the finish without touching anything.
#include <gtest/gtest.h>

#include <string>

#include "character/hover_character_controller.hpp"
#include "collision/collision_state.hpp"
#include "collision/controlled_collider.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "input/touch_controls.hpp"
#include "support/course_replay.hpp"
#include "support/course_source.hpp"

namespace velmar {
namespace {

TEST(CourseHover, TheCommittedSceneMatchesItsSource) {
    test::ExpectCourseSceneMatchesItsSource("hover");
}

TEST(CourseHover, TheRouteFliesThroughTheCaveToTheFinish) {
    test::CourseReplay course("hover");
    ASSERT_TRUE(course.loaded);
    Scene& scene = course.engine.GetActiveScene();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    auto* hero = scene.FindObjectsWithTag("Player").at(0)->GetComponent<HoverCharacterController>();
    ASSERT_NE(hero, nullptr);
    ControlledCollider* body = hero->GetCollider();
    const Vec3 start = hero->GetSceneObject().GetPosition();
    bool died = false;
    bool touched = false;
    float highest = start.y;
    while (course.TrackRunning() && !finish->HasFinished()) {
        died = course.FrameDied();
        if (died) break;
        // Once off the floor he starts on, the route keeps clear of every pillar, the floor, the ceiling
        // and the needles.
        highest = std::max(highest, hero->GetSceneObject().GetPosition().y);
        if (highest > start.y + 0.5f) {
            touched = touched || body->IsGrounded() || body->GetSideCastInfo().m_HasHitSide;
        }
    }
    EXPECT_FALSE(died);
    EXPECT_FALSE(touched);
    EXPECT_TRUE(finish->HasFinished());
    EXPECT_GT(highest, start.y + 12.0f) << "flew up over the pillars";
    ASSERT_NE(LevelTimer::levelTime.Get(), nullptr);
    EXPECT_LT(LevelTimer::levelTime.Get()->time, 0.95f * 15.0f) << "3 stars with 5 % to spare";

    // The flyer's arrows are the controls shown.
    const TouchControls* controls = scene.FindComponent<TouchControls>();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->GetControls()->GetName(), "FlyControls");
    EXPECT_EQ(Log::Count("Requesting a button input that is not defined"), 0);
}

}  // namespace
}  // namespace velmar
