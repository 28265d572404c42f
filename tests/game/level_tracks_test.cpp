// Every recorded level route (content/tracks/levelNN.track) replayed headless through the level's scene:
// the hero must reach the finish, at least 5 % under the level's 3-star time, with the target times set from
// the route, using what the level's shrines teach and nothing its lock line keeps locked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "character/ability_driver.hpp"
#include "character/character_controller_base.hpp"
#include "game/headless_game.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "levelc/content_build.hpp"
#include "levelc/level_reach.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/input/input_track.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

struct Replay {
    bool finished = false;
    bool died = false;
    float levelTime = 0.0f;
    // How far the hero ends from his plane of movement: the world turns at corners, he stays in his plane.
    float planeOffset = 0.0f;
    // Fixed steps each ability module ran, by name.
    std::map<std::string, int> moduleSteps;
};

// Counts the steps each of the hero's modules moves him, after the characters' phase of each step.
class ModuleWatch final : public EngineService {
public:
    explicit ModuleWatch(std::map<std::string, int>& steps) : m_Steps(steps) {}
    void OnSimulate(Engine& engine, double) override {
        for (SceneObject* o : engine.GetActiveScene().FindObjectsWithTag("Player")) {
            const auto* hero = o->GetComponent<CharacterControllerBase>();
            const AbilityDriver* modules = hero ? hero->GetAbilityModuleManager() : nullptr;
            if (modules && !modules->GetNameOfThisStepsMove().empty())
                ++m_Steps[modules->GetNameOfThisStepsMove()];
        }
    }

private:
    std::map<std::string, int>& m_Steps;
};

Replay PlayTrack(int level, const std::filesystem::path& trackFile) {
    Log::SetEchoToStderr(false);
    std::string error;
    std::optional<InputTrack> track = ReadTrack(trackFile, &error);
    EXPECT_TRUE(track) << error;
    if (!track) return {};
    Engine engine;
    const int64_t endStep = track->EndStep();
    UseHeadlessGame(engine, std::move(*track), VELMAR_CONTENT_DIR);
    FindPrefs(engine)->SetInt(prefkey::kLevelAt, level + 1);
    EXPECT_TRUE(engine.LoadScene(level + 1));
    FinishLevel* finish = engine.GetActiveScene().FindComponent<FinishLevel>();
    if (!finish) {
        ADD_FAILURE() << "level " << level << " has no finish";
        return {};
    }
    Replay r;
    engine.AddService<ModuleWatch>(std::make_unique<ModuleWatch>(r.moduleSteps));
    SceneObject* hero = engine.GetActiveScene().FindObjectsWithTag("Player").at(0);
    const float planeZ = hero->GetPosition().z;
    while (static_cast<int64_t>(engine.GetClock().GetStepCount()) <= endStep && !finish->HasFinished()) {
        engine.RunFrame(1.0 / 60.0);
        if (engine.GetClock().GetTimeScale() == 0.0f) {
            r.died = true;
            break;
        }
    }
    r.finished = finish->HasFinished();
    // The finish line sits mid-slab in the last leg, which the corners have turned into the hero's plane.
    r.planeOffset = std::max(std::fabs(hero->GetPosition().z - planeZ),
                             std::fabs(finish->GetSceneObject().GetPosition().z - planeZ));
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) r.levelTime = timer->time;
    return r;
}

TEST(LevelTracks, EachRecordedRouteFinishesUnderItsThreeStarTime) {
    std::string error;
    const auto content = levels::BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    int replayed = 0;
    for (const levels::LevelSource& level : content->levels) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.track", level.number);
        const std::filesystem::path track = std::filesystem::path(VELMAR_CONTENT_DIR) / "tracks" / name;
        if (!std::filesystem::exists(track)) {
            ADD_FAILURE() << "level " << level.number << " has no recorded route " << track;
            continue;
        }
        ++replayed;
        const Replay r = PlayTrack(level.number, track);
        EXPECT_FALSE(r.died) << name;
        EXPECT_TRUE(r.finished) << name;
        EXPECT_GT(r.levelTime, 0.0f) << name << ": the stopwatch never ran";
        EXPECT_LT(r.planeOffset, 0.05f) << name << ": the hero is not in the last leg's plane";
        EXPECT_LE(r.levelTime, 0.95f * level.time3Stars)
            << name << " (3 stars within " << level.time3Stars << " s)";
        // The targets follow the route: 3 stars about 1.2 times it and 2 stars about 1.55 times, on multiples
        // of 2.5 s (velmar-route suggests them).
        EXPECT_EQ(std::fmod(level.time3Stars, 2.5f), 0.0f) << name;
        EXPECT_EQ(std::fmod(level.time2Stars, 2.5f), 0.0f) << name;
        EXPECT_LE(level.time3Stars, 1.3f * r.levelTime) << name << ": the 3-star time is lax for the route";
        EXPECT_GE(level.time2Stars, 1.4f * r.levelTime) << name;
        EXPECT_LE(level.time2Stars, 1.7f * r.levelTime) << name;
        // What the lock line locks stays locked unless a shrine gives it, and the route uses each shrine's
        // move.
        std::set<std::string> given;
        for (const std::set<std::string>& shrine : levels::ShrineAbilities(level)) {
            given.insert(shrine.begin(), shrine.end());
            int used = 0;
            for (const std::string& m : shrine) used += r.moduleSteps.count(m) ? r.moduleSteps.at(m) : 0;
            EXPECT_GT(used, 0) << name << ": the route never uses what its shrine gives";
        }
        for (const std::string& locked : level.locks) {
            if (given.count(locked)) continue;
            EXPECT_EQ(r.moduleSteps.count(locked), 0u)
                << name << ": " << locked << " ran though the level locks it";
        }
    }
    EXPECT_EQ(replayed, static_cast<int>(content->levels.size()));
}

}  // namespace
}  // namespace velmar
