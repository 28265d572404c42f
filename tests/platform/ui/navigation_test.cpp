/*
 * Moves the focus with keys, controller buttons and the stick, and checks which control holds it
 * and which listeners ran. Input goes through Send, or directly through Navigate and Submit, and
 * the outcome is read back as the selected object's name. Steps within a test build on each other,
 * because the focus, held axis values and recorded calls carry over.
 */
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace velmar {
namespace {

// A and B form the top row, C and D the lower one. JumpArrow lies further right and lower, so a
// search that ignored its navigation setting could land on it.
class NavigationTest : public UiTest {
public:
    // A 2x2 menu grid and an on-screen control that takes no focus.
    void SetUp() override {
        // Must run first: it creates the canvas the buttons are placed on and the probe their
        // listeners call.
        UiTest::SetUp();
        a = AddButton("A", nullptr, {500, 500});
        b = AddButton("B", nullptr, {800, 500});
        c = AddButton("C", nullptr, {500, 300});
        d = AddButton("D", nullptr, {800, 300});
        hud = AddButton("JumpArrow", nullptr, {1200, 60});
        hud->m_Navigation = UiNavigation::None;
        for (Button* button : {a, b, c, d, hud}) {
            button->m_OnClick.push_back(Call(probe, "Record", button->GetSceneObject().GetName()));
        }
    }
    // Delivers one event and runs one frame of 1/60 s, which adds to the time when a test measures
    // stick repeats. `value` is the axis position and stays 0 for keys and buttons.
    void Send(DeviceEventType type, const char* name, float value = 0.0f) {
        DeviceEvent e;
        e.type = type;
        e.name = name;
        e.value = value;
        ui->OnDeviceEvent(e);
        engine.RunFrame(1.0 / 60.0);
    }
    // Gives an empty string when nothing is selected, so a lost focus can be compared like a name.
    std::string Focus() const {
        Selectable* s = ui->GetSelected();
        return s ? s->GetSceneObject().GetName() : "";
    }

    Button *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *hud = nullptr;
};

TEST_F(NavigationTest, ArrowsAndDPadMoveTheFocusAndSubmitClicks) {
    struct Step {
        DeviceEventType type;
        const char* key;
        const char* focus;
    };
    // Each row starts from the focus the row before it left, so the order matters.
    const Step steps[] = {
        {DeviceEventType::KeyDown, "Right", "A"},  // nothing focused: the first control, top-left
        {DeviceEventType::KeyDown, "Right", "B"},
        {DeviceEventType::ControllerButtonDown, "DPadDown", "D"},
        {DeviceEventType::KeyDown, "Left", "C"},
        {DeviceEventType::ControllerButtonDown, "DPadUp", "A"},
        {DeviceEventType::KeyDown, "Up", "A"},  // nothing above: stays
        {DeviceEventType::KeyDown, "Down", "C"},
        {DeviceEventType::KeyDown, "Right", "D"},  // never the control without navigation
    };
    for (const Step& s : steps) {
        Send(s.type, s.key);
        EXPECT_EQ(Focus(), s.focus) << s.key;
    }
    Send(DeviceEventType::KeyDown, "Return");
    Send(DeviceEventType::ControllerButtonDown, "South");
    EXPECT_EQ(UiProbe::Calls(), (std::vector<std::string>{"Record:D", "Record:D"}));
    // A tap drops the focus; the next arrow starts again from the first control.
    driver.Tap(Screen({500, 300}));
    EXPECT_EQ(Focus(), "");
    Send(DeviceEventType::KeyDown, "Down");
    EXPECT_EQ(Focus(), "A");
}

TEST_F(NavigationTest, FocusSkipsUnusableControlsAndFollowsExplicitLinks) {
    b->SetInteractable(false);
    ui->SetSelected(a);
    EXPECT_TRUE(ui->Navigate(UiDirection::Right));
    EXPECT_EQ(Focus(), "D");  // the nearest control to the right that can take focus
    // The focused control turns unusable: Enter does nothing, and the next move starts over.
    d->GetSceneObject().SetActive(false);
    EXPECT_FALSE(ui->Submit());
    // Without a usable focus a move selects the first control whatever the direction, so Down
    // gives A here and not C.
    EXPECT_TRUE(ui->Navigate(UiDirection::Down));
    EXPECT_EQ(Focus(), "A");
    a->m_Navigation = UiNavigation::Explicit;
    // No control lies to the left of A, so reaching C shows that the link was followed and not the
    // positions.
    a->m_SelectOnLeft = c;
    EXPECT_TRUE(ui->Navigate(UiDirection::Left));
    EXPECT_EQ(Focus(), "C");
    ui->SetSelected(a);
    EXPECT_FALSE(ui->Navigate(UiDirection::Right));  // explicit with no link: stays
    EXPECT_EQ(Focus(), "A");
}

TEST_F(NavigationTest, APanelOnAHigherCanvasTakesTheFocus) {
    ui->SetSelected(d);
    SceneObject* panelCanvas = engine.GetActiveScene().CreateObject("ContinuePanel");
    panelCanvas->AddComponent<Canvas>()->m_SortOrder = 5;
    Button* restart = AddButton("Restart", panelCanvas, {500, 360});
    Button* resume = AddButton("Continue", panelCanvas, {780, 360});
    resume->m_OnClick.push_back(Call(probe, "Record", "continue"));
    // D is still selected but sits on a lower canvas, so the move starts afresh and picks the
    // panel's first control.
    EXPECT_TRUE(ui->Navigate(UiDirection::Right));
    EXPECT_EQ(Focus(), "Restart");
    EXPECT_TRUE(ui->Navigate(UiDirection::Right));
    EXPECT_EQ(Focus(), "Continue");
    EXPECT_FALSE(ui->Navigate(UiDirection::Down));  // the menu below is out of reach
    EXPECT_TRUE(ui->Submit());
    EXPECT_EQ(UiProbe::Calls(), (std::vector<std::string>{"Record:continue"}));
    // Hidden again: the focus returns to the menu.
    panelCanvas->SetActive(false);
    EXPECT_TRUE(ui->Navigate(UiDirection::Right));
    // The menu also starts afresh: the focus lands on A, not on D, where it was before the panel
    // appeared.
    EXPECT_EQ(Focus(), "A");
    EXPECT_FALSE(restart->IsInteractable());
}

TEST_F(NavigationTest, StickMovesOnceThenRepeatsWhileHeld) {
    Send(DeviceEventType::ControllerAxis, "LeftY", -0.3f);  // inside the threshold
    EXPECT_EQ(Focus(), "");
    Send(DeviceEventType::ControllerAxis, "LeftY", -0.9f);
    EXPECT_EQ(Focus(), "A");
    ui->SetSelected(a);
    // Axis values persist between events: LeftY is still at -0.9 when LeftX goes to 1. The focus
    // is checked only after LeftY has returned to 0.
    Send(DeviceEventType::ControllerAxis, "LeftX", 1.0f);
    Send(DeviceEventType::ControllerAxis, "LeftY", 0.0f);
    EXPECT_EQ(Focus(), "B");
    // Held right at the right edge: repeats find nothing and the focus stays.
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Focus(), "B");
    Send(DeviceEventType::ControllerAxis, "LeftX", 0.0f);
    Send(DeviceEventType::ControllerAxis, "LeftY", -1.0f);
    EXPECT_EQ(Focus(), "D");
    // Goes from full down to full up without stopping at zero: a new direction moves at once and
    // does not wait for the repeat delay.
    Send(DeviceEventType::ControllerAxis, "LeftY", 1.0f);
    EXPECT_EQ(Focus(), "B");
}

TEST_F(NavigationTest, StickRepeatWalksARow) {
    SceneObject* row = engine.GetActiveScene().CreateObject("RowCanvas");
    // Sorts above the menu's canvas, so the focus starts in this row and not at A.
    row->AddComponent<Canvas>()->m_SortOrder = 1;
    for (int i = 0; i < 5; ++i) AddButton("Level" + std::to_string(i + 1), row, {100.0f + 200.0f * i, 600});
    Send(DeviceEventType::ControllerAxis, "LeftX", 1.0f);
    EXPECT_EQ(Focus(), "Level1");
    // Repeat delay 0.4 s, then every 0.15 s: the second move at 0.4 s, the third at 0.55 s.
    for (int i = 0; i < 23; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Focus(), "Level1");
    for (int i = 0; i < 2; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Focus(), "Level2");
    for (int i = 0; i < 9; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Focus(), "Level3");
    Send(DeviceEventType::ControllerAxis, "LeftX", 0.0f);
    // Level4 and Level5 are still free to the right, so staying on Level3 for a second shows that
    // releasing the stick ends the repeat.
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Focus(), "Level3");
}

