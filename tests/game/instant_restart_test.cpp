// Instant restart: the "Restart" button starts the level again at once, without the transition screen, and
// leaves the stopwatch and progress as the continue panel's restart (through the transition) does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/app.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"
#include "game/run_recorder.hpp"
#include "game/scene_loader.hpp"
#include "platform/engine.hpp"
#include "platform/input/bindings.hpp"
#include "platform/log.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

// Plays level 1 twice through a headless engine, once with each kind of restart, and compares what
// the reloaded level finds on its stopwatch and in the stored progress. Play writes an input
// track, runs frames until the recorder reports an attempt with another first step, and copies the
// state of that moment into a Restarted, which outlives the engine. A separate test covers the
// default keys of the button and their replacement by a bindings text.
constexpr int64_t kPressStep = 151;

// The defaults are values the test rejects, so a run that fails to prepare or never reloads cannot
// pass: loadedAtStep 0 means no second load was seen.
struct Restarted {
    int64_t loadedAtStep = 0;  // the first step of the level loaded again
    float clock = -1.0f;
    bool running = true;
    bool armed = false;
    // Gathered over the frames up to the reload, so one frame with a pending load is enough to set
    // it.
    bool transitionShown = false;
    int levelAt = 0;
    int maxLevel = 0;
};

class InstantRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // Named after the running test, so tests run side by side do not share a folder; a
        // leftover from an interrupted run is removed first.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("velmar_restart_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Level 1, running right; at kPressStep "Restart" is pressed (by the track), or the continue panel's
    // restart is called (`normal`).
    Restarted Play(bool normal) {
        const std::filesystem::path track = dir / "restart.track";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // PrepareRun reads it. A row holds first step, step count and axes: 1 to 150 run right,
        // 151 presses, 152 releases, and 153 runs on for 400 steps.
        std::ofstream(track)
            << "velmar-track 1\nscene level01\nseed 1\nfixed_step 0.02\naxes Horizontal Vertical\n"
               "buttons Jump Restart\n"
            << "1 " << kPressStep - 1 << " 1 0\n"
            << kPressStep << " 1 1 0" << (normal ? "" : " +Restart") << "\n"
            << kPressStep + 1 << " 1 1 0" << (normal ? "" : " -Restart") << "\n"
            << kPressStep + 2 << " 400 1 0\n";
        Engine engine;
        AppOptions options;
        options.headless = true;
        options.inputTrack = track.string();
        // Separate folders keep the progress stored by one run out of the other.
        options.dataDir = (dir / (normal ? "normal" : "instant")).string();
        Restarted out;
        if (!PrepareRun(engine, options)) return out;
        // Kept as the mark of the first attempt: a different first step later means the level was
        // loaded again.
        const int64_t firstStep = RunRecorder::Find(engine)->GetAttempt()->firstStep;
        bool asked = false;
        // 720 frames are 12 seconds, which bounds the loop when no reload comes.
        for (int frame = 0; frame < 60 * 12; ++frame) {
            engine.RunFrame(1.0 / 60.0);
            const int64_t step = static_cast<int64_t>(engine.GetClock().GetStepCount());
            // The step count stays past the press on later frames, so asked keeps the restart to a
            // single call.
            if (normal && !asked && step >= kPressStep) {
                RespawnPlayer::respawn.Get()->RestartLevel();
                asked = true;
            }
            // The loader's transition (its screen and its wait) runs.
            if (const SceneLoader* loader = SceneLoader::sceneLoader.Get())
                out.transitionShown = out.transitionShown || loader->IsLoadPending();
            const LevelAttempt* attempt = RunRecorder::Find(engine)->GetAttempt();
            if (attempt && attempt->firstStep != firstStep) {
                // Read in the first frame that shows the new attempt, before further frames can
                // change the clock or the progress.
                out.loadedAtStep = attempt->firstStep;
                const LevelTimer* timer = LevelTimer::levelTime.Get();
                out.clock = timer ? timer->time : -1.0f;
                out.running = timer && timer->isRunning;
                out.armed = TimeManager::start;
                const PrefsStore& prefs = *FindPrefs(engine);
                out.levelAt = prefs.GetInt("levelAt");
                out.maxLevel = prefs.GetInt("maxLevel");
                break;
            }
        }
        return out;
    }

    std::filesystem::path dir;
};

TEST_F(InstantRestartTest, RestartsAtOnceWithTheStopwatchAndProgressOfANormalRestart) {
    const Restarted normal = Play(true);
    const Restarted instant = Play(false);
    // Two runs that never reloaded would agree on levelAt and maxLevel, both 0, so these asserts
    // must come before the comparison.
    ASSERT_GT(normal.loadedAtStep, 0) << "the normal restart loaded the level again";
    ASSERT_GT(instant.loadedAtStep, 0) << "the instant restart loaded the level again";
    // At once: the level loads at the end of the frame of the press; the normal one waits its transition.
    EXPECT_LE(instant.loadedAtStep, kPressStep + 2);
    // With the press at step 151, the instant load must come by step 153 and the normal one after
    // step 201, at least a second later at 0.02 s a step.
    EXPECT_GT(normal.loadedAtStep, kPressStep + 50);
    EXPECT_TRUE(normal.transitionShown);
    EXPECT_FALSE(instant.transitionShown);
    // The same stopwatch and progress.
    for (const Restarted* r : {&normal, &instant}) {
        EXPECT_EQ(r->clock, 0.0f);
        EXPECT_FALSE(r->running);
        EXPECT_TRUE(r->armed);
    }
    EXPECT_EQ(instant.levelAt, normal.levelAt);
    EXPECT_EQ(instant.maxLevel, normal.maxLevel);
}

TEST(InstantRestartBinding, IsBoundByDefaultAndRemappable) {
    Log::SetEchoToStderr(false);
    BindingTable table = BindingTable::Defaults();
    // Checked before the lookups below, because operator[] would add an empty entry for a missing
    // name.
    ASSERT_TRUE(table.buttons.count("Restart"));
    EXPECT_EQ(table.buttons["Restart"].keys, (std::vector<std::string>{"R"}));
    EXPECT_EQ(table.buttons["Restart"].controllerButtons, (std::vector<std::string>{"Back"}));
    // The given list replaces the default keys and does not extend them: "R" must be gone
    // afterwards.
    ASSERT_TRUE(table.ApplyText(R"({"buttons": {"Restart": {"keys": ["Backspace"]}}})", "bindings.json"));
    EXPECT_EQ(table.buttons["Restart"].keys, (std::vector<std::string>{"Backspace"}));
}

}  // namespace
}  // namespace velmar
