#pragma once
// A character's named inputs ("Move", "Jump", "Crouch" ...). Every new state of a live device is sampled
// into the elements once (the first step of a frame samples it before latching, and a frame without a step
// samples it in its frame update, so no edge is lost); every physics step latches the button edges seen
// since the previous step. A replayed track delivers each step's latched values itself. Overrides (on-screen
// controls, auto-runners) replace the device for one element.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_element.hpp"
#include "input/player_input_target.hpp"
#include "platform/component.hpp"
#include "platform/input/input_device.hpp"

namespace velmar {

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
    void SampleFrame(const InputDevice& device);
    // Latches every button, in table order.
    void LatchStep();

    // The device this input reads; when unset, the engine's (see InputService). Not owned.
    void SetDevice(const InputDevice* device) { m_Device = device; }
    // The device names of the elements, in table order without repeats: the axes of the directions and the
    // buttons (by their button name, whatever drives them), as a recorded track names them.
    std::vector<std::string> GetAxisNames() const;
    std::vector<std::string> GetButtonNames() const;
    // The values this step's latch delivered, in the order of the names above.
    void GetLatchedValues(std::vector<float>& o_Axes, std::vector<StepButtonState>& o_Buttons);

    void Reflect(FieldVisitor& v) override;
    void OnLoadedFromData(const FieldPresence& given) override;
    StepPhase GetStepPhase() const override { return StepPhase::InputLatch; }
    void OnLink() override;
    void OnCreate() override;
    void OnFixedStep() override;
    void OnFrame() override;

    Ref<PlayerInputTarget> m_CharacterController;
    std::vector<InputElement> m_Inputs;

private:
    // Holders keep the returned inputs as Refs: they are reachable through this engine's handles.
    template <class T>
    T* Tracked(T* a_Input);
    const InputDevice* FindDevice() const;
    // Samples the device if it has a state not sampled yet.
    void SampleIfNew(const InputDevice& device);

    const InputDevice* m_Device = nullptr;
    bool m_FindControllerOnLink = false;
    bool m_HasSampled = false;
    uint64_t m_LastSampleId = 0;
};

}  // namespace velmar
