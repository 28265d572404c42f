// A scene that cannot be loaded leaves the player where he was, with a panel that names the scene and says
// why, and a button that puts the panel away; the menu underneath works as before.
#include <gtest/gtest.h>

#include <fstream>

#include "flow_fixture.hpp"
#include "game/scene_loader.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

using test::FlowWorld;

std::string Text(FlowWorld& w, const char* name) { return w.On<UiText>(name).GetText(); }

TEST(SceneLoadError, ABrokenOrMissingLevelSaysWhyAndTheMenuStaysUsable) {
    const std::string broken = ::testing::TempDir() + "broken_level.json";
    std::ofstream(broken)
        << R"({"name": "broken", "objects": [{"id": "a", "components": [{"type": "NoSuchType"}]}]})";
    // clang-format off
    struct Case { std::string path; const char* reason; };
    const Case cases[] = {
        {broken,                  "NoSuchType"},
        {"/no/such/level.json",   "has no file yet"},
    };
    // clang-format on
    for (const Case& c : cases) {
        FlowWorld w;
        w.engine.SetBuildList({{"menu", std::string(VELMAR_FIXTURE_DIR) + "/flow/menu.json"},
                               {"results", std::string(VELMAR_FIXTURE_DIR) + "/flow/results.json"},
                               {"level01", c.path}});
        ASSERT_TRUE(w.engine.LoadScene(0));
        w.Frames(2);
        SceneLoader* loader = SceneLoader::sceneLoader.Get();
        ASSERT_NE(loader, nullptr);
        ASSERT_TRUE(loader->LoadNextScene(2));
        w.Seconds(loader->transitionDuration + 0.5);
        EXPECT_EQ(w.ActiveScene().GetName(), "menu") << c.path;
        ASSERT_TRUE(loader->IsShowingLoadError()) << c.path;
        EXPECT_EQ(Text(w, "LoadErrorTitle"), "Level 1 could not be opened");
        EXPECT_NE(Text(w, "LoadErrorText").find(c.reason), std::string::npos) << Text(w, "LoadErrorText");
        EXPECT_FALSE(w.Object("Cover").IsActiveInHierarchy()) << "the scene is uncovered";

        ASSERT_TRUE(w.driver.ClickButton("LoadErrorBack"));
        w.Frames(1);
        EXPECT_FALSE(loader->IsShowingLoadError());
        // Still usable: the next request goes through.
        EXPECT_TRUE(loader->LoadNextScene(1));
        w.Seconds(loader->transitionDuration + 0.5);
        EXPECT_EQ(w.ActiveScene().GetName(), "results") << c.path;
    }
}

}  // namespace
}  // namespace velmar
