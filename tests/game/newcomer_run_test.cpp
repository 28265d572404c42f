// A newcomer's run through the real scenes: the menu (after the story) starts level 1 from its button
// through the transition screen, the level's recorded route reaches the finish line, and the results scene
// shows the time and the stars.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/input/scripted_input_device.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/services/local_game_services.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"
#include "services/game_services.hpp"

namespace velmar {
namespace {

// The level's route, replayed from the step at which the level started.
std::optional<InputTrack> ShiftedTrack(const std::string& file, int64_t offset) {
    // Only lines that begin with a digit carry a step number and are shifted; everything else is
    // copied as it stands. With an offset of 430, a line "12 x" becomes "442 x".
    std::ifstream in(file);
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
        // The cast matters because std::isdigit is undefined for a negative char, which a byte
        // outside ASCII can be.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            const size_t space = line.find(' ');
            // The second substr starts at the space itself, so the separator survives. A line that
            // starts with a digit must contain a space, since substr with npos throws
            // std::out_of_range.
            line = std::to_string(std::stoll(line.substr(0, space)) + offset) + line.substr(space);
        }
        out << line << "\n";
    }
    return ParseTrack(out.str(), file);
}

// Neutral until the route is handed over.
class HandOverDevice final : public InputDevice {
public:
    // Null until the test sets it, and each getter that reads it then answers 0, false or a
    // default StepButtonState.
    std::unique_ptr<ScriptedInputDevice> route;
    int64_t step = 0;

    float GetAxis(std::string_view n) const override { return route ? route->GetAxis(n) : 0.0f; }
    bool GetButton(std::string_view n) const override { return route && route->GetButton(n); }
    bool GetButtonDown(std::string_view n) const override { return route && route->GetButtonDown(n); }
    bool GetButtonUp(std::string_view n) const override { return route && route->GetButtonUp(n); }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view) const override { return false; }
    bool GetKeyUp(std::string_view) const override { return false; }
    // The id follows the step counter that StepFeed writes, so it changes whenever a new fixed
    // step begins.
    uint64_t GetStateId() const override { return static_cast<uint64_t>(step); }
    bool DeliversPerStep() const override { return true; }
    StepButtonState GetStepButton(std::string_view n) const override {
        return route ? route->GetStepButton(n) : StepButtonState{};
    }
};

// Keeps the device on the engine's own step count, the same numbering that ShiftedTrack adds to
// the route. It only refers to the device, which must outlive the calls made here.
class StepFeed final : public EngineService {
public:
    explicit StepFeed(HandOverDevice& d) : device(d) {}
    void OnFixedStepBegin(Engine& engine) override {
        device.step = static_cast<int64_t>(engine.GetClock().GetStepCount());
        // The counter advances from the first step, but there is nothing to replay until the test
        // hands over a route.
        if (device.route) device.route->BeginFixedStep(device.step);
    }
    HandOverDevice& device;
};

TEST(NewcomerRun, MenuStartsLevelOneWhichFinishesIntoTheResults) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    auto store = std::make_unique<MemoryPrefsStore>();
    // The raw pointer is taken before the store moves into GamePrefs, so the test can read what
    // the game saved.
    MemoryPrefsStore* prefs = store.get();
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
    engine.AddService<GameServicesClient>(
        std::make_unique<LocalGameServices>(std::filesystem::path(), MakeGameServicesCatalogue()));
    auto device = std::make_unique<HandOverDevice>();
    HandOverDevice* input = device.get();
    // StepFeed binds to the device while the local unique_ptr still owns it. Moving that pointer
    // into InputService changes the owner, not the address, so both the reference and the input
    // pointer stay good.
    engine.AddService<StepFeed>(std::make_unique<StepFeed>(*input));
    engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
    // The position in this list is the build index: menu 0, results 1, level01 2. The expected
    // levelAt values and the index check after the finish depend on this order.
    engine.SetBuildList({{"menu", scenes + "menu.json"},
                         {"results", scenes + "results.json"},
                         {"level01", scenes + "level01.json"}});
    auto frames = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.RunFrame(1.0 / 60.0);
    };

    ASSERT_TRUE(engine.LoadScene(0));
    frames(7.0);  // the opening story plays and ends
    ASSERT_TRUE(engine.GetActiveScene().FindObject("LevelsButton")->GetComponent<Button>()->Click());
    SceneObject* button = engine.GetActiveScene().FindObject("Level1");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->GetComponent<Button>()->Click());
    frames(2.6);  // the transition screen with its tip
    ASSERT_EQ(engine.GetActiveScene().GetName(), "level01");
    EXPECT_EQ(prefs->GetInt("levelAt"), 2);

    // Read once the level is active and before another frame runs, so step 0 of the recorded route
    // lands on the current step count.
    const int64_t start = static_cast<int64_t>(engine.GetClock().GetStepCount());
    std::optional<InputTrack> track =
        ShiftedTrack(std::string(VELMAR_CONTENT_DIR) + "/tracks/level01.track", start);
    ASSERT_TRUE(track);
    input->route = std::make_unique<ScriptedInputDevice>(std::move(*track));
    FinishLevel* finish = engine.GetActiveScene().FindComponent<FinishLevel>();
    ASSERT_NE(finish, nullptr);
    // The loop gives up after 3600 frames, one minute of play, so a route that misses the finish
    // line fails the next assertion instead of hanging.
    for (int i = 0; i < 60 * 60 && !finish->HasFinished(); ++i) engine.RunFrame(1.0 / 60.0);
    ASSERT_TRUE(finish->HasFinished());
    // Copied here because the results scene's text and the saved prefs are compared with it after
    // the scene has changed.
    const float runTime = LevelTimer::levelTime->time;
    EXPECT_GT(runTime, 10.0f);
    EXPECT_LT(runTime, 45.0f);  // the route earns 3 stars

    frames(3.0);
    ASSERT_EQ(engine.GetActiveScene().GetBuildIndex(), 1);
    Scene& results = engine.GetActiveScene();
    auto text = [&](const char* name) {
        return results.FindObject(name)->GetComponentInChildren<UiText>(true)->GetText();
    };
    // The expected text comes from the same two helpers, so this checks that the results show this
    // run's time. The format itself is covered by the Stopwatch tests.
    const ClockFields f = SplitClock(runTime);
    EXPECT_EQ(text("RunTime"), FormatClock(f.min, f.sec, f.msec));
    EXPECT_EQ(text("LevelTitle"), "Level 1 - 1");
    EXPECT_TRUE(results.FindObject("Star3")->IsActiveSelf());
    EXPECT_EQ(prefs->GetInt("levelstars1"), 3);
    // Compared exactly, so the stored value has to be the very float the timer held at the finish,
    // not a rounded or re-parsed one.
    EXPECT_EQ(prefs->GetFloat("Leveltime1"), runTime);
    // Level 1 has build index 2, so finishing it raises levelAt from 2 to 3.
    EXPECT_EQ(prefs->GetInt("levelAt"), 3);
    EXPECT_EQ(prefs->GetInt("maxLevel"), 3);
}

}  // namespace
}  // namespace velmar
