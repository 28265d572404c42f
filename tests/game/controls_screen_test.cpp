// The menu's controls screen: a chosen key or controller button rebinds its action at once and is written to
// the bindings file, which the next start reads; held actions switch to toggle; a bad file is still reported
// and ignored at start-up, and kept aside when the screen writes a new one.
#include "game/controls_screen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "game/game_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/input/device_input.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

DeviceEvent Event(DeviceEventType type, const char* name) {
    DeviceEvent e;
    e.type = type;
    e.name = name;
    return e;
}

class ControlsMenu : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
        dir = std::filesystem::path(::testing::TempDir()) /
              ("velmar_controls_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "velmar" / "bindings.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The menu as the game starts it: the defaults, then the file over them.
    void Start() {
        engine = std::make_unique<Engine>();
        UseSceneFiles(*engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        engine->AddService<GamePrefs>(std::make_unique<GamePrefs>(std::make_unique<MemoryPrefsStore>()));
        engine->AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        ui = &UseUi(*engine);
        BindingTable table = BindingTable::Defaults();
        table.ApplyFile(file);
        auto device = std::make_unique<DeviceInput>(std::move(table));
        live = device.get();
        engine->AddService<InputService>(std::make_unique<InputService>(std::move(device)));
        const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
        engine->SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}});
        ASSERT_TRUE(engine->LoadScene(0));
        screen = engine->GetActiveScene().FindComponent<ControlsScreen>();
        ASSERT_NE(screen, nullptr);
        screen->SetBindingsFile(file);
        Frame();
    }
    void Frame(std::initializer_list<DeviceEvent> events = {}) {
        live->BeginFrame();
        for (const DeviceEvent& e : events) live->OnDeviceEvent(e);
        engine->RunFrame(1.0 / 60.0);
    }
    std::string Shown(const char* object) {
        return engine->GetActiveScene().FindObject(object)->GetComponentInChildren<UiText>(true)->GetText();
    }

    std::filesystem::path dir, file;
    std::unique_ptr<Engine> engine;
    DeviceInput* live = nullptr;
    UiSystem* ui = nullptr;
    ControlsScreen* screen = nullptr;
};

TEST_F(ControlsMenu, ARebindWorksAtOnceAndSurvivesARestart) {
    Start();
    screen->Open();
    EXPECT_TRUE(engine->GetActiveScene().FindObject("ControlsPanel")->IsActiveSelf());
    // The keys and the pad now move among the screen's buttons, starting at Jump's key.
    EXPECT_FALSE(engine->GetActiveScene().FindObject("MainPanel")->IsActiveSelf());
    ASSERT_NE(ui->GetSelected(), nullptr);
    EXPECT_EQ(ui->GetSelected()->GetSceneObject().GetName(), "ControlKey4");
    EXPECT_EQ(Shown("ControlLabel4"), "Jump");
    EXPECT_EQ(Shown("ControlKey4"), "Space");
    // Jump's key: the Enter that clicked the button is no answer; the next key is.
    screen->Rebind("key:4");
    live->OnDeviceEvent(Event(DeviceEventType::KeyDown, "Return"));
    engine->RunFrame(1.0 / 60.0);
    EXPECT_EQ(screen->GetWaitingRow(), 4);
    Frame({Event(DeviceEventType::KeyUp, "Return"), Event(DeviceEventType::KeyDown, "K")});
    EXPECT_EQ(screen->GetWaitingRow(), -1);
    EXPECT_EQ(Shown("ControlKey4"), "K");
    EXPECT_TRUE(live->GetButton("Jump"));
    Frame({Event(DeviceEventType::KeyUp, "K"), Event(DeviceEventType::KeyDown, "Space")});
    EXPECT_FALSE(live->GetButton("Jump")) << "the old key no longer jumps";
    // Run left on the controller, Escape keeps what is bound.
    screen->Rebind("pad:0");
    Frame({Event(DeviceEventType::ControllerButtonDown, "LeftShoulder")});
    EXPECT_EQ(Shown("ControlPad0"), "LeftShoulder");
    screen->Rebind("key:7");
    Frame({Event(DeviceEventType::KeyDown, "Escape")});
    EXPECT_EQ(Shown("ControlKey7"), "X");
    // Sprint becomes a toggle: one press holds it, the next lets go.
    screen->ToggleMode("6");
    EXPECT_EQ(Shown("ControlMode6"), "Toggle");
    Frame({Event(DeviceEventType::KeyDown, "LeftShift"), Event(DeviceEventType::KeyUp, "LeftShift")});
    Frame();
    EXPECT_TRUE(live->GetButton("Sprint"));
    Frame({Event(DeviceEventType::KeyDown, "LeftShift")});
    EXPECT_FALSE(live->GetButton("Sprint"));

    // Back: the main panel again, its Controls button focused.
    screen->Close();
    EXPECT_TRUE(engine->GetActiveScene().FindObject("MainPanel")->IsActiveSelf());
    ASSERT_NE(ui->GetSelected(), nullptr);
    EXPECT_EQ(ui->GetSelected()->GetSceneObject().GetName(), "ControlsButton");

    // The next start reads the file.
    ASSERT_TRUE(std::filesystem::exists(file));
    Start();
    EXPECT_EQ(live->Bindings().buttons.at("Jump").keys, (std::vector<std::string>{"K"}));
    EXPECT_EQ(live->Bindings().axes.at("Horizontal").controllerButtons.at(0).negative, "LeftShoulder");
    EXPECT_TRUE(live->Bindings().buttons.at("Sprint").toggle);
    EXPECT_EQ(Shown("ControlKey4"), "K");
    EXPECT_EQ(Shown("ControlMode6"), "Toggle");
    // Defaults put everything back, in the file too.
    screen->ResetDefaults();
    BindingTable reread = BindingTable::Defaults();
    ASSERT_TRUE(reread.ApplyFile(file));
    EXPECT_EQ(reread.buttons.at("Jump").keys, BindingTable::Defaults().buttons.at("Jump").keys);
    EXPECT_FALSE(reread.buttons.at("Sprint").toggle);
}

