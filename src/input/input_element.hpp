#pragma once
// One named input of a character: a button or a two-axis direction. The frame sampling feeds the
// "actual" (frame) view; the per-step latch turns it into the step view the movement code reads, so each
// press and release is seen by exactly one physics step however frames and steps interleave.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/reflect.hpp"

namespace velmar {

class InputDevice;
struct StepButtonState;

enum class InputType : int { Button = 0, Direction = 1 };
enum class DeviceInputType : int { Button = 0, Axis = 1, ButtonAndAxis = 2 };
enum class DeviceAxisRecognition : int { PositiveOrNegative = 0, PositiveOnly = 1, NegativeOnly = 2 };
// The dominant direction of a direction input (DirectionInput::Direction).
enum class InputDirection : int { Neutral = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

std::span<const std::string_view> EnumNames(InputType);
std::span<const std::string_view> EnumNames(DeviceInputType);
std::span<const std::string_view> EnumNames(DeviceAxisRecognition);
std::span<const std::string_view> EnumNames(InputDirection);
std::string_view InputTypeName(InputType type);

// A reference to a button or direction may outlive its PlayerInput: both are Trackable, so Ref<> reads
// them as missing once the owner is gone.
class ButtonInput : public Trackable {
public:
    ButtonInput() = default;
    ButtonInput(DeviceInputType inputType, DeviceAxisRecognition axisRecognition, std::string buttonName);

    // The one rule by which the frame view changes (device sampling and overrides).
    void HandleButtonUpdate(bool pressed);
    bool IsAxisPressed(float value) const;
    void SetOverride(bool override, bool input);
    bool GetIsBeingOverridden() const { return m_IsBeingOverridden; }

    // Frame sampling from the device; ignored while overridden.
    void SampleFrame(const InputDevice& device);
    // The same rule with the device readings given directly.
    void SampleFrame(bool wentDown, bool wentUp, float axisValue);
    // Per-step latch: at most one pending edge becomes this step's edge, a press before a release.
    void LatchStep();
    // A device that delivers per step (a replayed track) gives the step view itself; an override still
    // takes precedence.
    void LatchStep(const InputDevice& device);

    // Step view, read by the movement code. A reader may clear m_WasJustPressed to consume a press.
    bool m_IsPressed = false;
    bool m_WasJustPressed = false;
    bool m_WasJustReleased = false;

    DeviceInputType m_DeviceInputType = DeviceInputType::Button;
    DeviceAxisRecognition m_DeviceAxisRecognition = DeviceAxisRecognition::PositiveOrNegative;
    std::string m_ButtonName;

    // Frame view.
    float m_PreviousAxisVal = 0.0f;
    bool m_IsActuallyPressed = false;
    bool m_IsActuallyJustPressed = false;
    bool m_IsActuallyJustReleased = false;
    bool m_IsBeingOverridden = false;

private:
    // The per-step device's slot for m_ButtonName, looked up once per device and name.
    StepButtonState ReadStepButton(const InputDevice& device);
    uint64_t m_SlotDevice = 0;  // the device's instance id; 0: none looked up yet
    std::string m_SlotName;
    int m_Slot = -1;
};

class DirectionInput : public Trackable {
public:
    using Direction = InputDirection;
    DirectionInput() = default;
    DirectionInput(std::string horizontalName, std::string verticalName, float directionThreshold);

    void SetOverride(bool override, Vec2 overriddenInput);
    bool GetIsBeingOverridden() const { return m_IsBeingOverridden; }
    bool IsInThisDirection(Vec2 direction) const;
    bool HasSurpassedThreshold() const;

    void SampleFrame(const InputDevice& device);
    // The same rule with the device axes given directly (ignored while overridden).
    void SampleFrame(float horizontal, float vertical);

    Vec2 m_RawInput;
    // Limited to length 1: the value the game reads.
    Vec2 m_ClampedInput;
    InputDirection m_Direction = InputDirection::Neutral;
    std::string m_HorizontalName;
    std::string m_VerticalName;
    float m_DirectionThreshold = 0.0f;
    bool m_IsBeingOverridden = false;
    Vec2 m_OverriddenInput;

private:
    void SetRaw(Vec2 raw);
};

// Level data of one input, plus its run-time object, made on first use from the fields as they are then.
struct InputElement {
    ButtonInput* GetButtonInput();
    DirectionInput* GetDirectionInput();
    void SampleFrame(const InputDevice& device);
    void LatchStep();
    void LatchStep(const InputDevice& device);
    void Reflect(FieldVisitor& v);

    std::string m_Name;
    InputType m_InputType = InputType::Button;
    DeviceInputType m_DeviceInputType = DeviceInputType::Button;
    DeviceAxisRecognition m_DeviceAxisRecognition = DeviceAxisRecognition::PositiveOrNegative;
    std::string m_ButtonName;
    std::string m_HorizontalAxisName;
    std::string m_VerticalAxisName;
    float m_DirectionThreshold = 0.0f;
    bool m_IsFoldingOut = false;  // editor display state only

    std::unique_ptr<ButtonInput> m_ButtonInput;
    std::unique_ptr<DirectionInput> m_DirectionInput;
};

}  // namespace velmar
