#include "game/level_name_text.hpp"

#include <gtest/gtest.h>

#include "game/game_prefs.hpp"
#include "game/progress.hpp"
#include "platform/engine.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

// The name shown for a stored "levelAt", in the results scene (the level just finished) or in a level.
std::string ShownName(std::optional<int> levelAt, bool justFinished) {
    Engine engine;
    auto store = std::make_unique<MemoryPrefsStore>();
    if (levelAt) store->SetInt(prefkey::kLevelAt, *levelAt);
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
    SceneObject* o = engine.GetActiveScene().CreateObject("LevelName");
    o->AddComponent<RectTransform>();
    auto* text = o->AddComponent<UiText>();
    text->SetText("placeholder");
    auto c = std::make_unique<LevelNameText>();
    c->names = {"First Steps", "Thorn Meadow", "Crossroads"};
    c->text = o;
    c->levelJustFinished = justFinished;
    o->AddComponent(std::move(c));
    return text->GetText();
}

TEST(LevelNameText, ShowsTheNameOfTheLevelTheProgressPointsAt) {
    // clang-format off
    struct Case { std::optional<int> levelAt; bool justFinished; const char* shown; };
    const Case cases[] = {
        {4,            true,  "Thorn Meadow"},  // finished level 2: "levelAt" moved on to level 3's scene
        {3,            true,  "First Steps"},
        {4,            false, "Crossroads"},    // playing level 3
        {std::nullopt, false, "First Steps"},   // nothing stored: level 1
        {2,            true,  ""},              // no level before the first
        {9,            true,  ""},              // a level without a name in the list
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(ShownName(c.levelAt, c.justFinished), c.shown)
            << (c.levelAt ? *c.levelAt : -1) << " " << c.justFinished;
    }
}

}  // namespace
}  // namespace velmar
