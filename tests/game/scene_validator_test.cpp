// Every scene of the game's build list that exists loads (the loader refuses unknown types, fields and
// dangling references), and every level has a hero start, a finish, a fall volume and a route whose gaps are
// within the hero's reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "character/character_controller_base.hpp"
#include "game/finish_level.hpp"
#include "game/game_prefs.hpp"
#include "game/level_selection.hpp"
#include "game/progress.hpp"
#include "game/respawn_player.hpp"
#include "game/scene_loader.hpp"
#include "levelc/content_build.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

TEST(SceneValidator, EveryBuildSceneLoadsAndEveryLevelHasStartFinishAndRoute) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    const std::filesystem::path scenes = std::filesystem::path(VELMAR_CONTENT_DIR) / "scenes";
    std::vector<BuildEntry> build = {{"menu", (scenes / "menu.json").string()},
                                     {"results", (scenes / "results.json").string()}};
    for (int i = 1; i <= kLevelCount; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "level%02d", i);
        build.push_back({n, (scenes / (std::string(n) + ".json")).string()});
    }
    engine.SetBuildList(build);

    int levelsChecked = 0;
    for (int index = 0; index < static_cast<int>(build.size()); ++index) {
        const std::string& path = build[static_cast<size_t>(index)].path;
        // Menu and results must exist; levels are checked once they have a scene.
        if (index >= kFirstLevelBuildIndex && !std::filesystem::exists(path)) continue;
        SCOPED_TRACE(path);
        Log::Clear();
        ASSERT_TRUE(engine.LoadScene(index)) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        Scene& scene = engine.GetActiveScene();
        EXPECT_NE(scene.FindComponent<SceneLoader>(), nullptr) << "no scene loader (transition and tips)";
        if (index < kFirstLevelBuildIndex) {
            LevelSelection* selection = scene.FindComponent<LevelSelection>();
            ASSERT_NE(selection, nullptr);
            EXPECT_EQ(selection->levels.size(), static_cast<size_t>(kLevelCount));
            if (index == 0) {
                EXPECT_EQ(selection->lvlButtons.size(), static_cast<size_t>(kLevelCount));
            }
            continue;
        }
        ++levelsChecked;
        const std::vector<SceneObject*> heroes = scene.FindObjectsWithTag("Player");
        ASSERT_EQ(heroes.size(), 1u) << "a level has one hero at its start";
        EXPECT_NE(heroes[0]->GetComponent<CharacterControllerBase>(), nullptr);
        EXPECT_EQ(scene.FindComponents<FinishLevel>().size(), 1u) << "a level has one finish";
        EXPECT_NE(scene.FindComponent<RespawnPlayer>(), nullptr) << "no fall volume";
        engine.RunFrame(1.0 / 60.0);
        for (const LogLine& line : Log::Lines())
            if (line.level == LogLevel::Error) ADD_FAILURE() << "error while starting: " << line.text;
    }
    EXPECT_GE(levelsChecked, 1);

    // The route: every gap of every level source is within reach of the abilities its world allows.
    std::string error;
    const auto content = levels::BuildContent(VELMAR_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    for (size_t i = 0; i < content->levels.size(); ++i) {
        for (const levels::Gap& g : content->expansions[i].gaps)
            EXPECT_TRUE(g.withinReach)
                << content->levels[i].file << ": leg " << g.leg << " gap after column " << g.fromColumn
                << " (" << g.width << " wide, rise " << g.deltaHeight << ")";
        char n[32];
        std::snprintf(n, sizeof n, "level%02d.json", content->levels[i].number);
        EXPECT_TRUE(std::filesystem::exists(scenes / n))
            << "no scene generated for " << content->levels[i].file;
    }
}

}  // namespace
}  // namespace velmar
