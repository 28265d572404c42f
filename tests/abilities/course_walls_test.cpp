// The wall course's recorded route, replayed headless through the course scene: it reaches the finish
// without a death, and on the way every wall, ledge and edge module of the hero runs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "support/course_replay.hpp"

namespace velmar {
namespace {

TEST(CourseWalls, TheRecordedRouteUsesEveryWallAndLedgeModuleAndFinishes) {
    test::CourseReplay course("walls");
    ASSERT_TRUE(course.loaded);
    Engine& engine = course.engine;
    const int64_t endStep = course.endStep;
    FinishLevel* finish = engine.GetActiveScene().FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    SceneObject* hero = engine.GetActiveScene().FindObjectsWithTag("Player").at(0);
    auto* character = hero->GetComponent<CharacterControllerBase>();
    ASSERT_NE(character, nullptr);
    ControlledCollider* body = character->GetCollider();

    std::set<std::string> ran;
    bool died = false;
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished()) {
        engine.RunFrame(1.0 / 60.0);
        ran.insert(character->GetRunningModuleName());
        // The two jumps live for one step: the selection after their move already drops them. They are
        // known by the velocity their step leaves (a jump step applies no gravity).
        const Vec2 v = body->GetVelocity();
        if (std::fabs(std::fabs(v.x) - 14.97f) < 0.05f && std::fabs(v.y - 34.93f) < 0.05f)
            ran.insert("WallJump");
        if (v.x == 0.0f && v.y == 24.0f) ran.insert("EdgeJump");
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            died = true;
            break;
        }
    }
    EXPECT_FALSE(died);
    EXPECT_TRUE(finish->HasFinished());
    for (const char* module : {"WallStick", "WallSlide", "WallJump", "WallRun", "WallClimb", "LedgeHang",
                               "EdgeClimb", "EdgeJump"}) {
        EXPECT_TRUE(ran.count(module)) << module << " never ran";
    }
}

}  // namespace
}  // namespace velmar
