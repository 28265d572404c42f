// The demonstration scene of several courses (content/scenes/course_demo.json): its recorded route replays
// through all four courses in order (ladder, net, planks, pool) to the finish, with every climbing,
// dropping and swimming move on the way; and its debug buttons switch courses.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "character/character_controller_base.hpp"
#include "character/grounded_character_controller.hpp"
#include "collision/controlled_capsule_collider.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/in_scene_level_switcher.hpp"
#include "game/level_timer.hpp"
#include "level/one_way_platform.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/debug_gui.hpp"
#include "platform/ui/ui_driver.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

const std::string kContent = VELMAR_CONTENT_DIR;

// Registers what the scene's scripts rely on, so call it before loading a scene. Preferences live
// in memory and nothing carries over between tests. The course scene is not in the build list,
// which is why the tests load it by path.
void UseGameServices(Engine& engine) {
    UseSceneFiles(engine, {.templateDirectory = kContent + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    engine.SetBuildList(
        {{"menu", kContent + "/scenes/menu.json"}, {"results", kContent + "/scenes/results.json"}});
}

// Replays the track frame by frame and collects what the hero did on the way, then checks the
// collected sets after the loop. Sampling is needed because modules, states and ignored planks
// come and go during the run.
TEST(CourseDemo, TheRecordedRouteRunsThroughEveryCourseToTheFinish) {
    Log::SetEchoToStderr(false);
    std::string error;
    std::optional<InputTrack> track = ReadTrack(kContent + "/tracks/course_demo.track", &error);
    ASSERT_TRUE(track) << error;
    Engine engine;
    // The replay needs the fixed step and random seed of the recording, set before the scene
    // loads, or the same inputs could lead the hero elsewhere.
    engine.GetClock().SetFixedStep(track->fixedStep);
    engine.GetRandom().Seed(track->seed);
    // Read now because the track is moved into the input device just below and must not be used
    // afterwards.
    const int64_t endStep = track->EndStep();
    engine.AddService<InputService>(
        std::make_unique<InputService>(std::make_unique<ScriptedInputDevice>(std::move(*track))));
    UseGameServices(engine);
    ASSERT_TRUE(engine.LoadSceneFile(kContent + "/scenes/course_demo.json"));
    Scene& scene = engine.GetActiveScene();
    FinishLevel* finish = scene.FindComponent<FinishLevel>();
    InSceneLevelSwitcher* switcher = scene.FindComponent<InSceneLevelSwitcher>();
    ASSERT_TRUE(finish && switcher);
    ASSERT_EQ(switcher->m_Levels.size(), 4u);
    SceneObject* hero = scene.FindObjectsWithTag("Player").at(0);
    auto* character = hero->GetComponent<GroundedCharacterController>();
    ASSERT_NE(character, nullptr);
    // The planks are asked about the hero's body collider, which is reached through the capsule
    // type, so any other collider type ends the test here.
    auto* capsule = dynamic_cast<ControlledCapsuleCollider*>(character->GetCollider());
    ASSERT_NE(capsule, nullptr);
    Collider* body = capsule->GetBodyCollider();
    const std::vector<OneWayPlatform*> planks = scene.FindComponents<OneWayPlatform>();
    ASSERT_EQ(planks.size(), 4u);

    // A drop-down lasts one step; it is known by its push down, a jump with a falling velocity.
    int drops = 0;
    // The listener reads the velocity at the moment of the event: an ordinary jump moves upward
    // and is not counted. Looking once per frame could miss a drop.
    character->OnJump.AddListener(*character, [&] {
        if (character->GetCollider()->GetVelocity().y < 0.0f) ++drops;
    });
    std::set<std::string> ran, states;
    // A set, because a plank may ignore the hero for many frames but should count once.
    std::set<const OneWayPlatform*> passed;
    // Starts with the current course, so the list has a last element to compare with and the
    // expected order begins with 0.
    std::vector<int> courses{switcher->GetCurrentIndex()};
    bool died = false;
    // Stops at the finish or after the last recorded step, so a route that goes astray fails the
    // checks below instead of running on.
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished()) {
        engine.RunFrame(1.0 / 60.0);
        ran.insert(character->GetRunningModuleName());
        states.insert(character->GetCurrentSpriteState());
        for (const OneWayPlatform* p : planks)
            if (p->IsIgnoringCollider(body)) passed.insert(p);
        // Adds an entry only when the index changes, so the list shows the order of visits and not
        // the time spent. Going back to an earlier course would add an extra entry.
        if (switcher->GetCurrentIndex() != courses.back()) courses.push_back(switcher->GetCurrentIndex());
        // A time scale of zero is taken as the sign of a death, and the run ends there.
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            died = true;
            break;
        }
    }
    EXPECT_FALSE(died);
    EXPECT_TRUE(finish->HasFinished());
    EXPECT_EQ(courses, (std::vector<int>{0, 1, 2, 3})) << "each course once, never restarted by a fall";
    for (const char* module : {"LadderClimb", "NetClimb", "Swim"}) EXPECT_TRUE(ran.count(module)) << module;
    for (const char* state : {"Climb", "Swim"}) EXPECT_TRUE(states.count(state)) << state;
    EXPECT_EQ(drops, 2) << "down through the two planks of course 3";
    // Equal sizes are enough, since the set only ever receives pointers from planks.
    EXPECT_EQ(passed.size(), planks.size()) << "every plank let the hero through once";
}

// Switches courses by a debug button and then by the on-screen Restart button, with no recorded
// input. Positions are compared with the start point of the chosen level.
TEST(CourseDemo, TheDebugButtonsAndTheRestartButtonSwitchCourses) {
    Log::SetEchoToStderr(false);
    Engine engine;
    UseGameServices(engine);
    DebugGuiLayer& debug = UseDebugGui(engine);
    ASSERT_TRUE(engine.LoadSceneFile(kContent + "/scenes/course_demo.json"));
    Scene& scene = engine.GetActiveScene();
    InSceneLevelSwitcher* switcher = scene.FindComponent<InSceneLevelSwitcher>();
    ASSERT_NE(switcher, nullptr);
    SceneObject* hero = scene.FindObjectsWithTag("Player").at(0);
    engine.RunFrame(1.0 / 60.0);
    // One debug button for each of the four courses, drawn during the frame just run.
    ASSERT_EQ(debug.LastPass().size(), 4u);
    // The click is only queued and takes effect in the next frame. Button labels count from 1, so
    // "3" selects index 2.
    debug.QueueClick("3");
    engine.RunFrame(1.0 / 60.0);
    const SceneObject* start = switcher->m_Levels[2]->m_StartPoint.Get();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(switcher->GetCurrentIndex(), 2);
    EXPECT_NEAR(hero->GetPosition().x, start->GetPosition().x, 0.01f);
    // The camera rig came along.
    EXPECT_NEAR(switcher->m_Camera->GetPosition().x, start->GetPosition().x, 1.0f);
    // Away from it, once the start's cover has gone, the Restart button brings the hero back.
    for (int i = 0; i < 40; ++i) engine.RunFrame(1.0 / 60.0);
    // Moves the hero 8 units away first; if he still stood at the start, the position check after
    // the restart would pass without the button doing anything.
    hero->GetComponent<CharacterControllerBase>()->SetPosition(start->GetPosition() + Vec3{8, 0, 0});
    ASSERT_TRUE(UiDriver(engine).ClickButton("RestartButton"));
    engine.RunFrame(1.0 / 60.0);
    EXPECT_NEAR(hero->GetPosition().x, start->GetPosition().x, 0.01f);
}

}  // namespace
}  // namespace velmar
