// The on-screen controls of a level, played with fingers and the mouse: arrows and buttons drive the hero,
// several fingers at once; a key or a game controller hides them and gives the inputs back; they stay large
// enough for a thumb on phone-shaped screens.
#include "input/touch_controls.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "character/character_controller_base.hpp"
#include "collision/controlled_collider.hpp"
#include "game/flow_fixture.hpp"
#include "input/player_input.hpp"
#include "platform/render/offscreen_fixture.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"

namespace velmar {
namespace {

// Level 1 as the game runs it, with a pad the test holds and the UI fed as the window feeds it.
class TouchLevel {
public:
    // touched: the player has touched the screen before (in the menu), as on a phone.
    explicit TouchLevel(const std::string& scene = "level01.json", bool touched = true) {
        const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
        world.engine.SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}});
        EXPECT_TRUE(world.engine.LoadSceneFile(scenes + scene));
        if (touched) world.driver.Tap({640, 360}, 9);
        // The level opens behind the transition cover, which takes presses until it has faded (0.5 s).
        Frames(40);
        hero = world.engine.GetActiveScene().FindObjectsWithTag("Player").at(0);
        controls = world.engine.GetActiveScene().FindComponent<TouchControls>();
    }
    Engine& GetEngine() { return world.engine; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.engine.RunFrame(1.0 / 60.0);
            world.pad->EndFrame();
        }
    }
    Vec3 P() const { return hero->GetPosition(); }
    Vec2 V() const { return hero->GetComponent<CharacterControllerBase>()->GetCollider()->m_Velocity; }
    Vec2 Centre(const char* name) {
        Vec2 c;
        EXPECT_TRUE(world.driver.ScreenCenterOf(name, c)) << name;
        return c;
    }
    bool Active(const char* name) {
        SceneObject* o = world.engine.GetActiveScene().FindObject(name);
        return o && o->IsActiveInHierarchy();
    }
    void Send(DeviceEventType type, const char* name = "", PointerKind pointer = PointerKind::Mouse,
              Vec2 at = {}, int64_t id = 0) {
        DeviceEvent e;
        e.type = type;
        e.name = name;
        e.pointer = pointer;
        e.pointerId = id;
        e.x = at.x;
        e.y = at.y;
        world.ui->HandleEvent(e);
    }
    PlayerInput& Input() { return *hero->GetComponent<PlayerInput>(); }

    test::FlowWorld world;
    SceneObject* hero = nullptr;
    TouchControls* controls = nullptr;
};

TEST(TouchControls, TwoFingersRunAndJumpAndLettingGoStops) {
    TouchLevel level;
    ASSERT_NE(level.controls, nullptr);
    EXPECT_TRUE(level.controls->IsShown());
    EXPECT_EQ(level.controls->GetControls()->GetName(), "PlayControls");
    EXPECT_TRUE(level.Active("TouchRight"));
    EXPECT_FALSE(level.Active("RunnerJump"));
    const Vec3 start = level.P();
    level.world.driver.PointerDown(level.Centre("TouchRight"), 1);
    level.Frames(30);
    EXPECT_GT(level.P().x, start.x + 3.0f);
    EXPECT_TRUE(level.Input().GetDirectionInput("Aim")->GetIsBeingOverridden())
        << "the arrows aim the dash too";
    // A second finger on jump while the first still holds right.
    const float ground = level.P().y;
    level.world.driver.PointerDown(level.Centre("TouchJump"), 2);
    level.Frames(12);
    EXPECT_GT(level.P().y, ground + 2.0f);
    EXPECT_GT(level.V().x, 10.0f);
    level.world.driver.PointerUp(level.Centre("TouchJump"), 2);
    level.world.driver.PointerUp(level.Centre("TouchRight"), 1);
    level.Frames(90);
    EXPECT_NEAR(level.V().x, 0.0f, 1e-3f);
    EXPECT_TRUE(level.hero->GetComponent<CharacterControllerBase>()->GetCollider()->IsGrounded());
}

