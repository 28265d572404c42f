// On-screen buttons, arrows and auto-runners driving a player's named inputs through their overrides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/auto_runner_input_override.hpp"
#include "input/auto_runner_jump_override.hpp"
#include "input/player_input.hpp"
#include "input/ui_button_input_override.hpp"
#include "input/ui_direction_input_override.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_driver.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "support/fake_input_device.hpp"

namespace velmar {
namespace {

// A player input with the default table ("Move", "Jump") on a live test device, and overrides on another
// object, added before the scene is linked as a scene file would have them.
class OverrideTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
        SceneObject* hero = Scene().CreateObject("Hero");
        input =
            static_cast<PlayerInput*>(hero->AttachComponentUninitialised(std::make_unique<PlayerInput>()));
        input->EnsureJumpAndMoveInputsAreSet();
        input->SetDevice(&device);
        controls = Scene().CreateObject("Controls");
    }
    velmar::Scene& Scene() { return engine.GetActiveScene(); }
    template <class T>
    T* Add(const std::string& name, PlayerInput* target) {
        auto* o = static_cast<T*>(controls->AttachComponentUninitialised(std::make_unique<T>()));
        o->m_PlayerInput = target;
        o->m_InputOverrideName = name;
        return o;
    }
    void Link() { Scene().ActivateLoadedComponents(); }
    // One frame with one fixed step; the device shows a new state each frame.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++device.id;
            engine.RunFrame(engine.GetClock().GetFixedStep());
            device.down.clear();
            device.up.clear();
        }
    }
    ButtonInput& Jump() { return *input->GetButton("Jump"); }
    Vec2 Move() { return input->GetDirectionInput("Move")->m_ClampedInput; }
    // The step view of "Jump": 'P' pressed this step, 'H' held, 'R' released this step, '.' up.
    char JumpView() {
        const ButtonInput& b = Jump();
        if (b.m_WasJustPressed) return 'P';
        if (b.m_WasJustReleased) return 'R';
        return b.m_IsPressed ? 'H' : '.';
    }

    Engine engine;
    test::FakeInputDevice device;
    PlayerInput* input = nullptr;
    SceneObject* controls = nullptr;
};

template <class T>
void PressAndReleaseScenario(OverrideTest& t, T* first, T* second) {
    std::string seen;
    auto step = [&] {
        t.Step();
        seen += t.JumpView();
    };
    step();
    first->GuiButtonDown();
    step();
    // From the first on-screen press on, the device button of the input does nothing.
    t.device.down.insert("Jump");
    t.device.up.insert("Jump");
    step();
    // A second on-screen button on the same input while it is held: no new press.
    second->GuiButtonDown();
    step();
    first->GuiButtonUp();
    step();
    step();
    // A tap shorter than a step is seen over two steps, press then release.
    first->GuiButtonDown();
    first->GuiButtonUp();
    step();
    step();
    EXPECT_EQ(seen, ".PHHR.PR");
    EXPECT_TRUE(t.Jump().GetIsBeingOverridden());
}

TEST_F(OverrideTest, ButtonOverridesPressAndReleaseTheInputAndShutOutTheDevice) {
    auto* a = Add<UIButtonInputOverride>("Jump", input);
    auto* b = Add<UIButtonInputOverride>("Jump", input);
    Link();
    PressAndReleaseScenario(*this, a, b);
}

TEST_F(OverrideTest, TheAutoRunnersJumpButtonWorksAsAnyOnScreenButton) {
    auto* a = Add<AutoRunnerJumpOverride>("Jump", input);
    auto* b = Add<AutoRunnerJumpOverride>("Jump", input);
    Link();
    PressAndReleaseScenario(*this, a, b);
}

TEST_F(OverrideTest, EndingAButtonOverrideReleasesItAndGivesTheDeviceBack) {
    auto* jump = Add<UIButtonInputOverride>("Jump", input);
    auto* never = Add<UIButtonInputOverride>("Jump", input);
    Link();
    jump->GuiButtonDown();
    Step();
    EXPECT_EQ(JumpView(), 'P');
    // An override that never took the input leaves it alone.
    never->EndOverride();
    EXPECT_TRUE(Jump().GetIsBeingOverridden());
    jump->EndOverride();
    EXPECT_FALSE(Jump().GetIsBeingOverridden());
    Step();
    EXPECT_EQ(JumpView(), 'R');
    device.down.insert("Jump");
    Step();
    EXPECT_EQ(JumpView(), 'P');
}

