// Playing a level with the keyboard: the movement keys and the jump key (which is also "Submit") must never
// move the UI focus onto the in-level menu button and click it, which would leave the level.
#include <gtest/gtest.h>

#include <memory>

#include "game/game_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {
namespace {

DeviceEvent Key(DeviceEventType type, const char* name) {
    DeviceEvent e;
    e.type = type;
    e.name = name;
    return e;
}

TEST(LevelHud, MovementAndJumpKeysNeverClickTheMenuButton) {
    Log::SetEchoToStderr(false);
    Engine engine;
    UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
    engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
    UiSystem& ui = UseUi(engine);
    engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
    const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
    engine.SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"},
                         {"level01", scenes + "level01.json"}});
    ASSERT_TRUE(engine.LoadScene(2));
    for (int i = 0; i < 10; ++i) engine.RunFrame(1.0 / 60.0);
    for (const char* key : {"Right", "Left", "Up", "Down", "D", "A"}) {
        ui.HandleEvent(Key(DeviceEventType::KeyDown, key));
        ui.HandleEvent(Key(DeviceEventType::KeyUp, key));
        ui.HandleEvent(Key(DeviceEventType::KeyDown, "Space"));
        ui.HandleEvent(Key(DeviceEventType::KeyUp, "Space"));
        ui.HandleEvent(Key(DeviceEventType::KeyDown, "Return"));
        ui.HandleEvent(Key(DeviceEventType::KeyUp, "Return"));
        engine.RunFrame(1.0 / 60.0);
    }
    for (int i = 0; i < 200; ++i) engine.RunFrame(1.0 / 60.0);  // longer than any transition
    EXPECT_EQ(engine.GetActiveScene().GetName(), "level01");
}

}  // namespace
}  // namespace velmar