TEST(TouchControls, TheMouseDrivesThemToo) {
    TouchLevel level;
    const Vec3 start = level.P();
    level.Send(DeviceEventType::PointerDown, "Left", PointerKind::Mouse, level.Centre("TouchRight"));
    level.Frames(30);
    EXPECT_GT(level.P().x, start.x + 3.0f);
    level.Send(DeviceEventType::PointerUp, "Left", PointerKind::Mouse, level.Centre("TouchRight"));
    level.Frames(60);
    EXPECT_NEAR(level.V().x, 0.0f, 1e-3f);
}

TEST(TouchControls, AKeyOrAControllerHidesThemAndTheDeviceSteersAtOnce) {
    struct Case {
        const char* name;
        DeviceEventType type;
        const char* control;
        float value;
    };
    // clang-format off
    const Case cases[] = {
        {"a key", DeviceEventType::KeyDown, "Right", 0.0f},
        {"a controller button", DeviceEventType::ControllerButtonDown, "South", 0.0f},
        {"a stick pushed", DeviceEventType::ControllerAxis, "LeftX", 0.9f},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchLevel level;
        // Held right on the screen when the player picks up the keyboard or pad.
        const Vec2 right = level.Centre("TouchRight");
        level.world.driver.PointerDown(right, 1);
        level.Frames(10);
        ASSERT_TRUE(level.Input().GetDirectionInput("Move")->GetIsBeingOverridden());
        // A resting stick's drift is no use of the pad.
        level.Send(DeviceEventType::ControllerAxis, "LeftX", PointerKind::Mouse, {}, 0);
        level.Frames(1);
        EXPECT_TRUE(level.controls->IsShown());
        DeviceEvent e;
        e.type = c.type;
        e.name = c.control;
        e.value = c.value;
        level.world.ui->HandleEvent(e);
        level.Frames(1);
        EXPECT_FALSE(level.controls->IsShown());
        EXPECT_FALSE(level.Active("TouchRight"));
        EXPECT_FALSE(level.Input().GetDirectionInput("Move")->GetIsBeingOverridden());
        EXPECT_FALSE(level.Input().GetButton("Jump")->GetIsBeingOverridden());
        level.world.driver.PointerUp(right, 1);  // lifts over nothing now
        level.world.pad->SetAxis("Horizontal", -1.0f);
        const float x = level.P().x;
        level.Frames(30);
        EXPECT_LT(level.P().x, x - 2.0f) << "the pad steers";
        level.world.pad->SetAxis("Horizontal", 0.0f);
        // The next touch brings them back.
        level.world.driver.Tap({640, 360}, 5);
        level.Frames(1);
        EXPECT_TRUE(level.controls->IsShown());
        EXPECT_TRUE(level.Active("TouchRight"));
    }
}

// A desktop player never sees them before touching the screen or pressing the mouse; keys and a pad keep
// them hidden.
TEST(TouchControls, TheyStayHiddenUntilATouchOrAMousePressIsSeen) {
    for (const PointerKind pointer : {PointerKind::Touch, PointerKind::Mouse}) {
        SCOPED_TRACE(pointer == PointerKind::Touch ? "touch" : "mouse");
        TouchLevel level("level01.json", /*touched=*/false);
        EXPECT_FALSE(level.controls->IsShown());
        EXPECT_FALSE(level.Active("TouchJump"));
        EXPECT_FALSE(level.Active("TouchRight"));
        level.Send(DeviceEventType::KeyDown, "Right");
        level.Send(DeviceEventType::ControllerButtonDown, "South");
        level.Frames(2);
        EXPECT_FALSE(level.Active("TouchJump"));
        level.Send(DeviceEventType::PointerDown, pointer == PointerKind::Touch ? "" : "Left", pointer,
                   {640, 360}, 3);
        level.Send(DeviceEventType::PointerUp, pointer == PointerKind::Touch ? "" : "Left", pointer,
                   {640, 360}, 3);
        level.Frames(1);
        EXPECT_TRUE(level.controls->IsShown());
        EXPECT_TRUE(level.Active("TouchJump"));
        EXPECT_TRUE(level.Active("TouchRight"));
        level.Send(DeviceEventType::KeyDown, "Left");
        level.Frames(1);
        EXPECT_FALSE(level.Active("TouchJump"));
    }
}

