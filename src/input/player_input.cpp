#include "input/player_input.hpp"

#include <string>

#include "input/input_sample_source.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"

namespace velmar {

void PlayerInput::EnsureJumpAndMoveInputsAreSet() {
    bool hasMove = false;
    bool hasJump = false;
    for (const InputElement& e : m_Inputs) {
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

ButtonInput* PlayerInput::GetButton(std::string_view a_Name) {
    for (InputElement& e : m_Inputs) {
        if (e.m_Name != a_Name) continue;
        if (e.m_InputType == InputType::Button) return e.GetButtonInput();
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
        if (e.m_InputType == InputType::Direction) return e.GetDirectionInput();
        Log::Error("Requested input " + std::string(a_Name) + " is not of Direction type but of " +
                   std::string(InputTypeName(e.m_InputType)) + " type.");
        return nullptr;
    }
    Log::Error("Requesting a Direction input that is not defined: " + std::string(a_Name));
    return nullptr;
}

void PlayerInput::SampleFrame(const InputSampleSource& device) {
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
    // The controller may be listed after this component: find it once every component exists.
    m_FindControllerOnCreate = !given.Has("m_CharacterController");
    if (!given.Has("m_Inputs")) EnsureJumpAndMoveInputsAreSet();
}

void PlayerInput::OnCreate() {
    if (m_FindControllerOnCreate && m_CharacterController.IsMissing()) {
        m_CharacterController = GetComponent<PlayerInputTarget>();
    }
    if (PlayerInputTarget* c = m_CharacterController.Get()) c->SetPlayerInput(this);
}

const InputSampleSource* PlayerInput::FindSource() const {
    return m_Source ? m_Source : GetEngine().GetService<InputSampleSource>();
}

void PlayerInput::SampleIfNew() {
    const InputSampleSource* source = FindSource();
    if (!source) return;
    const uint64_t id = source->GetSampleId();
    if (m_HasSampled && id == m_LastSampleId) return;
    m_HasSampled = true;
    m_LastSampleId = id;
    SampleFrame(*source);
}

// A device state refreshed at the start of the frame (or of this step, for a track) is sampled before the
// latch, so a press made before a step is seen by that step.
void PlayerInput::OnFixedStep() {
    SampleIfNew();
    LatchStep();
}

// A frame that ran no step still samples, so its edges wait for the next step instead of being lost.
void PlayerInput::OnFrame() { SampleIfNew(); }

VELMAR_REGISTER_COMPONENT(PlayerInput);

}  // namespace velmar
