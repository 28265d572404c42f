// The menu's level panel as the player meets it: a page per world in the pager, two columns of level
// buttons in a tall window and four in a wide one, swiped or stepped with the arrows, the world's name and
// the page dots following.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_prefs.hpp"
#include "game/progress.hpp"
#include "game/scroll_snap_rect.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_driver.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

class MenuPages : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        auto store = std::make_unique<MemoryPrefsStore>();
        store->SetInt(prefkey::kFirstTime, 1);
        store->SetInt(prefkey::kOpen, 1);
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
        ui = &UseUi(engine);
        engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
        engine.SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}});
        ASSERT_TRUE(engine.LoadScene(0));
        // The scene opens under the loading cover, which takes presses until it has faded (0.5 s).
        Frames(40);
        pager = engine.GetActiveScene().FindComponent<ScrollSnapRect>();
        ASSERT_NE(pager, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    }
    ScreenRect Screen(const char* name) {
        return engine.GetActiveScene().FindObject(name)->GetComponent<RectTransform>()->GetScreenRect();
    }
    std::string Text(const char* name) {
        return engine.GetActiveScene().FindObject(name)->GetComponent<UiText>()->GetText();
    }
    static bool Inside(const ScreenRect& r, const ScreenRect& view) {
        return r.x >= view.x - 0.5f && r.y >= view.y - 0.5f && r.x + r.width <= view.x + view.width + 0.5f &&
               r.y + r.height <= view.y + view.height + 0.5f;
    }

    Engine engine;
    UiSystem* ui = nullptr;
    ScrollSnapRect* pager = nullptr;
};

TEST_F(MenuPages, EachWindowShapeShowsOneWorldsEightLevelsInTheView) {
    struct Shape {
        int width, height, columns;
    };
    // clang-format off
    const Shape shapes[] = {{1280, 720, 4}, {2340, 1080, 4}, {720, 1560, 2}};
    // clang-format on
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        ui->SetScreenSize(s.width, s.height);
        Frames(2);
        EXPECT_EQ(pager->GetPageCount(), 3);
        const ScreenRect view = Screen("LevelPages");
        for (int n = 1; n <= 8; ++n) {
            const std::string id = "Level" + std::to_string(n);
            EXPECT_TRUE(Inside(Screen(id.c_str()), view)) << id;
        }
        EXPECT_FALSE(Inside(Screen("Level9"), view));
        // Level 1 and the level `columns` further on start rows.
        const float firstRow = Screen("Level1").y;
        EXPECT_FLOAT_EQ(Screen(("Level" + std::to_string(s.columns)).c_str()).y, firstRow);
        EXPECT_GT(Screen(("Level" + std::to_string(s.columns + 1)).c_str()).y, firstRow);
    }
}

