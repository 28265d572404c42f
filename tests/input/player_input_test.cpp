/*
 * Checks how device events, axes and overrides become the button and direction values that game
 * code reads. Buttons work in two stages: frames are sampled as they come, and a fixed step
 * latches at most one edge from what has gathered, so a short tap is neither lost nor merged. Some
 * tests run a whole engine with a fake device, others call the input objects directly with a
 * sample and a latch. The rest cover the input table: its default entries, lookups by name, the
 * lifetime of the objects handed out, and the binding to a controller on the same object.
 */
#include "input/player_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input/input_device.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "support/fake_input_device.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

using FakeDevice = test::FakeInputDevice;

// Reads the step view of "Jump" in the characters' phase, as the controller would.
class StepRecorder : public Component {
public:
    // Has to be set before the first step runs, since the recorder uses it without a check.
    ButtonInput* button = nullptr;
    std::string seen;
    StepPhase GetStepPhase() const override { return StepPhase::Characters; }
    void OnFixedStep() override {
        if (!button->m_WasJustPressed && !button->m_WasJustReleased) {
            seen += button->m_IsPressed ? 'H' : '.';
        } else {
            EXPECT_FALSE(button->m_WasJustPressed && button->m_WasJustReleased) << "two edges in one step";
            // A '?' marks an edge that contradicts the held state, a press that is not held or a
            // release that still is. No expected string contains one, so such a step fails its
            // case.
            seen += button->m_WasJustPressed ? (button->m_IsPressed ? 'P' : '?')
                                             : (button->m_IsPressed ? '?' : 'R');
        }
    }
};

struct Frame {
    double delta = 0.02;
    const char* events = "";  // 'd' down, 'u' up (in that order within the frame), 'O'/'o' override on
                              // (pressed)/(released), 'x' override off, 'p' pause, 'r' resume
};

// The log is shared between tests, so it is emptied before each one; the lookup test counts its
// lines. Tests that need a fake device build their own engine instead of using this one.
class PlayerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
    }
    Engine engine;
};

// Step view per step: 'P' pressed this step, 'H' held, 'R' released this step, '.' up.
TEST_F(PlayerInputTest, LatchTable) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        const char* expected;
    };
    // Steps last 0.02 s, so a frame of 0.06 s runs three. With "du" in it the first step shows the
    // press, the second the release and the third nothing: "PR.", and the next frame adds one more
    // '.'. In "PRH" the second press comes before the first step, yet it shows as 'H' on the third
    // step, because the release takes the second. In the last case the hold made by the override
    // outlives it until the device sends an up event.
    const std::vector<Case> cases = {
        {"press and release in one frame", {{0.02, "du"}, {0.02, ""}, {0.02, ""}}, "PR."},
        {"press and release in one frame, several steps in it", {{0.06, "du"}, {0.02, ""}}, "PR.."},
        {"several frames per step, held",
         {{0.005, "d"}, {0.005}, {0.005}, {0.005}, {0.005}, {0.005}, {0.005}, {0.005}},
         "PH"},
        {"several frames per step, tap inside one step",
         {{0.005, "d"}, {0.005, "u"}, {0.005}, {0.005}, {0.02}},
         "PR"},
        {"several steps per frame, held", {{0.06, "d"}, {0.04}}, "PHHHH"},
        {"press held across steps, then released",
         {{0.02, "d"}, {0.02}, {0.02}, {0.02, "u"}, {0.02}},
         "PHHR."},
        {"frame without a step keeps its press", {{0.01, "d"}, {0.01, "u"}, {0.02}}, "PR"},
        {"press, release, press between two steps",
         {{0.005, "d"}, {0.005, "u"}, {0.005, "d"}, {0.005}, {0.02}, {0.02}},
         "PRH"},
        {"a press under the pause is latched on resume",
         {{0.02, "p"}, {0.02, "d"}, {0.02, "r"}, {0.02}},
         "PH"},
        {"override on ignores the device",
         {{0.02, "O"}, {0.02, "u"}, {0.02, "o"}, {0.02, "d"}, {0.02}},
         "PHR.."},
        {"override off gives the device back",
         {{0.02, "O"}, {0.02, "x"}, {0.02, "u"}, {0.02, "d"}, {0.02}},
         "PHRPH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine per case, so that no left-over frame time or latched state shifts the
        // steps of the next one.
        Engine e;
        auto fake = std::make_unique<FakeDevice>();
        // The reference is taken before the service gets ownership of the device, and is good only
        // while this engine lives.
        FakeDevice& device = *fake;
        e.AddService(std::make_unique<InputService>(std::move(fake)));
        SceneObject* hero = e.GetActiveScene().CreateObject("hero");
        auto* input = hero->AddComponent<PlayerInput>();
        input->EnsureJumpAndMoveInputsAreSet();
        auto* recorder = hero->AddComponent<StepRecorder>();
        recorder->button = input->GetButton("Jump");
        ASSERT_NE(recorder->button, nullptr);
        for (const Frame& f : c.frames) {
            // The sets hold the events of one frame; left in place, they would press or release
            // again on the next.
            device.down.clear();
            device.up.clear();
            // Overrides and the time scale are set before the frame runs, so they already count
            // for it. In the pause case the frames with 'p' and 'd' run no step, and the one with
            // 'r' runs the first, which shows the press.
            for (const char* ch = f.events; *ch; ++ch) {
                switch (*ch) {
                    case 'd':
                        device.down.insert("Jump");
                        break;
                    case 'u':
                        device.up.insert("Jump");
                        break;
                    case 'O':
                        recorder->button->SetOverride(true, true);
                        break;
                    case 'o':
                        recorder->button->SetOverride(true, false);
                        break;
                    case 'x':
                        recorder->button->SetOverride(false, false);
                        break;
                    case 'p':
                        e.GetClock().SetTimeScale(0.0f);
                        break;
                    case 'r':
                        e.GetClock().SetTimeScale(1.0f);
                        break;
                }
            }
            ++device.id;
            e.RunFrame(f.delta);
        }
        EXPECT_EQ(recorder->seen, c.expected);
    }
}