TEST_F(OverrideTest, ArrowsHoldOneFlagEachSoLostOrRepeatedEventsNeverDrift) {
    struct Case {
        const char* name;
        std::vector<const char*> calls;  // L/R/U/D, '+' pressed, '-' released
        Vec2 expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"left, then right, then let go of left", {"L+", "R+", "L-"}, {1, 0}},
        {"both held", {"L+", "R+"}, {0, 0}},
        {"a press seen twice (two fingers), one release", {"R+", "R+", "R-"}, {0, 0}},
        {"a release without its press", {"L-"}, {0, 0}},
        {"a lost release, then a new press and release", {"R+", "R+", "R-", "R+", "R-"}, {0, 0}},
        {"up and right: full deflection diagonally", {"U+", "R+"}, {0.70710677f, 0.70710677f}},
        {"down", {"D+"}, {0, -1}},
    };
    // clang-format on
    auto* arrows = Add<UIDirectionInputOverride>("Move", input);
    Link();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrows->EndOverride();
        for (const char* call : c.calls) {
            const bool down = call[1] == '+';
            switch (call[0]) {
                case 'L':
                    down ? arrows->LeftGuiButtonDown() : arrows->LeftGuiButtonUp();
                    break;
                case 'R':
                    down ? arrows->RightGuiButtonDown() : arrows->RightGuiButtonUp();
                    break;
                case 'U':
                    down ? arrows->UpGuiButtonDown() : arrows->UpGuiButtonUp();
                    break;
                default:
                    down ? arrows->DownGuiButtonDown() : arrows->DownGuiButtonUp();
                    break;
            }
        }
        // The device's stick is ignored while the arrows drive the input.
        device.axes["Horizontal"] = -1.0f;
        Step();
        device.axes["Horizontal"] = 0.0f;
        EXPECT_NEAR(Move().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(Move().y, c.expected.y, 1e-6f);
    }
    EXPECT_EQ(UIDirectionInputOverride::ui.Get(), arrows);
}

TEST_F(OverrideTest, LeftThenRightThenLettingGoOfLeftReadsMinusOneZeroPlusOne) {
    auto* arrows = Add<UIDirectionInputOverride>("Move", input);
    Link();
    std::vector<float> seen;
    arrows->LeftGuiButtonDown();
    Step();
    seen.push_back(Move().x);
    arrows->RightGuiButtonDown();
    Step();
    seen.push_back(Move().x);
    arrows->LeftGuiButtonUp();
    Step();
    seen.push_back(Move().x);
    EXPECT_EQ(seen, (std::vector<float>{-1, 0, 1}));
}

TEST_F(OverrideTest, SwitchingTheArrowsOffLetsGoOfThemAndEndingTheOverrideReturnsTheStick) {
    auto* arrows = Add<UIDirectionInputOverride>("Move", input);
    Link();
    arrows->RightGuiButtonDown();
    Step();
    EXPECT_EQ(Move(), (Vec2{1, 0}));
    arrows->SetEnabled(false);
    Step();
    EXPECT_EQ(Move(), (Vec2{0, 0}));
    EXPECT_EQ(arrows->m_CurrentInput, (Vec2{0, 0}));
    arrows->SetEnabled(true);
    arrows->LeftGuiButtonDown();
    Step();
    EXPECT_EQ(Move(), (Vec2{-1, 0}));
    arrows->EndOverride();
    device.axes["Horizontal"] = 0.5f;
    Step();
    EXPECT_EQ(Move(), (Vec2{0.5f, 0}));
}

TEST_F(OverrideTest, WrongNamesAndAMissingInputAreReportedOnceAndDoNothing) {
    auto* empty = Add<UIButtonInputOverride>("", input);
    auto* unknown = Add<UIButtonInputOverride>("Nope", input);
    auto* wrongType = Add<UIButtonInputOverride>("Move", input);
    auto* noInput = Add<UIButtonInputOverride>("Jump", nullptr);
    auto* arrows = Add<UIDirectionInputOverride>("Jump", input);
    auto* runner = Add<AutoRunnerInputOverride>("Nope", input);
    auto* runnerWithoutInput = Add<AutoRunnerInputOverride>("Move", nullptr);
    runner->m_Direction = runnerWithoutInput->m_Direction = {1, 0};
    Link();
    // The empty name and "Nope".
    EXPECT_EQ(Log::Count("Requesting a button input that is not defined: "), 2);
    EXPECT_EQ(Log::Count("Requesting a button input that is not defined: Nope"), 1);
    EXPECT_EQ(Log::Count("Requested input Move is not of Button type but of Direction type."), 1);
    EXPECT_EQ(Log::Count("Requested input Jump is not of Direction type but of Button type."), 1);
    EXPECT_EQ(Log::Count("Requesting a Direction input that is not defined: Nope"), 1);
    EXPECT_EQ(Log::Count("UIButtonInputOverride on \"Controls\": m_PlayerInput is not set"), 1);
    EXPECT_EQ(Log::Count("AutoRunnerInputOverride on \"Controls\": m_PlayerInput is not set"), 1);
    const size_t lines = Log::Lines().size();
    for (UIButtonInputOverride* o : {empty, unknown, wrongType, noInput}) {
        o->GuiButtonDown();
        o->GuiButtonUp();
        o->EndOverride();
    }
    arrows->RightGuiButtonDown();
    Step(3);
    EXPECT_EQ(Log::Lines().size(), lines) << "nothing more is reported at a press";
    EXPECT_FALSE(Jump().GetIsBeingOverridden());
    EXPECT_FALSE(input->GetDirectionInput("Move")->GetIsBeingOverridden());
    device.down.insert("Jump");
    Step();
    EXPECT_EQ(JumpView(), 'P');
}

