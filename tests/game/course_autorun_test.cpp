// The auto-runner course (content/scenes/course_autorun.json, from content/courses/course_autorun.lvl): the
// hero runs by himself, and the recorded route, which only jumps, slides and sprints, reaches the finish
// under the course's 3-star time without a death. The on-screen controls show the runner's buttons.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "input/touch_controls.hpp"
#include "support/course_replay.hpp"
#include "support/course_source.hpp"

namespace velmar {
namespace {

TEST(CourseAutorun, TheCommittedSceneMatchesItsSource) {
    test::ExpectCourseSceneMatchesItsSource("autorun");
}

TEST(CourseAutorun, TheRouteOnlyJumpsSlidesAndSprintsAndTheHeroRunsToTheFinish) {
    test::CourseReplay course("autorun");
    ASSERT_TRUE(course.loaded);
    // Played on a phone: the screen was touched (the controls show only once a touch was seen).
    DeviceEvent touch;
    touch.type = DeviceEventType::PointerDown;
    touch.pointer = PointerKind::Touch;
    touch.x = 640;
    touch.y = 360;
    UiSystem::Find(course.engine)->HandleEvent(touch);
    Scene& scene = course.engine.GetActiveScene();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    auto* hero = scene.FindObjectsWithTag("Player").at(0)->GetComponent<CharacterControllerBase>();
    ASSERT_NE(hero, nullptr);
    PlayerInput* input = hero->GetPlayerInput();
    ASSERT_NE(input, nullptr);
    std::set<std::string> modules;
    bool died = false;
    bool alwaysRunning = true;
    float highest = 0.0f;
    while (course.TrackRunning() && !finish->HasFinished()) {
        died = course.FrameDied();
        if (died) break;
        // The track's axes are all 0: the auto-runner alone holds the hero's Move.
        const DirectionInput* move = input->GetDirectionInput("Move");
        if (course.engine.GetClock().GetStepCount() > 0) {
            alwaysRunning =
                alwaysRunning && move->GetIsBeingOverridden() && move->m_ClampedInput == Vec2(1, 0);
        }
        modules.insert(hero->GetRunningModuleName());
        highest = std::max(highest, hero->GetSceneObject().GetPosition().y);
    }
    EXPECT_FALSE(died);
    EXPECT_TRUE(finish->HasFinished());
    EXPECT_TRUE(alwaysRunning);
    for (const char* m : {"Slide", "Sprint"}) EXPECT_TRUE(modules.contains(m)) << m;
    EXPECT_GT(highest, 12.0f) << "jumped";
    ASSERT_NE(LevelTimer::levelTime.Get(), nullptr);
    const float time = LevelTimer::levelTime.Get()->time;
    EXPECT_GT(time, 5.0f);
    EXPECT_LT(time, 0.95f * 12.5f) << "the route earns 3 stars with 5 % to spare";

    const TouchControls* controls = scene.FindComponent<TouchControls>();
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(controls->GetControls(), nullptr);
    EXPECT_EQ(controls->GetControls()->GetName(), "RunnerControls");
    EXPECT_TRUE(controls->GetControls()->IsActiveInHierarchy());
    EXPECT_FALSE(scene.FindObject("PlayControls")->IsActiveInHierarchy());
}

}  // namespace
}  // namespace velmar