// Works on a bare button input without an engine. One sample is followed by one latch, so a
// character of the result stands for one frame.
TEST_F(PlayerInputTest, AxisButtonEdges) {
    struct Case {
        const char* name;
        DeviceInputType type;
        DeviceAxisRecognition recognition;
        std::vector<float> axis;          // one value per frame
        std::vector<std::string> button;  // per frame: "d", "u", "du" or ""
        const char* expected;             // step view per step (one frame per step)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the shared case the button goes down first and the axis joins at 0.8 without a new press.
    // The up event then releases the input although the axis is still at 0.8, and the later fall
    // of the axis makes no second release: "PHR..". A non-finite axis counts as released, so a
    // value of 0.5 after it is a new press.
    const std::vector<Case> cases = {
        {"positive only rises and falls once",
         DeviceInputType::Axis,
         DeviceAxisRecognition::PositiveOnly,
         {0.0f, 0.2f, 0.9f, 0.0f, 0.0f},
         {},
         ".PHR."},
        {"negative only ignores positive values",
         DeviceInputType::Axis,
         DeviceAxisRecognition::NegativeOnly,
         {0.5f, 1.0f, -0.3f, 0.4f},
         {},
         "..PR"},
        {"either sign: a sign flip is no edge",
         DeviceInputType::Axis,
         DeviceAxisRecognition::PositiveOrNegative,
         {0.5f, -0.5f, 0.0f},
         {},
         "PHR"},
        {"a non-finite axis reads as released",
         DeviceInputType::Axis,
         DeviceAxisRecognition::PositiveOrNegative,
         {0.5f, nan, 0.5f},
         {},
         "PRP"},
        {"button and axis share one held state",
         DeviceInputType::ButtonAndAxis,
         DeviceAxisRecognition::PositiveOnly,
         {0.0f, 0.8f, 0.8f, 0.0f, 0.0f},
         {"d", "", "u", "", ""},
         "PHR.."},
        {"button and axis each make edges",
         DeviceInputType::ButtonAndAxis,
         DeviceAxisRecognition::PositiveOnly,
         {0.0f, 0.0f, 0.8f, 0.0f},
         {"d", "u", "", ""},
         "PRPR"},
        {"a button input ignores the axis",
         DeviceInputType::Button,
         DeviceAxisRecognition::PositiveOnly,
         {1.0f, 1.0f},
         {"", ""},
         ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonInput b(c.type, c.recognition, "Fire");
        std::string seen;
        for (size_t i = 0; i < c.axis.size(); ++i) {
            // A button list shorter than the axis list means no button events for the remaining
            // frames.
            const std::string ev = i < c.button.size() ? c.button[i] : "";
            b.SampleFrame(ev.find('d') != std::string::npos, ev.find('u') != std::string::npos, c.axis[i]);
            b.LatchStep();
            seen += b.m_WasJustPressed ? 'P' : b.m_WasJustReleased ? 'R' : b.m_IsPressed ? 'H' : '.';
        }
        EXPECT_EQ(seen, c.expected);
    }
}

// Follows a device pair or an override through range checks, clamping and the choice of a
// direction, with a threshold of 0.6.
TEST_F(PlayerInputTest, DirectionSampling) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vec2 device;
        bool overridden;
        Vec2 override;
        Vec2 clamped;
        InputDirection direction;
    };
    // A direction needs a value above the threshold, so 0.6 is still neutral while 0.61 is not.
    // Clamping to length 1 turns (1, 1) into 0.7071 on both axes, a tie that goes to Up. A bad
    // device axis loses only its own value, as (inf, 0.5) becomes (0, 0.5), whereas a bad
    // component makes the whole override zero.
    const std::vector<Case> cases = {
        {"both at the threshold is neutral", {0.6f, 0.6f}, false, {}, {0.6f, 0.6f}, InputDirection::Neutral},
        {"ties go up", {0.61f, 0.61f}, false, {}, {0.61f, 0.61f}, InputDirection::Up},
        {"full diagonal is clamped to length 1",
         {1.0f, 1.0f},
         false,
         {},
         {0.70710677f, 0.70710677f},
         InputDirection::Up},
        {"left", {-0.9f, 0.2f}, false, {}, {-0.9f, 0.2f}, InputDirection::Left},
        {"down", {0.1f, -0.7f}, false, {}, {0.1f, -0.7f}, InputDirection::Down},
        {"device beyond range is clamped per axis",
         {3.0f, 0.0f},
         false,
         {},
         {1.0f, 0.0f},
         InputDirection::Right},
        {"a non-finite device axis reads 0", {inf, 0.5f}, false, {}, {0.0f, 0.5f}, InputDirection::Neutral},
        {"an override is normalised", {-1.0f, 0.0f}, true, {0.3f, 0.0f}, {1.0f, 0.0f}, InputDirection::Right},
        {"a zero override reads zero",
         {1.0f, 0.0f},
         true,
         {0.0f, 0.0f},
         {0.0f, 0.0f},
         InputDirection::Neutral},
        {"a non-finite override reads zero",
         {1.0f, 0.0f},
         true,
         {inf, 1.0f},
         {0.0f, 0.0f},
         InputDirection::Neutral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectionInput d("Horizontal", "Vertical", 0.6f);
        // The override comes before the sample, because the sample is what works out the clamped
        // value and the direction.
        if (c.overridden) d.SetOverride(true, c.override);
        d.SampleFrame(c.device.x, c.device.y);
        EXPECT_NEAR(d.m_ClampedInput.x, c.clamped.x, 1e-6f);
        EXPECT_NEAR(d.m_ClampedInput.y, c.clamped.y, 1e-6f);
        EXPECT_EQ(d.m_Direction, c.direction);
    }
}

// The stored override stays as given and only the result is normalised: (0, -2) is kept, while (0,
// -1) is read.
TEST_F(PlayerInputTest, DirectionOverrideKeepsLastValueWhenEnded) {
    DirectionInput d("Horizontal", "Vertical", 0.5f);
    d.SetOverride(true, {0.0f, -2.0f});
    d.SampleFrame(1.0f, 0.0f);
    EXPECT_EQ(d.m_ClampedInput, Vec2(0.0f, -1.0f));
    EXPECT_TRUE(d.IsInThisDirection({0.0f, -1.0f}));
    EXPECT_FALSE(d.IsInThisDirection({1.0f, 0.0f}));
    // Ending an override ignores the value passed along with it, so (5, 5) leaves the stored (0,
    // -2) untouched.
    d.SetOverride(false, {5.0f, 5.0f});
    EXPECT_EQ(d.m_OverriddenInput, Vec2(0.0f, -2.0f));
    d.SampleFrame(0.4f, 0.0f);
    EXPECT_EQ(d.m_ClampedInput, Vec2(0.4f, 0.0f));
    // 0.4 lies below this input's threshold of 0.5.
    EXPECT_FALSE(d.HasSurpassedThreshold());
}

// The repair looks for the names Move and Jump and appends whichever is absent, Move first.
// Entries already there keep their place and their type, so a Move of Button type is not replaced.
TEST_F(PlayerInputTest, DefaultTableRepair) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, InputType>> before;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"empty table gets Move then Jump", {}, {"Move", "Jump"}},
        {"Jump present: Move appended after it", {{"Jump", InputType::Button}}, {"Jump", "Move"}},
        {"names count, not types",
         {{"Move", InputType::Button}, {"Jump", InputType::Direction}},
         {"Move", "Jump"}},
        {"others keep their order",
         {{"Crouch", InputType::Button}, {"Move", InputType::Direction}},
         {"Crouch", "Move", "Jump"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = engine.GetActiveScene().CreateObject("o");
        auto* input = o->AddComponent<PlayerInput>();
        for (const auto& [name, type] : c.before) {
            InputElement& e = input->m_Inputs.emplace_back();
            e.m_Name = name;
            e.m_InputType = type;
        }
        input->EnsureJumpAndMoveInputsAreSet();
        std::vector<std::string> names;
        for (const InputElement& e : input->m_Inputs) names.push_back(e.m_Name);
        EXPECT_EQ(names, c.after);
    }
    SceneObject* o = engine.GetActiveScene().CreateObject("defaults");
    auto* input = o->AddComponent<PlayerInput>();
    input->EnsureJumpAndMoveInputsAreSet();
    // The table was empty, so Move is at index 0 and Jump at index 1.
    const InputElement& move = input->m_Inputs[0];
    EXPECT_EQ(move.m_InputType, InputType::Direction);
    EXPECT_EQ(move.m_HorizontalAxisName, "Horizontal");
    EXPECT_EQ(move.m_VerticalAxisName, "Vertical");
    EXPECT_FLOAT_EQ(move.m_DirectionThreshold, 0.6f);
    const InputElement& jump = input->m_Inputs[1];
    EXPECT_EQ(jump.m_InputType, InputType::Button);
    EXPECT_EQ(jump.m_DeviceInputType, DeviceInputType::Button);
    EXPECT_EQ(jump.m_DeviceAxisRecognition, DeviceAxisRecognition::PositiveOrNegative);
    EXPECT_EQ(jump.m_ButtonName, "Jump");
}

