/*
 * Presses buttons and a toggle and checks which listeners run. ButtonTest is another name for
 * UiTest, whose engine, driver, ui and probe are used here. Listeners call Record on a UiProbe,
 * which adds entries such as "Record:4" to the static list UiProbe::Calls(), so a test clears that
 * list before it counts anew. Presses come by button name through ClickButton, by screen point
 * through the driver's pointer calls, or as device events that wait for the next frame.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/scene_file.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_text.hpp"
#include "ui_fixture.hpp"

namespace velmar {
namespace {

using ButtonTest = UiTest;
using Calls = std::vector<std::string>;

// A menu as a scene file writes it: a canvas, a panel, a button wired to a probe method with an argument,
// and a toggle whose listener takes the new state.
constexpr const char* kMenuScene = R"({"name": "menu", "objects": [
    {"id": "probe", "name": "Probe", "components": [{"type": "UiProbe", "id": "p"}]},
    {"id": "canvas", "name": "Canvas", "components": [
        {"type": "Canvas", "m_ReferenceResolution": [640, 360]}, {"type": "RectTransform"}]},
    {"id": "panel", "name": "Panel", "parent": "canvas", "components": [
        {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [0, 0]},
        {"type": "UiImage", "m_Color": [0, 0, 0, 0.5]}]},
    {"id": "play", "name": "Level3Button", "parent": "panel", "components": [
        {"type": "RectTransform", "m_AnchoredPosition": [0, 40], "m_SizeDelta": [120, 40]},
        {"type": "UiImage"},
        {"type": "Button", "m_OnClick": [{"target": {"ref": "p"}, "method": "Record", "argument": "4"}]}]},
    {"id": "label", "name": "Label", "parent": "play", "components": [
        {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [0, 0]},
        {"type": "UiText", "m_Text": "Level 3", "m_Alignment": "MiddleCenter"}]},
    {"id": "sound", "name": "SoundToggle", "parent": "panel", "components": [
        {"type": "RectTransform", "m_AnchoredPosition": [0, -40], "m_SizeDelta": [40, 40]},
        {"type": "UiImage"},
        {"type": "Toggle", "m_OnValueChanged": [{"target": {"ref": "probe", "component": "UiProbe"},
                                                 "method": "Record"}]}]}
]})";

// Loads the menu above from a file and clicks it, to show that listeners written as target, method
// and argument end up as working calls.
TEST_F(ButtonTest, SceneFileButtonsCallNamedMethodsWhenClicked) {
    const std::string path = ::testing::TempDir() + "/velmar_ui_menu.json";
    std::ofstream(path) << kMenuScene;
    UseSceneFiles(engine);
    ASSERT_TRUE(engine.LoadSceneFile(path));
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty log.
    EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front().text;

    // The label child covers the button's centre; the press still goes to the button.
    EXPECT_TRUE(driver.ClickButton("Level3Button"));
    EXPECT_EQ(UiProbe::Calls(), (Calls{"Record:4"}));

    // This listener finds its target by object id plus component type, while the play button uses
    // the component's own id "p"; both forms reach the same probe. With no argument in the file
    // the method gets the toggle's new state, so a first "false" means the toggle starts switched
    // on.
    EXPECT_TRUE(driver.ClickButton("SoundToggle"));
    EXPECT_TRUE(driver.ClickButton("SoundToggle"));
    EXPECT_EQ(UiProbe::Calls(), (Calls{"Record:4", "Record:false", "Record:true"}));

    // Reference 640x360 on a 1280x720 window: the button's 120x40 units are 240x80 pixels, centred
    // 80 pixels above the window centre.
    Vec2 center;
    // The scale is 1280 / 640 = 2. The button's 40 units up become 80 pixels, and as screen y
    // grows downward the centre is at 360 - 80 = 280.
    ASSERT_TRUE(driver.ScreenCenterOf("Level3Button", center));
    EXPECT_NEAR(center.x, 640.0f, 1e-3f);
    EXPECT_NEAR(center.y, 280.0f, 1e-3f);
    UiProbe::Calls().clear();
    // The button reaches 120 pixels sideways and 40 up and down from its centre. The point (119,
    // 39) is just inside the corner, while 121 in the next tap is just past the edge, so one call
    // is expected.
    driver.Tap({640 + 119, 280 + 39});
    driver.Tap({640 + 121, 280});
    EXPECT_EQ(UiProbe::Calls(), (Calls{"Record:4"}));
}

// A method name that doesn't exist is no reason to refuse the scene: the load succeeds and the log
// tells which listener is broken.
TEST_F(ButtonTest, ListenersThatCannotBeCalledAreReportedAtLoad) {
    const std::string text = R"({"name": "bad", "objects": [
        {"id": "probe", "name": "Probe", "components": [{"type": "UiProbe", "id": "p"}]},
        {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
        {"id": "b", "name": "Broken", "parent": "canvas", "components": [{"type": "RectTransform"},
            {"type": "Button", "m_OnClick": [{"target": {"ref": "p"}, "method": "Record"},
                                             {"target": {"ref": "p"}, "method": "Explode"}]}]}]})";
    const std::string path = ::testing::TempDir() + "/velmar_ui_bad.json";
    std::ofstream(path) << text;
    UseSceneFiles(engine);
    ASSERT_TRUE(engine.LoadSceneFile(path));
    // The first listener is valid and must not be reported, so exactly one line is expected. The
    // assertion also guards the access to element 0 below.
    ASSERT_EQ(Log::Lines().size(), 1u);
    const std::string& line = Log::Lines()[0].text;
    EXPECT_NE(line.find("Broken"), std::string::npos) << line;
    // The index counts from 0, so [1] is the second listener, the one that names "Explode".
    EXPECT_NE(line.find("m_OnClick[1]"), std::string::npos) << line;
    EXPECT_NE(line.find("Explode"), std::string::npos) << line;
}

// Each case changes a working button in one way, then presses it by name and by pointer; both must
// agree on whether the click arrives.
TEST_F(ButtonTest, ClicksReachOnlyVisibleInteractableButtons) {
    struct Case {
        const char* name;
        // Receives the fixture as well as the button, because some cases add a panel. The
        // functions capture nothing, so they have no other way to reach it.
        void (*setUp)(ButtonTest&, Button&);
        bool clicked;
        // Part of the message ClickButton must log when it refuses; null where the click goes
        // through and no message is checked.
        const char* error;
    };
    const Case cases[] = {
        {"plain", [](ButtonTest&, Button&) {}, true, nullptr},
        {"not interactable", [](ButtonTest&, Button& b) { b.SetInteractable(false); }, false,
         "not interactable"},
        {"component disabled", [](ButtonTest&, Button& b) { b.SetEnabled(false); }, false,
         "not interactable"},
        {"object inactive", [](ButtonTest&, Button& b) { b.GetSceneObject().SetActive(false); }, false,
         "no active button"},
        {"covered by a full-screen panel",
         [](ButtonTest& t, Button&) {
             // Centred on the button and as large as the window. It is added after the button and
             // lies over it, so it takes the press.
             t.AddImage("AdvertPanel", nullptr, {640, 360}, {1280, 720});
         },
         false, "covered at its centre by \"AdvertPanel\""},
        {"covered by a panel that takes no presses",
         [](ButtonTest& t, Button&) {
             // The same panel, but with m_RaycastTarget off, so the press passes through to the
             // button below.
             t.AddImage("Dim", nullptr, {640, 360}, {1280, 720})->GetComponent<UiImage>()->m_RaycastTarget =
                 false;
         },
         true, nullptr},
    };
    for (const Case& c : cases) {
        // The reset at the end of the previous pass emptied the scene, so the fixture has to be
        // set up again before a button can be added.
        SetUp();
        Button* b = AddButton("Continue", nullptr, {640, 360});
        b->m_OnClick.push_back(Call(probe, "Record", "continue"));
        c.setUp(*this, *b);
        EXPECT_EQ(driver.ClickButton("Continue"), c.clicked) << c.name;
        EXPECT_EQ(UiProbe::Calls().size(), c.clicked ? 1u : 0u) << c.name;
        if (c.error) {
            EXPECT_TRUE(Log::Contains(c.error)) << c.name;
        }
        // The real pointer path agrees with the helper.
        UiProbe::Calls().clear();
        // The list was cleared just before, so the count below comes from this tap alone and not
        // from ClickButton.
        driver.Tap(Screen({640, 360}));
        EXPECT_EQ(UiProbe::Calls().size(), c.clicked ? 1u : 0u) << c.name;
        engine.ResetToEmptyScene();
    }
}

// A click needs its press and its release on the same button; where the pointer goes in between
// doesn't matter.
TEST_F(ButtonTest, ReleaseOutsideOrAfterADragDoesNotClick) {
    Button* b = AddButton("Menu", nullptr, {200, 200});
    b->m_OnClick.push_back(Call(probe, "Record", "menu"));
    driver.PointerDown(Screen({200, 200}));
    driver.PointerMove(Screen({400, 400}));
    // Released far from the button, so no click. The single "Record:menu" expected below belongs
    // to the second press.
    driver.PointerUp(Screen({400, 400}));
    // Slid off and back on: still a click, as the press and release hit the same button.
    driver.PointerDown(Screen({200, 200}));
    driver.PointerMove(Screen({400, 400}));
    driver.PointerMove(Screen({210, 200}));
    driver.PointerUp(Screen({210, 200}));
    EXPECT_EQ(UiProbe::Calls(), (Calls{"Record:menu"}));
    // A listener from code dies with its owner.
    SceneObject* owner = engine.GetActiveScene().CreateObject("Owner");
    auto* ownerProbe = owner->AddComponent<UiProbe>();
    int calls = 0;
    // The first argument ties the listener's life to ownerProbe. The counter is captured by
    // reference and outlives every click in this test.
    b->AddClickListener(*ownerProbe, [&] { ++calls; });
    EXPECT_TRUE(b->Click());
    owner->Destroy();
    // Click still returns true, since the button itself works and keeps its "menu" listener. Only
    // the listener tied to the destroyed owner is skipped, so calls stays at 1.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(calls, 1);
}

// Controls that act while held need exactly one up for each down, or a game action would stay
// stuck. The last argument of the pointer calls tells the fingers apart.
TEST_F(ButtonTest, OnScreenControlsPairEveryPressWithARelease) {
    // Two arrows and a jump button, pressed by separate fingers as on a phone.
    Button* left = AddButton("Left", nullptr, {100, 100});
    Button* jump = AddButton("Jump", nullptr, {1100, 100});
    for (Button* b : {left, jump}) {
        // The argument is built from the object's name, giving entries such as "Record:LeftDown"
        // that show both the button and the direction.
        b->m_OnPointerDown.push_back(Call(probe, "Record", b->GetSceneObject().GetName() + "Down"));
        b->m_OnPointerUp.push_back(Call(probe, "Record", b->GetSceneObject().GetName() + "Up"));
    }
    driver.PointerDown(Screen({100, 100}), 1);
    driver.PointerDown(Screen({1100, 100}), 2);
    driver.PointerDown(Screen({100, 110}), 3);  // a second finger on the held arrow: one hold
    driver.PointerUp(Screen({1100, 100}), 2);
    // The finger slides off the arrow before lifting: the release still reaches it.
    driver.PointerMove(Screen({600, 600}), 1);
    driver.PointerUp(Screen({600, 600}), 1);
    driver.PointerUp(Screen({100, 110}), 3);
    // Fingers 1 and 3 were both on the arrow, yet the list has one LeftDown and one LeftUp. Jump,
    // held by finger 2, starts and ends in between without disturbing that hold.
    EXPECT_EQ(UiProbe::Calls(),
              (Calls{"Record:LeftDown", "Record:JumpDown", "Record:JumpUp", "Record:LeftUp"}));

    // A panel hiding the controls while one is held releases it at once; so does losing the window focus.
    UiProbe::Calls().clear();
    driver.PointerDown(Screen({100, 100}), 4);
    // Finger 4 is never lifted. "Record:LeftUp" stands before "Record:JumpDown" in the expected
    // list, so the release must come from this call and not from a later frame.
    left->GetSceneObject().SetActive(false);
    driver.PointerDown(Screen({1100, 100}), 5);
    DeviceEvent focusLost;
    focusLost.type = DeviceEventType::FocusLost;
    ui->OnDeviceEvent(focusLost);
    // The focus event only waits in the queue until a frame runs; this frame handles it and so
    // releases Jump, although finger 5 is still down.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(UiProbe::Calls(),
              (Calls{"Record:LeftDown", "Record:LeftUp", "Record:JumpDown", "Record:JumpUp"}));
    EXPECT_FALSE(jump->IsHeld());
    // The pointer must be let go as well as the button, or finger 5 would go on counting as
    // captured by the UI.
    EXPECT_FALSE(ui->IsPointerCaptured(5));
}

// Feeds raw device events, not driver calls, to check that they are queued, and that only the left
// mouse button clicks.
TEST_F(ButtonTest, MouseEventsFromTheDeviceQueueAreHandledAtFrameStart) {
    Button* b = AddButton("Play", nullptr, {640, 360});
    b->m_OnClick.push_back(Call(probe, "Record", "play"));
    // For a mouse the event's name carries which button it is, "Left" or "Right".
    const auto mouse = [](DeviceEventType type, const char* button, Vec2 p) {
        DeviceEvent e;
        e.type = type;
        e.pointer = PointerKind::Mouse;
        e.name = button;
        e.x = p.x;
        e.y = p.y;
        return e;
    };
    // A full press and release with the right button, on the same point as the left one. It must
    // leave no entry, so the list below has one call and not two.
    ui->OnDeviceEvent(mouse(DeviceEventType::PointerDown, "Right", {640, 360}));
    ui->OnDeviceEvent(mouse(DeviceEventType::PointerUp, "Right", {640, 360}));
    ui->OnDeviceEvent(mouse(DeviceEventType::PointerDown, "Left", {640, 360}));
    ui->OnDeviceEvent(mouse(DeviceEventType::PointerUp, "Left", {640, 360}));
    // Nothing may run while events are only being queued; listeners are called from within the
    // frame that follows.
    EXPECT_TRUE(UiProbe::Calls().empty());
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(UiProbe::Calls(), (Calls{"Record:play"}));
}

}  // namespace
}  // namespace velmar