// Level 1 locks every ability: its play set shows the arrows and jump only, and a button comes with the
// unlock of its ability (a shrine applies an unlock list to the hero's modules, as here).
TEST(TouchControls, OnlyButtonsOfUnlockedAbilitiesShowAndAnUnlockAddsItsButton) {
    TouchLevel level;
    ASSERT_TRUE(level.controls->IsShown());
    for (const char* shown : {"TouchLeft", "TouchRight", "TouchUp", "TouchDown", "TouchJump"})
        EXPECT_TRUE(level.Active(shown)) << shown;
    for (const char* hidden : {"TouchSprint", "TouchDash", "TouchRelease"})
        EXPECT_FALSE(level.Active(hidden)) << hidden;
    auto* manager = dynamic_cast<AbilityModuleManager*>(
        level.hero->GetComponent<CharacterControllerBase>()->GetAbilityModuleManager());
    ASSERT_NE(manager, nullptr);
    AbilityUnlockList unlock;
    unlock.m_List = {{"Sprint", false}, {"Zipline", false}};
    manager->ApplyAbilityUnlockList(unlock);
    level.Frames(1);
    EXPECT_TRUE(level.Active("TouchSprint"));
    EXPECT_TRUE(level.Active("TouchRelease")) << "the zipline lets go with it";
    EXPECT_FALSE(level.Active("TouchDash"));
    // The new button presses its own input (not the first override's, jump): sprinting outruns a run.
    level.world.driver.PointerDown(level.Centre("TouchRight"), 1);
    level.world.driver.PointerDown(level.Centre("TouchSprint"), 2);
    level.Frames(20);
    EXPECT_EQ(manager->GetCurrentModuleName(), "Sprint");
    EXPECT_GT(level.V().x, 22.0f) << "a run cruises under 20";
    level.world.driver.PointerUp(level.Centre("TouchSprint"), 2);
    level.world.driver.PointerUp(level.Centre("TouchRight"), 1);
    // Locked again (a level's lock zone): the button goes.
    unlock.m_List = {{"Sprint", true}};
    manager->ApplyAbilityUnlockList(unlock);
    level.Frames(1);
    EXPECT_FALSE(level.Active("TouchSprint"));
    // The runner's set has its slide and sprint where the course unlocks them.
    TouchLevel runner("course_autorun.json");
    EXPECT_TRUE(runner.Active("RunnerSlide"));
    EXPECT_TRUE(runner.Active("RunnerSprint"));
}

