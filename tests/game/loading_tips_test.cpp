// The loading screen shows tips only for moves the player has met: a tip about a move taught in a later
// level waits until that level is reached.
#include <gtest/gtest.h>

#include <set>

#include "flow_fixture.hpp"
#include "game/progress.hpp"
#include "game/scene_loader.hpp"

namespace velmar {
namespace {

using test::FlowWorld;

// The tip indices shown over many transitions from the menu to `target`, with this much progress stored.
std::set<int> TipsShown(int maxLevel, int target) {
    std::set<int> shown;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        FlowWorld w;
        w.engine.GetRandom().Seed(seed);
        w.prefs->SetInt(prefkey::kMaxLevel, maxLevel);
        w.prefs->SetInt(prefkey::kLevelAt, 2);
        EXPECT_TRUE(w.engine.LoadScene(0));
        SceneLoader* loader = SceneLoader::sceneLoader.Get();
        EXPECT_NE(loader, nullptr);
        if (!loader) return shown;
        loader->TipsFromLevel = {1, 1, 4, 3, 5, 7, 2, 1};
        loader->LoadNextScene(target);
        shown.insert(loader->GetShownTipIndex());
        EXPECT_EQ(w.prefs->GetInt("tipindex"), loader->GetShownTipIndex());
    }
    return shown;
}

TEST(LoadingTips, OnlyTipsForMovesTaughtUpToTheHighestLevelReached) {
    // clang-format off
    struct Case { int maxLevel; int target; std::set<int> allowed; };
    const Case cases[] = {
        {2, 2, {0, 1, 7}},                 // a new player going to level 1
        {4, 2, {0, 1, 3, 6, 7}},           // level 3 reached, replaying level 1
        {2, 5, {0, 1, 2, 3, 6, 7}},        // going to level 4: its own move's tip may show
        {9, 9, {0, 1, 2, 3, 4, 5, 6, 7}},  // every move of world 1 met
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::set<int> shown = TipsShown(c.maxLevel, c.target);
        for (int tip : shown)
            EXPECT_TRUE(c.allowed.count(tip)) << "tip " << tip << " at maxLevel " << c.maxLevel;
        EXPECT_GE(shown.size(), c.allowed.size() > 3 ? 3u : c.allowed.size()) << "the choice still varies";
    }
}

}  // namespace
}  // namespace velmar