// A lookup stops at the first entry with the given name, and that entry's type decides the
// outcome. A wrong type or an unknown name yields null and one error line.
TEST_F(PlayerInputTest, LookupsAndTheirErrorLines) {
    SceneObject* o = engine.GetActiveScene().CreateObject("o");
    auto* input = o->AddComponent<PlayerInput>();
    input->EnsureJumpAndMoveInputsAreSet();
    InputElement& shadow = input->m_Inputs.emplace_back();  // a later "Jump" is never looked at
    shadow.m_Name = "Jump";
    shadow.m_InputType = InputType::Direction;

    ButtonInput* jump = input->GetButton("Jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(input->GetButton("Jump"), jump);
    EXPECT_NE(input->GetDirectionInput("Move"), nullptr);
    // Had the later Direction entry named "Jump" been considered for the button, a type error
    // would have been logged by now.
    EXPECT_TRUE(Log::Lines().empty());

    struct Case {
        const char* name;
        bool button;
        const char* line;
    };
    // The second case asks for a Direction called "Jump". One exists further down the table, but
    // the first "Jump" is a button, so the request fails. The third shows that names are
    // case-sensitive.
    const std::vector<Case> cases = {
        {"Move", true, "Requested input Move is not of Button type but of Direction type."},
        {"Jump", false, "Requested input Jump is not of Direction type but of Button type."},
        {"jump", true, "Requesting a button input that is not defined: jump"},
        {"Aim", false, "Requesting a Direction input that is not defined: Aim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Emptied per case, so that the single line expected below belongs to this lookup.
        Log::Clear();
        if (c.button) {
            EXPECT_EQ(input->GetButton(c.name), nullptr);
        } else {
            EXPECT_EQ(input->GetDirectionInput(c.name), nullptr);
        }
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].text, c.line);
        EXPECT_EQ(Log::Lines()[0].level, LogLevel::Error);
    }
    EXPECT_TRUE(input->DoesInputExist("Move"));
    EXPECT_FALSE(input->DoesInputExist("move"));
}