// Physical sizes on two common phone shapes: a 720x1560 screen of 6.1 inches (282 pixels per inch) and a
// 2340x1080 one of 6.4 inches (403 pixels per inch). A thumb needs a target of about 10 mm.
TEST(TouchControls, EveryControlFitsAThumbOnPhoneShapedScreens) {
    struct Screen {
        int width, height;
        float pixelsPerInch;
    };
    constexpr float kThumbMillimetres = 10.0f;
    // clang-format off
    const Screen screens[] = {{720, 1560, 282.0f}, {2340, 1080, 403.0f}, {1560, 720, 282.0f}, {1280, 720, 96.0f}};
    // clang-format on
    TouchLevel level;
    Scene& scene = level.GetEngine().GetActiveScene();
    for (const char* group : {"PlayControls", "RunnerControls", "FlyControls"}) {
        SceneObject* root = scene.FindObject(group);
        ASSERT_NE(root, nullptr);
        std::vector<Button*> buttons;
        for (SceneObject* o : root->GetChildren())
            if (Button* b = o->GetComponent<Button>()) buttons.push_back(b);
        EXPECT_GE(buttons.size(), 3u) << group;
        for (const Screen& s : screens) {
            SCOPED_TRACE(testing::Message() << group << " at " << s.width << "x" << s.height);
            level.world.ui->SetScreenSize(s.width, s.height);
            const float minPixels = kThumbMillimetres / 25.4f * s.pixelsPerInch;
            std::vector<ScreenRect> rects;
            for (Button* b : buttons) {
                const ScreenRect r = b->GetRectTransform()->GetScreenRect();
                SCOPED_TRACE(b->GetSceneObject().GetName());
                if (s.pixelsPerInch > 200.0f) {
                    EXPECT_GE(std::min(r.width, r.height), minPixels);
                }
                EXPECT_GE(r.x, 0.0f);
                EXPECT_GE(r.y, 0.0f);
                EXPECT_LE(r.x + r.width, static_cast<float>(s.width));
                EXPECT_LE(r.y + r.height, static_cast<float>(s.height));
                // The middle of the screen, where the hero is, stays free.
                EXPECT_GT(r.y, static_cast<float>(s.height) * 0.5f);
                for (const ScreenRect& o : rects) {
                    const bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x ||
                                       r.y + r.height <= o.y || o.y + o.height <= r.y;
                    EXPECT_TRUE(apart) << "overlaps another control";
                }
                rects.push_back(r);
            }
        }
    }
}

TEST(TouchControls, TheRunnersJumpButtonJumpsAndTheFlyersArrowsFly) {
    {
        TouchLevel level("course_autorun.json");
        EXPECT_EQ(level.controls->GetControls()->GetName(), "RunnerControls");
        EXPECT_FALSE(level.Active("TouchRight"));
        const float ground = level.P().y;
        level.world.driver.Tap(level.Centre("RunnerJump"), 1);
        level.Frames(8);
        EXPECT_GT(level.P().y, ground + 0.5f);
        EXPECT_GT(level.V().x, 10.0f) << "running by himself";
    }
    {
        TouchLevel level("course_hover.json");
        EXPECT_EQ(level.controls->GetControls()->GetName(), "FlyControls");
        const Vec3 start = level.P();
        level.world.driver.PointerDown(level.Centre("FlyUp"), 1);
        level.world.driver.PointerDown(level.Centre("FlyRight"), 2);
        level.Frames(30);
        EXPECT_GT(level.P().y, start.y + 2.0f);
        EXPECT_GT(level.P().x, start.x + 2.0f);
        level.world.driver.PointerUp(level.Centre("FlyUp"), 1);
        level.world.driver.PointerUp(level.Centre("FlyRight"), 2);
        level.Frames(60);
        EXPECT_EQ(level.V(), (Vec2{0, 0}));
    }
}

// Real SDL finger events from an offscreen window, two fingers at once, reach the controls.
class TouchWindowTest : public OffscreenTest {};

TEST_F(TouchWindowTest, SdlFingerEventsDriveTheControlsWithTwoFingers) {
    TouchLevel level;
    level.world.ui->SetScreenSize(window->Width(), window->Height());
    auto finger = [&](Uint32 type, SDL_FingerID id, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / static_cast<float>(window->Width());
        e.tfinger.y = at.y / static_cast<float>(window->Height());
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            window->PumpEvents(*level.world.ui);
            level.Frames(1);
        }
    };
    const Vec3 start = level.P();
    finger(SDL_FINGERDOWN, 501, level.Centre("TouchRight"));
    pump(20);
    EXPECT_GT(level.P().x, start.x + 2.0f);
    const float ground = level.P().y;
    finger(SDL_FINGERDOWN, 502, level.Centre("TouchJump"));
    pump(12);
    EXPECT_GT(level.P().y, ground + 2.0f);
    EXPECT_GT(level.V().x, 10.0f) << "the first finger still holds right";
    finger(SDL_FINGERUP, 501, level.Centre("TouchRight"));
    finger(SDL_FINGERUP, 502, level.Centre("TouchJump"));
    pump(90);
    EXPECT_NEAR(level.V().x, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace velmar