TEST_F(OverrideTest, AnAutoRunnerHoldsItsDirectionFromTheFirstStep) {
    struct Case {
        Vec2 direction;
        Vec2 expected;
    };
    // clang-format off
    const Case cases[] = {{{1, 0}, {1, 0}}, {{0, 0}, {0, 0}}, {{3, 4}, {0.6f, 0.8f}}, {{-2, 0}, {-1, 0}}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y);
        Engine local;
        test::FakeInputDevice pad;
        SceneObject* hero = local.GetActiveScene().CreateObject("Hero");
        auto* in =
            static_cast<PlayerInput*>(hero->AttachComponentUninitialised(std::make_unique<PlayerInput>()));
        in->EnsureJumpAndMoveInputsAreSet();
        in->SetDevice(&pad);
        auto* runner = static_cast<AutoRunnerInputOverride*>(
            hero->AttachComponentUninitialised(std::make_unique<AutoRunnerInputOverride>()));
        runner->m_PlayerInput = in;
        runner->m_InputOverrideName = "Move";
        runner->m_Direction = c.direction;
        local.GetActiveScene().ActivateLoadedComponents();
        pad.axes["Horizontal"] = -1.0f;  // the stick is ignored from the first step on
        for (int i = 0; i < 3; ++i) {
            ++pad.id;
            local.RunFrame(local.GetClock().GetFixedStep());
            const Vec2 move = in->GetDirectionInput("Move")->m_ClampedInput;
            EXPECT_NEAR(move.x, c.expected.x, 1e-6f);
            EXPECT_NEAR(move.y, c.expected.y, 1e-6f);
        }
    }
}

// An on-screen arrow wired as the level data wires it, under a panel (the continue or pause panel) that
// appears while the arrow is held.
TEST_F(OverrideTest, AHeldArrowCoveredByAPanelLetsGoWhenTheFingerLifts) {
    auto* arrows = Add<UIDirectionInputOverride>("Move", input);
    UseUi(engine);
    UiDriver driver(engine);
    auto addCanvas = [&](const std::string& name, int sortOrder) {
        SceneObject* c = Scene().CreateObject(name);
        c->AddComponent<Canvas>()->m_SortOrder = sortOrder;
        c->AddComponent<RectTransform>();
        return c;
    };
    auto addImage = [&](const std::string& name, SceneObject* parent, Vec2 centre, Vec2 size) {
        SceneObject* o = Scene().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->m_AnchoredPosition = centre;
        rt->m_SizeDelta = size;
        o->AddComponent<UiImage>();
        return o;
    };
    SceneObject* controlsCanvas = addCanvas("TouchCanvas", 5);
    auto* right = addImage("Right", controlsCanvas, {200, 100}, {112, 112})->AddComponent<Button>();
    right->m_OnPointerDown.push_back({Ref<Component>(arrows), "RightGuiButtonDown", ""});
    right->m_OnPointerUp.push_back({Ref<Component>(arrows), "RightGuiButtonUp", ""});
    SceneObject* panelCanvas = addCanvas("PanelCanvas", 50);
    SceneObject* panel = addImage("Panel", panelCanvas, {640, 360}, {1280, 720});
    panel->SetActive(false);
    Link();
    const Vec2 arrow{200, 720 - 100};

    driver.PointerDown(arrow, 1);
    Step();
    EXPECT_EQ(Move(), (Vec2{1, 0}));
    // The hero dies: the panel covers the screen while the finger is still down.
    panel->SetActive(true);
    Step();
    EXPECT_EQ(Move(), (Vec2{1, 0}));
    // A second finger taps the panel where the arrow is: the arrow never sees it.
    driver.Tap(arrow, 2);
    driver.PointerUp(arrow, 1);
    Step();
    EXPECT_EQ(Move(), (Vec2{0, 0}));
    // Back in play, the arrow works as before and lets go as before.
    panel->SetActive(false);
    driver.PointerDown(arrow, 3);
    Step();
    EXPECT_EQ(Move(), (Vec2{1, 0}));
    driver.PointerUp(arrow, 3);
    Step();
    EXPECT_EQ(Move(), (Vec2{0, 0}));
    // Hidden while held (the controls give way to a keyboard): let go at once.
    driver.PointerDown(arrow, 4);
    Step();
    controlsCanvas->SetActive(false);
    Step();
    EXPECT_EQ(Move(), (Vec2{0, 0}));
    driver.PointerUp(arrow, 4);
}

}  // namespace
}  // namespace velmar