TEST_F(NavigationTest, FocusKeysFollowTheUsersBindings) {
    BindingTable bindings = BindingTable::Defaults();
    // The first key of the pair is the negative direction and the second the positive one, so L
    // moves right. The new lists replace the defaults: the Right arrow and Return do nothing
    // below. The table has to be complete before FromBindings reads it.
    bindings.axes["Horizontal"].keys = {{"J", "L"}};
    bindings.axes["Horizontal"].controllerAxes = {{"RightX", false, 0.2f}};
    bindings.buttons["Submit"].keys = {"K"};
    ui->m_Keys = UiNavigationKeys::FromBindings(bindings);
    ui->SetSelected(a);
    Send(DeviceEventType::KeyDown, "Right");
    EXPECT_EQ(Focus(), "A");
    Send(DeviceEventType::KeyDown, "L");
    EXPECT_EQ(Focus(), "B");
    Send(DeviceEventType::ControllerAxis, "RightX", -1.0f);
    EXPECT_EQ(Focus(), "A");
    Send(DeviceEventType::KeyDown, "Return");
    Send(DeviceEventType::KeyDown, "K");
    EXPECT_EQ(UiProbe::Calls(), (std::vector<std::string>{"Record:A"}));
}

}  // namespace
}  // namespace velmar
