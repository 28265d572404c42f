// The rides course (content/scenes/course_rides.json, from content/courses/course_rides.lvl): its recorded
// route replays to the finish without a death, and on the way the hero rides a rope, a skate rail and a
// sagging curved rope, is carried by a shuttle, a lift and a rocking plank, is launched into the back plane
// and comes back through a door.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "abilities/ability_module_manager.hpp"
#include "abilities/zipline_module.hpp"
#include "character/character_controller_base.hpp"
#include "collision/collision_state.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "level/balancer.hpp"
#include "level/curved_zipline.hpp"
#include "level/mover.hpp"
#include "level/plane_launch_trigger.hpp"
#include "level/runner_demo_path_mover.hpp"
#include "levelc/level_source.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "support/course_replay.hpp"
#include "support/course_source.hpp"

namespace velmar {
namespace {

TEST(CourseRides, TheCommittedSceneMatchesItsSource) {
    const auto expansion = test::ExpectCourseSceneMatchesItsSource("rides");
    // A missing expansion ends the test here, because the loop below reads through it.
    ASSERT_TRUE(expansion);
    // An unbridged gap is one the hero could not cross, so each gap in the layout has to name at
    // least one thing that carries him over it.
    for (const levels::Gap& g : expansion->gaps)
        EXPECT_FALSE(g.bridgedBy.empty()) << "gap after " << g.fromColumn;
}

// Replays the track frame by frame and drops a label into a set whenever a ride is noticed. One
// frame is enough for a label, repeats cost nothing, and the order of the rides is not checked.
TEST(CourseRides, TheRecordedRouteRidesEverythingAndFinishes) {
    test::CourseReplay course("rides");
    ASSERT_TRUE(course.loaded);
    Engine& engine = course.engine;
    const int64_t endStep = course.endStep;
    Scene& scene = engine.GetActiveScene();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    auto* hero = scene.FindObjectsWithTag("Player").at(0)->GetComponent<CharacterControllerBase>();
    ASSERT_NE(hero, nullptr);
    auto* manager = dynamic_cast<AbilityModuleManager*>(hero->GetAbilityModuleManager());
    ASSERT_NE(manager, nullptr);
    auto* zipline = dynamic_cast<ZiplineModule*>(manager->GetModuleWithName("Zipline"));
    ASSERT_NE(zipline, nullptr);
    ControlledCollider* body = hero->GetCollider();

    std::set<std::string> seen;
    bool died = false;
    float deepest = 0.0f;
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished()) {
        engine.RunFrame(1.0 / 60.0);
        // A stopped game clock is taken as a death. Leaving at once keeps the checks below from
        // waiting on a paused game.
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            died = true;
            break;
        }
        if (hero->GetRunningModuleName() == "Zipline") {
            const Zipline* rope = zipline->GetCurrentZipline();
            seen.insert(zipline->IsSkating() ? "skate rail" : "rope");
            // A curved rope adds its label on top of "rope" or "skate rail". The cast of a null
            // rope gives null, so that case adds nothing.
            if (dynamic_cast<const CurvedZipline*>(rope)) seen.insert("curved rope");
            // Sprite states are collected only while the zipline module runs, so the two states
            // expected below must have shown during a ride.
            seen.insert(std::string("state ") + hero->GetCurrentSpriteState());
        }
        if (body->IsGrounded()) {
            // The hero can be grounded with no ground object to report, hence the null check
            // before asking what carries him.
            if (SceneObject* ground = body->GetGroundedInfo().GetGroundTransform()) {
                if (ground->GetComponent<Mover>()) seen.insert("shuttle");
                if (ground->GetComponent<RunnerDemoPathMover>()) seen.insert("lift");
                if (ground->GetComponent<Balancer>()) seen.insert("rocking plank");
            }
        }
        if (PlaneLaunchTrigger::IsAnyLaunching(scene)) seen.insert("launch");
        const float z = hero->GetSceneObject().GetPosition().z;
        deepest = std::max(deepest, z);
        // Depth 7.9 has to be reached before a return counts, otherwise the start at z 0 would
        // pass for one. The return must be exact: z 0.0, not merely close to it.
        if (deepest > 7.9f && z == 0.0f) seen.insert("door back to the front");
    }
    EXPECT_FALSE(died);
    EXPECT_TRUE(finish->HasFinished());
    // The tolerance works both ways: a launch that falls short of 8 fails, and so does one that
    // overshoots it.
    EXPECT_NEAR(deepest, 8.0f, 1e-4f) << "the back plane";
    for (const char* what : {"rope", "skate rail", "curved rope", "state Zipline", "state Skateline",
                             "shuttle", "lift", "rocking plank", "launch", "door back to the front"}) {
        EXPECT_TRUE(seen.contains(what)) << what;
    }
    ASSERT_NE(LevelTimer::levelTime.Get(), nullptr);
    EXPECT_GT(LevelTimer::levelTime.Get()->time, 15.0f);
}

}  // namespace
}  // namespace velmar
