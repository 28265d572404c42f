// The wall course's recorded route, replayed headless through the course scene: it reaches the finish
// without a death, and on the way every wall, ledge and edge module of the hero runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

TEST(CourseWalls, TheRecordedRouteUsesEveryWallAndLedgeModuleAndFinishes) {
    Log::SetEchoToStderr(false);
    const std::string content = VELMAR_CONTENT_DIR;
    std::string error;
    std::optional<InputTrack> track = ReadTrack(content + "/tracks/course_walls.track", &error);
    ASSERT_TRUE(track) << error;
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = content + "/templates"});
    engine.GetClock().SetFixedStep(track->fixedStep);
    engine.GetRandom().Seed(track->seed);
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    const int64_t endStep = track->EndStep();
    engine.AddService<InputService>(
        std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(std::move(*track))));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    engine.SetBuildList({{"menu", content + "/scenes/menu.json"}, {"results", content + "/scenes/results.json"}});
    ASSERT_TRUE(engine.LoadSceneFile(content + "/scenes/course_walls.json"));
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
        if (std::fabs(std::fabs(v.x) - 14.97f) < 0.05f && std::fabs(v.y - 34.93f) < 0.05f) ran.insert("WallJump");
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
