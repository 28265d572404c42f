#pragma once
// A character's named inputs ("Move", "Jump", "Crouch" ...). Every new device state is sampled into the
// elements once (per frame from real devices, per step from a replayed track); every physics step latches
// the button edges seen since the previous step. Overrides (on-screen controls, auto-runners) replace the
// device for one element.
#include <cstdint>
#include <string_view>
#include <vector>

#include "input/input_element.hpp"
#include "input/player_input_target.hpp"
#include "platform/component.hpp"

namespace velmar {

class InputSampleSource;

class PlayerInput : public Component {
public:
    // Appends "Move" (a direction on "Horizontal"/"Vertical", threshold 0.6) and "Jump" (the device button
    // "Jump") when no element of that name exists; earlier elements keep their order.
    void EnsureJumpAndMoveInputsAreSet();
    // Editor reset: the controller on the same object and the default table.
    void ResetToDefaults();

    void SetCharacterControllerBase(PlayerInputTarget* a_CharacterController);
    PlayerInputTarget* GetCharacterControllerBase() const { return m_CharacterController.Get(); }

    bool DoesInputExist(std::string_view a_Name) const;
    // The first element of that name if it has the asked type; otherwise one error line and null. The same
    // object is returned every time, so holders may keep it (as a Ref).
    ButtonInput* GetButton(std::string_view a_Name);
    DirectionInput* GetDirectionInput(std::string_view a_Name);

    // Samples every element from the device, in table order.
    void SampleFrame(const InputSampleSource& device);
    // Latches every button, in table order.
    void LatchStep();

    // The device this input reads; when unset, the engine's device input. Not owned.
    void SetSampleSource(const InputSampleSource* source) { m_Source = source; }

    void Reflect(FieldVisitor& v) override;
    void OnLoadedFromData(const FieldPresence& given) override;
    StepPhase GetStepPhase() const override { return StepPhase::InputLatch; }
    void OnCreate() override;
    void OnFixedStep() override;
    void OnFrame() override;

    Ref<PlayerInputTarget> m_CharacterController;
    std::vector<InputElement> m_Inputs;

private:
    const InputSampleSource* FindSource() const;
    // Samples the device if it has a state not sampled yet.
    void SampleIfNew();

    const InputSampleSource* m_Source = nullptr;
    bool m_FindControllerOnCreate = false;
    bool m_HasSampled = false;
    uint64_t m_LastSampleId = 0;
};

}  // namespace velmar