TEST_F(ControlsMenu, ABadFileIsReportedAndIgnoredAndKeptAsideWhenANewOneIsWritten) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{\"buttons\": {\"Jump\": {\"keys\": [\"NoSuchKey\"]}}}\n";
    Start();
    EXPECT_TRUE(
        Log::Contains("bindings.json:1: unknown key \"NoSuchKey\" in \"Jump\"; using the default bindings"))
        << Log::Lines().size();
    EXPECT_EQ(live->Bindings().buttons.at("Jump").keys, BindingTable::Defaults().buttons.at("Jump").keys);
    screen->Open();
    screen->Rebind("key:12");
    Frame({Event(DeviceEventType::KeyDown, "Backspace")});
    EXPECT_EQ(live->Bindings().buttons.at("Restart").keys, (std::vector<std::string>{"Backspace"}));
    std::filesystem::path aside = file;
    aside += ".bad";
    EXPECT_TRUE(std::filesystem::exists(aside));
    BindingTable reread = BindingTable::Defaults();
    ASSERT_TRUE(reread.ApplyFile(file));
    EXPECT_EQ(reread.buttons.at("Restart").keys, (std::vector<std::string>{"Backspace"}));
}

TEST(BindingsText, WritesEveryBindingSoThatItReadsBackTheSame) {
    Log::SetEchoToStderr(false);
    BindingTable table = BindingTable::Defaults();
    table.buttons["Crouch"].toggle = true;
    table.axes["Vertical"].controllerAxes[0].invert = true;
    BindingTable reread;
    ASSERT_TRUE(reread.ApplyText(table.ToText(), "written.json"));
    EXPECT_EQ(reread.ToText(), table.ToText());
    EXPECT_TRUE(reread.buttons.at("Crouch").toggle);
    EXPECT_TRUE(reread.axes.at("Vertical").controllerAxes.at(0).invert);
    EXPECT_EQ(reread.buttons.size(), table.buttons.size());
    EXPECT_EQ(reread.axes.size(), table.axes.size());
    // A mode the file cannot mean is refused like any other bad field.
    EXPECT_FALSE(reread.ApplyText(R"({"buttons": {"Jump": {"mode": "sometimes"}}})", "b.json"));
}

}  // namespace
}  // namespace velmar
