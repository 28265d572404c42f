// The movement course (content/scenes/course_moves.json): its recorded route replays to the finish, and on
// the way every movement module of the hero runs, each showing its own sprite state on the hero's sprite.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "abilities/ability_module_manager.hpp"
#include "abilities/dash_module.hpp"
#include "abilities/double_jump_module.hpp"
#include "character/character_controller_base.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "platform/animation/animator_component.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "support/course_replay.hpp"

namespace velmar {
namespace {

TEST(CourseMoves, TheRecordedRouteUsesEveryMoveAndFinishes) {
    test::CourseReplay course("moves");
    ASSERT_TRUE(course.loaded);
    Engine& engine = course.engine;
    const int64_t endStep = course.endStep;
    FinishLevel* finish = engine.GetActiveScene().FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    auto* hero =
        engine.GetActiveScene().FindObjectsWithTag("Player").at(0)->GetComponent<CharacterControllerBase>();
    ASSERT_NE(hero, nullptr);
    auto* manager = dynamic_cast<AbilityModuleManager*>(hero->GetAbilityModuleManager());
    ASSERT_NE(manager, nullptr);
    auto* dash = dynamic_cast<DashModule*>(manager->GetModuleWithName("Dash"));
    auto* doubleJump = dynamic_cast<DoubleJumpModule*>(manager->GetModuleWithName("DoubleJump"));
    ASSERT_TRUE(dash && doubleJump);
    const double neverDashed = dash->GetLastDashTime();
    int doubleJumps = 0;
    int jumpsLeft = doubleJump->GetDoubleJumpsLeft();
    SceneObject* visual = engine.GetActiveScene().FindObject("Visual");
    ASSERT_NE(visual, nullptr);
    const Animator* sprite = visual->GetComponent<Animator>();
    ASSERT_NE(sprite, nullptr);
    std::set<std::string> modules;
    std::set<std::string> states;
    std::set<std::string> drawn;
    bool died = false;
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished()) {
        engine.RunFrame(1.0 / 60.0);
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            died = true;
            break;
        }
        modules.insert(hero->GetRunningModuleName());
        if (doubleJump->GetDoubleJumpsLeft() < jumpsLeft) ++doubleJumps;
        jumpsLeft = doubleJump->GetDoubleJumpsLeft();
        states.insert(hero->GetCurrentSpriteState());
        drawn.insert(sprite->CurrentState());
    }
    EXPECT_FALSE(died);
    EXPECT_TRUE(finish->HasFinished());
    ASSERT_NE(LevelTimer::levelTime.Get(), nullptr);
    EXPECT_GT(LevelTimer::levelTime.Get()->time, 10.0f);
    // The one-step moves end within their step, so they show in their modules' state.
    EXPECT_GT(dash->GetLastDashTime(), neverDashed);
    EXPECT_EQ(doubleJumps, 2) << "up the step, and over the dash gap";
    for (const char* m : {"Slide", "Crouch", "Sprint", "Jetpack"}) EXPECT_TRUE(modules.contains(m)) << m;
    for (const char* s : {"Slide", "Crouch", "Sprint", "Jetpack"}) EXPECT_TRUE(states.contains(s)) << s;
    // What the player sees: every move's own animation, the one-step dash and double jump included.
    for (const char* s : {"Slide", "Crouch", "Sprint", "Dash", "DoubleJump", "Jetpack"}) {
        EXPECT_TRUE(drawn.contains(s)) << s;
    }
}

}  // namespace
}  // namespace velmar
