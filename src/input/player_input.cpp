/*
 * Owns a character's table of inputs and drives it through each frame and physics step. A fixed
 * step finds the device, samples it if its state is new, latches the buttons, and then passes the
 * result to the recording and the observer. The frame update only samples, which catches device
 * states that no step saw. Other components ask for inputs by name and get objects that stay in
 * place, so an override set on one is picked up by the next sample or latch. The controller is
 * resolved at link time and told about this component at creation.
 */
#include "input/player_input.hpp"

#include <algorithm>
#include <string>

#include "input/input_latch_observer.hpp"
#include "input/input_recording.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void PlayerInput::EnsureJumpAndMoveInputsAreSet() {
    bool hasMove = false;
    bool hasJump = false;
    for (const InputElement& e : m_Inputs) {
        // Only the name counts here: a "Jump" of Direction type also keeps the default from being
        // added.
        hasMove = hasMove || e.m_Name == "Move";
        hasJump = hasJump || e.m_Name == "Jump";
    }
    if (!hasMove) {
        InputElement& move = m_Inputs.emplace_back();
        move.m_Name = "Move";
        move.m_InputType = InputType::Direction;
        move.m_HorizontalAxisName = "Horizontal";
        move.m_VerticalAxisName = "Vertical";
        move.m_DirectionThreshold = 0.6f;
    }
    if (!hasJump) {
        // Adding an element may move the table, so the reference to "Move" must not be used beyond
        // its own block.
        InputElement& jump = m_Inputs.emplace_back();
        jump.m_Name = "Jump";
        jump.m_InputType = InputType::Button;
        jump.m_DeviceInputType = DeviceInputType::Button;
        jump.m_ButtonName = "Jump";
    }
}

void PlayerInput::ResetToDefaults() {
    m_CharacterController = GetComponent<PlayerInputTarget>();
    EnsureJumpAndMoveInputsAreSet();
}

void PlayerInput::SetCharacterControllerBase(PlayerInputTarget* a_CharacterController) {
    m_CharacterController = a_CharacterController;
    if (PlayerInputTarget* c = m_CharacterController.Get()) c->SetPlayerInput(this);
}

bool PlayerInput::DoesInputExist(std::string_view a_Name) const {
    for (const InputElement& e : m_Inputs) {
        if (e.m_Name == a_Name) return true;
    }
    return false;
}

template <class T>
T* PlayerInput::Tracked(T* a_Input) {
    // Tracking comes before the pointer is handed out, so that a caller can store it as a Ref
    // straight away.
    a_Input->Track(GetEngine().Handles());
    return a_Input;
}

ButtonInput* PlayerInput::GetButton(std::string_view a_Name) {
    for (InputElement& e : m_Inputs) {
        if (e.m_Name != a_Name) continue;
        if (e.m_InputType == InputType::Button) return Tracked(e.GetButtonInput());
        Log::Error("Requested input " + std::string(a_Name) + " is not of Button type but of " +
                   std::string(InputTypeName(e.m_InputType)) + " type.");
        return nullptr;
    }
    Log::Error("Requesting a button input that is not defined: " + std::string(a_Name));
    return nullptr;
}

DirectionInput* PlayerInput::GetDirectionInput(std::string_view a_Name) {
    for (InputElement& e : m_Inputs) {
        if (e.m_Name != a_Name) continue;
        if (e.m_InputType == InputType::Direction) return Tracked(e.GetDirectionInput());
        Log::Error("Requested input " + std::string(a_Name) + " is not of Direction type but of " +
                   std::string(InputTypeName(e.m_InputType)) + " type.");
        return nullptr;
    }
    Log::Error("Requesting a Direction input that is not defined: " + std::string(a_Name));
    return nullptr;
}

void PlayerInput::SampleFrame(const InputDevice& device) {
    for (InputElement& e : m_Inputs) e.SampleFrame(device);
}

void PlayerInput::LatchStep() {
    for (InputElement& e : m_Inputs) e.LatchStep();
}

void PlayerInput::Reflect(FieldVisitor& v) {
    v.Field("m_CharacterController", m_CharacterController);
    v.Field("m_Inputs", m_Inputs);
}

void PlayerInput::OnLoadedFromData(const FieldPresence& given) {
    // The controller may be listed after this component: it is found when the scene is linked.
    m_FindControllerOnLink = !given.Has("m_CharacterController");
    // The test is for presence, not content: a table given as empty stays empty.
    if (!given.Has("m_Inputs")) EnsureJumpAndMoveInputsAreSet();
}

void PlayerInput::OnLink() {
    // The search runs only when the data left the field out, so a controller given as null is not
    // replaced.
    if (m_FindControllerOnLink && m_CharacterController.IsMissing()) {
        m_CharacterController = GetComponent<PlayerInputTarget>();
    }
}

void PlayerInput::OnCreate() {
    if (PlayerInputTarget* c = m_CharacterController.Get()) c->SetPlayerInput(this);
}