TEST_F(MenuPages, ASwipeAndTheArrowsTurnThePagesAndTheNameAndDotsFollow) {
    UiDriver driver(engine);
    EXPECT_EQ(Text("WorldName"), "1  Cross Plains");
    const ScreenRect view = Screen("LevelPages");
    const Vec2 middle{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
    driver.Drag(middle, {middle.x - 300, middle.y}, 6);
    Frames(90);
    EXPECT_EQ(pager->GetCurrentPage(), 1);
    EXPECT_EQ(Text("WorldName"), "2  Woodlands");
    EXPECT_TRUE(Inside(Screen("Level9"), view));
    auto dot = [&](const char* name) {
        return engine.GetActiveScene().FindObject(name)->GetComponent<UiImage>()->GetSprite();
    };
    EXPECT_EQ(dot("PageIcon2"), "ui/page_dot_selected");
    EXPECT_EQ(dot("PageIcon1"), "ui/page_dot");
    ASSERT_TRUE(driver.ClickButton("NextPage"));
    Frames(90);
    EXPECT_EQ(Text("WorldName"), "3  Olympia");
    EXPECT_TRUE(Inside(Screen("Level17"), view));
    ASSERT_TRUE(driver.ClickButton("PrevPage"));
    ASSERT_TRUE(driver.ClickButton("PrevPage"));
    Frames(90);
    EXPECT_EQ(pager->GetCurrentPage(), 0);
    EXPECT_EQ(dot("PageIcon1"), "ui/page_dot_selected");
}

// The pager opens on the world of the level the player is at (the last started, or the next after a
// finish), or the nearest world below it whose gate is open.
TEST_F(MenuPages, ThePagerOpensOnTheWorldOfTheLevelThePlayerIsAt) {
    struct Case {
        const char* name;
        int levelAt, maxLevel, ratedLevels;
        int page;
        const char* world;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing stored",                    0,  0,  0,  0, "1  Cross Plains"},
        {"level 11, world 2 open",            12, 12, 8,  1, "2  Woodlands"},
        {"level 11, world 2 still gated",     12, 12, 0,  0, "1  Cross Plains"},
        {"level 3 replayed, world 3 reached", 4,  20, 16, 0, "1  Cross Plains"},
        {"level 19, world 3 gated",           20, 20, 8,  1, "2  Woodlands"},
        {"every level finished",              26, 26, 24, 2, "3  Olympia"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore& prefs = *FindPrefs(engine);
        prefs.DeleteAll();
        prefs.SetInt(prefkey::kFirstTime, 1);
        prefs.SetInt(prefkey::kOpen, 1);
        if (c.levelAt > 0) prefs.SetInt(prefkey::kLevelAt, c.levelAt);
        if (c.maxLevel > 0) prefs.SetInt(prefkey::kMaxLevel, c.maxLevel);
        for (int level = 1; level <= c.ratedLevels; ++level) prefs.SetInt(LevelStarsKey(level), 3);
        ASSERT_TRUE(engine.LoadScene(0));
        Frames(40);
        pager = engine.GetActiveScene().FindComponent<ScrollSnapRect>();
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->GetCurrentPage(), c.page);
        EXPECT_FALSE(pager->IsGliding());
        EXPECT_EQ(Text("WorldName"), c.world);
        const std::string first = "Level" + std::to_string(c.page * 8 + 1);
        EXPECT_TRUE(Inside(Screen(first.c_str()), Screen("LevelPages"))) << first;
        const std::string dot = "PageIcon" + std::to_string(c.page + 1);
        EXPECT_EQ(engine.GetActiveScene().FindObject(dot)->GetComponent<UiImage>()->GetSprite(),
                  "ui/page_dot_selected");
    }
}

// A keyboard or pad player who opens the menu on world 2 starts moving the focus there, not on world 1's
// first level (which would glide the pager back).
TEST_F(MenuPages, TheFirstKeyFocusesALevelOnThePageShown) {
    PrefsStore& prefs = *FindPrefs(engine);
    prefs.SetInt(prefkey::kOpen, 1);
    prefs.SetInt(prefkey::kLevelAt, 12);
    prefs.SetInt(prefkey::kMaxLevel, 12);
    for (int level = 1; level <= 8; ++level) prefs.SetInt(LevelStarsKey(level), 3);
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(40);
    pager = engine.GetActiveScene().FindComponent<ScrollSnapRect>();
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->GetCurrentPage(), 1);
    DeviceEvent key;
    key.type = DeviceEventType::KeyDown;
    key.name = "Right";
    ui->HandleEvent(key);
    Frames(90);
    ASSERT_NE(ui->GetSelected(), nullptr);
    EXPECT_EQ(pager->GetCurrentPage(), 1);
    EXPECT_EQ(Text("WorldName"), "2  Woodlands");
    EXPECT_TRUE(Inside(ui->GetSelected()->GetRectTransform()->GetScreenRect(), Screen("LevelPages")))
        << ui->GetSelected()->GetSceneObject().GetName();
}

}  // namespace
}  // namespace velmar