// The object handed out is separate from its table entry: it keeps the fields it was made with,
// stays at its address and ends with the input component.
TEST_F(PlayerInputTest, RunTimeObjectsKeepTheirCreationFieldsAndDieWithTheInput) {
    SceneObject* o = engine.GetActiveScene().CreateObject("o");
    auto* input = o->AddComponent<PlayerInput>();
    input->EnsureJumpAndMoveInputsAreSet();
    Ref<ButtonInput> jump = input->GetButton("Jump");
    // Index 1 is Jump, added after Move. Its button object already exists, so the new name in the
    // entry does not reach it.
    input->m_Inputs[1].m_ButtonName = "Fire";
    EXPECT_EQ(jump->m_ButtonName, "Jump");
    // Growing the table may move its entries in memory. Pointers to a button, such as one a
    // controller holds, must survive that.
    for (int i = 0; i < 20; ++i) input->m_Inputs.emplace_back().m_Name = "filler";  // reallocates
    EXPECT_EQ(input->GetButton("Jump"), jump.Get());
    o->Destroy();
    // Destroyed objects are cleared away here, and after that the reference has to report its
    // target as missing.
    engine.FlushDestroyed();
    EXPECT_TRUE(jump.IsMissing());
}

// Stands in for a character controller: it keeps the last input it was given and counts the calls,
// so a test can tell a repeated binding from a single one.
class BindingProbe : public PlayerInputTarget {
public:
    PlayerInput* bound = nullptr;
    int calls = 0;
    void SetPlayerInput(PlayerInput* a_PlayerInput) override {
        bound = a_PlayerInput;
        ++calls;
    }
};