std::vector<std::string> PlayerInput::GetAxisNames() const {
    std::vector<std::string> names;
    auto add = [&](const std::string& n) {
        // The first use of a name fixes its index. Two directions that share "Horizontal" yield
        // one axis, and GetLatchedValues relies on the same order.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    };
    for (const InputElement& e : m_Inputs) {
        if (e.m_InputType != InputType::Direction) continue;
        add(e.m_HorizontalAxisName);
        add(e.m_VerticalAxisName);
    }
    return names;
}

std::vector<std::string> PlayerInput::GetButtonNames() const {
    std::vector<std::string> names;
    for (const InputElement& e : m_Inputs) {
        if (e.m_InputType != InputType::Button) continue;
        if (std::find(names.begin(), names.end(), e.m_ButtonName) == names.end())
            names.push_back(e.m_ButtonName);
    }
    return names;
}

void PlayerInput::GetLatchedValues(std::vector<float>& o_Axes, std::vector<StepButtonState>& o_Buttons) {
    o_Axes.clear();
    o_Buttons.clear();
    // The first element of a name gives its value, as a replay reads it back for every element of that name.
    const std::vector<std::string> axes = GetAxisNames();
    const std::vector<std::string> buttons = GetButtonNames();
    o_Axes.assign(axes.size(), 0.0f);
    o_Buttons.assign(buttons.size(), StepButtonState{});
    std::vector<bool> axisDone(axes.size(), false);
    std::vector<bool> buttonDone(buttons.size(), false);
    auto setAxis = [&](const std::string& name, float value) {
        // The search cannot fail, since the names were just collected from this same table. The
        // index is therefore in range.
        const size_t i = static_cast<size_t>(std::find(axes.begin(), axes.end(), name) - axes.begin());
        // A separate flag is needed because 0 is a valid reading: a first element at rest must
        // still win over a later one at 1.
        if (!axisDone[i]) o_Axes[i] = value;
        axisDone[i] = true;
    };
    for (InputElement& e : m_Inputs) {
        if (e.m_InputType == InputType::Direction) {
            const DirectionInput* d = e.GetDirectionInput();
            // The raw value is recorded rather than the clamped one. Replay runs it through the
            // same clamping and reaches the same result, for example (1, 1) to about (0.71, 0.71).
            setAxis(e.m_HorizontalAxisName, d->m_RawInput.x);
            setAxis(e.m_VerticalAxisName, d->m_RawInput.y);
        } else {
            const ButtonInput* b = e.GetButtonInput();
            const size_t i = static_cast<size_t>(std::find(buttons.begin(), buttons.end(), e.m_ButtonName) -
                                                 buttons.begin());
            // This has to read the step view before movement code clears m_WasJustPressed to
            // consume a press. OnFixedStep ensures that by recording right after the latch.
            if (!buttonDone[i]) o_Buttons[i] = {b->m_IsPressed, b->m_WasJustPressed, b->m_WasJustReleased};
            buttonDone[i] = true;
        }
    }
}

namespace {

// Stands in for a missing device: nothing held, every axis at rest. Overrides still drive their elements.
class IdleDevice final : public InputDevice {
public:
    float GetAxis(std::string_view) const override { return 0.0f; }
    bool GetButton(std::string_view) const override { return false; }
    bool GetButtonDown(std::string_view) const override { return false; }
    bool GetButtonUp(std::string_view) const override { return false; }
    bool GetKey(std::string_view) const override { return false; }
    bool GetKeyDown(std::string_view) const override { return false; }
    bool GetKeyUp(std::string_view) const override { return false; }
    uint64_t GetStateId() const override { return 0; }
};

const IdleDevice kIdleDevice;

}  // namespace

const InputDevice* PlayerInput::FindDevice() const {
    // A device set on this component takes precedence over the engine's.
    return m_Device ? m_Device : FindInputDevice(GetEngine());
}

void PlayerInput::SampleIfNew(const InputDevice& device) {
    const uint64_t id = device.GetStateId();
    // Sampling one state twice could repeat its edges: a tap with down and up in the same state
    // would be pressed again at the frame's second step. The separate flag lets a first state with
    // id 0 through, as m_LastSampleId also starts at 0.
    if (m_HasSampled && id == m_LastSampleId) return;
    m_HasSampled = true;
    m_LastSampleId = id;
    SampleFrame(device);
}

void PlayerInput::OnFixedStep() {
    const InputDevice* device = FindDevice();
    if (!device) {
        // Without a device only overrides move the elements: sample them every step.
        SampleFrame(kIdleDevice);
        LatchStep();
    } else if (device->DeliversPerStep()) {
        // This calls the overload that takes the device, which fills the step view directly. Frame
        // sampling is skipped, as the track already holds latched values.
        for (InputElement& e : m_Inputs) e.LatchStep(*device);
    } else {
        // The sample must precede the latch, or a press new in this frame would reach the movement
        // code one step late. Further steps in the same frame find the state already sampled and
        // only latch.
        SampleIfNew(*device);
        LatchStep();
    }
    // Both receivers run after the latch on all three paths, so they see this step's values
    // whether these came from a live device, a track or overrides.
    if (InputRecording* recording = GetEngine().GetService<InputRecording>()) recording->RecordStep(*this);
    if (InputLatchObserver* observer = GetEngine().GetService<InputLatchObserver>())
        observer->OnInputLatched(*this);
}

void PlayerInput::OnFrame() {
    const InputDevice* device = FindDevice();
    // A per-step device is left to OnFixedStep, since its values belong to steps and not to
    // frames. The pending edges gathered here wait for the next latch.
    if (device && !device->DeliversPerStep()) SampleIfNew(*device);
}

VELMAR_REGISTER_COMPONENT(PlayerInput);

}  // namespace velmar