// Registered so that the scene file below can create the probe by its type name.
VELMAR_REGISTER_COMPONENT(BindingProbe);

// Left-out fields take the editor reset; given fields stand as written.
TEST_F(PlayerInputTest, SceneFileDefaults) {
    const std::string path = ::testing::TempDir() + "player_input_defaults.json";
    {
        // The inner block closes the stream, so the text is fully written before the scene is
        // loaded from it.
        std::ofstream out(path);
        out << R"({"name": "inputs", "objects": [
            {"id": "hero", "components": [{"type": "PlayerInput"}, {"type": "BindingProbe"}]},
            {"id": "given", "components": [
                {"type": "PlayerInput", "m_CharacterController": null,
                 "m_Inputs": [{"m_Name": "Fire", "m_ButtonName": "Fire"}]},
                {"type": "BindingProbe"}]}]})";
    }
    UseSceneFiles(engine);
    ASSERT_TRUE(engine.LoadSceneFile(path));
    Scene& scene = engine.GetActiveScene();
    SceneObject* hero = scene.FindObjectByFileId("hero");
    auto* input = hero->GetComponent<PlayerInput>();
    // The file leaves the controller field out, so the input finds the probe on its own object and
    // binds to it.
    EXPECT_EQ(hero->GetComponent<BindingProbe>()->bound, input);
    ASSERT_EQ(input->m_Inputs.size(), 2u);
    EXPECT_EQ(input->m_Inputs[0].m_Name, "Move");
    EXPECT_EQ(input->m_Inputs[1].m_Name, "Jump");
    SceneObject* given = scene.FindObjectByFileId("given");
    // A null written in the file is a given value, so no search for a controller takes place.
    EXPECT_EQ(given->GetComponent<BindingProbe>()->calls, 0);
    // A given list is not topped up either: it keeps its single entry, without Move and Jump.
    ASSERT_EQ(given->GetComponent<PlayerInput>()->m_Inputs.size(), 1u);
    EXPECT_EQ(given->GetComponent<PlayerInput>()->m_Inputs[0].m_Name, "Fire");
}

TEST_F(PlayerInputTest, BindsItsControllerWhenCreated) {
    SceneObject* o = engine.GetActiveScene().CreateObject("o");
    auto* probe = o->AddComponent<BindingProbe>();
    auto* input = o->AddComponent<PlayerInput>();
    EXPECT_EQ(probe->calls, 0);  // made in code: no editor reset, no controller yet
    // The reset finds the probe on the same object.
    input->ResetToDefaults();
    EXPECT_EQ(input->GetCharacterControllerBase(), probe);
    input->SetCharacterControllerBase(probe);
    EXPECT_EQ(probe->bound, input);
    // The reset and the explicit call together tell the probe once, not twice.
    EXPECT_EQ(probe->calls, 1);
    // Taking the controller away sends no call to the one that was bound.
    input->SetCharacterControllerBase(nullptr);
    EXPECT_EQ(probe->calls, 1);
}

}  // namespace
}  // namespace velmar
