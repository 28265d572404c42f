/*
 * Turns device readings or overrides into the button and direction values that the game reads.
 * Button changes pass through two stages: sampling raises pending edges in the frame view, and the
 * latch moves at most one of them into the step view. A device that delivers per step skips the
 * first stage and writes the step view directly. Directions have no edges, so sampling alone sets
 * their raw value, clamped value and dominant direction. InputElement picks the path by its type
 * and creates the button or direction object when it is first needed.
 */
#include "input/input_element.hpp"

#include <array>

#include "platform/input/input_device.hpp"

namespace velmar {
namespace {

// Device axes that are not finite read as 0; the rest is clamped to [-1, 1].
float SanitizeAxis(float v) { return IsFinite(v) ? Clamp(v, -1.0f, 1.0f) : 0.0f; }

// These tables are indexed by enum value, so their order must follow the enumerators in the
// header.
constexpr std::array<std::string_view, 2> kInputTypeNames{"Button", "Direction"};
constexpr std::array<std::string_view, 3> kDeviceInputTypeNames{"Button", "Axis", "ButtonAndAxis"};
constexpr std::array<std::string_view, 3> kAxisRecognitionNames{"PositiveOrNegative", "PositiveOnly",
                                                                "NegativeOnly"};
constexpr std::array<std::string_view, 5> kDirectionNames{"Neutral", "Up", "Down", "Left", "Right"};

}  // namespace

std::span<const std::string_view> EnumNames(InputType) { return kInputTypeNames; }
std::span<const std::string_view> EnumNames(DeviceInputType) { return kDeviceInputTypeNames; }
std::span<const std::string_view> EnumNames(DeviceAxisRecognition) { return kAxisRecognitionNames; }
std::span<const std::string_view> EnumNames(InputDirection) { return kDirectionNames; }

std::string_view InputTypeName(InputType type) {
    const auto i = static_cast<size_t>(type);
    // A negative value becomes a very large size_t in the cast, so it also ends up as "Unknown".
    return i < kInputTypeNames.size() ? kInputTypeNames[i] : std::string_view("Unknown");
}

// ---- ButtonInput ----------------------------------------------------------------------------------

ButtonInput::ButtonInput(DeviceInputType inputType, DeviceAxisRecognition axisRecognition,
                         std::string buttonName)
    : m_DeviceInputType(inputType),
      m_DeviceAxisRecognition(axisRecognition),
      m_ButtonName(std::move(buttonName)) {}

void ButtonInput::HandleButtonUpdate(bool pressed) {
    // An edge is raised only when the held state changes, so repeating the same value adds
    // nothing. The flags stay set until a latch takes them: a press and a release between two
    // steps leave both pending.
    if (pressed && !m_IsActuallyPressed) m_IsActuallyJustPressed = true;
    if (!pressed && m_IsActuallyPressed) m_IsActuallyJustReleased = true;
    m_IsActuallyPressed = pressed;
}

// There is no dead zone, and 0 is never pressed. For example, -0.3 is pressed for NegativeOnly and
// PositiveOrNegative but not for PositiveOnly.
bool ButtonInput::IsAxisPressed(float value) const {
    switch (m_DeviceAxisRecognition) {
        case DeviceAxisRecognition::PositiveOnly:
            return value > 0.0f;
        case DeviceAxisRecognition::NegativeOnly:
            return value < 0.0f;
        case DeviceAxisRecognition::PositiveOrNegative:
            break;
    }
    return value != 0.0f;
}

void ButtonInput::SetOverride(bool override, bool input) {
    // The overriding value goes through the same edge rule as a device, so it is latched like a
    // real press. When the override ends, `input` is ignored and the held state stays as it was.
    if (override) HandleButtonUpdate(input);
    m_IsBeingOverridden = override;
}

void ButtonInput::SampleFrame(const InputDevice& device) {
    if (m_IsBeingOverridden) return;
    const bool usesButton =
        m_DeviceInputType == DeviceInputType::Button || m_DeviceInputType == DeviceInputType::ButtonAndAxis;
    const bool usesAxis = m_DeviceInputType != DeviceInputType::Button;
    SampleFrame(usesButton && device.GetButtonDown(m_ButtonName),
                usesButton && device.GetButtonUp(m_ButtonName),
                usesAxis ? device.GetAxis(m_ButtonName) : 0.0f);
}

void ButtonInput::SampleFrame(bool wentDown, bool wentUp, float axisValue) {
    if (m_IsBeingOverridden) return;
    const float a = m_DeviceInputType == DeviceInputType::Button ? 0.0f : SanitizeAxis(axisValue);
    if (m_DeviceInputType == DeviceInputType::Button || m_DeviceInputType == DeviceInputType::ButtonAndAxis) {
        // Down and up in one frame leave both edges pending and the button not held.
        if (wentDown) HandleButtonUpdate(true);
        // The release must come second: with the order swapped, a tap on an unheld button would
        // end as held.
        if (wentUp) HandleButtonUpdate(false);
        if (m_DeviceInputType == DeviceInputType::Button) return;
    }
    const float p = m_PreviousAxisVal;
    // Only a crossing between rest and pressed counts. Under PositiveOnly, 0 to 0.4 presses, 0.4
    // to 0.7 does nothing and 0.7 to 0 releases. An axis that stays at rest therefore does not
    // release a ButtonAndAxis input held by its button.
    if (IsAxisPressed(a) && !IsAxisPressed(p)) HandleButtonUpdate(true);
    if (!IsAxisPressed(a) && IsAxisPressed(p)) HandleButtonUpdate(false);
    m_PreviousAxisVal = a;
}

void ButtonInput::LatchStep() {
    m_WasJustPressed = false;
    m_WasJustReleased = false;
    // A tap between two steps is spread over two latches: the first reports the press with the
    // button held, the second the release with it not held. The release flag is left pending by
    // this branch for that reason.
    if (m_IsActuallyJustPressed) {
        m_WasJustPressed = true;
        m_IsActuallyJustPressed = false;
        m_IsPressed = true;
    } else if (m_IsActuallyJustReleased) {
        m_WasJustReleased = true;
        m_IsActuallyJustReleased = false;
        m_IsPressed = false;
    } else {
        // With no edge pending, the step view copies the frame view. After press, release, press
        // between two steps, the third latch turns held back on here without a second press edge.
        m_IsPressed = m_IsActuallyPressed;
    }
}

void ButtonInput::LatchStep(const InputDevice& device) {
    // An override has already written the frame view, so it takes the ordinary latch and the
    // device is not read.
    if (m_IsBeingOverridden) {
        LatchStep();
        return;
    }
    const StepButtonState s = ReadStepButton(device);
    // A recorded step is taken as it stands. A hand-written track may leave out an edge where the held state
    // changes: the latch can only change it through an edge, so the edge is implied (except that a held step
    // may follow a release step without a press: the pattern press, release, press between two steps).
    const bool wasHeld = m_IsPressed;
    // Both old values must be read before the lines below overwrite them.
    const bool wasReleaseStep = m_WasJustReleased;
    m_IsPressed = s.held;
    // Example: a track that gives only held = true after an unheld step still yields a press. If
    // the step before was a release, no press is added.
    m_WasJustPressed = s.pressed || (s.held && !wasHeld && !wasReleaseStep);
    m_WasJustReleased = s.released || (!s.held && wasHeld);
    // The frame view follows, so that an override or a live device later starts from the same state.
    m_IsActuallyPressed = m_IsPressed;
    // Pending edges are dropped, as a later ordinary latch would otherwise report them again as
    // new ones.
    m_IsActuallyJustPressed = false;
    m_IsActuallyJustReleased = false;
}

StepButtonState ButtonInput::ReadStepButton(const InputDevice& device) {
    // The slot is looked up again when the device or the button name changes, because a slot
    // number means something only for the pair it was found for.
    if (m_SlotDevice != device.GetInstanceId() || m_SlotName != m_ButtonName) {
        m_SlotDevice = device.GetInstanceId();
        m_SlotName = m_ButtonName;
        m_Slot = device.StepButtonSlot(m_ButtonName);
    }
    // Such a device has no slot to index, so the name is passed at every step. An absent button
    // reads as a default state.
    if (m_Slot == InputDevice::kReadByName) return device.GetStepButton(m_ButtonName);
    return m_Slot == InputDevice::kAbsent ? StepButtonState{} : device.GetStepButtonAt(m_Slot);
}

// ---- DirectionInput -------------------------------------------------------------------------------

DirectionInput::DirectionInput(std::string horizontalName, std::string verticalName, float directionThreshold)
    : m_HorizontalName(std::move(horizontalName)),
      m_VerticalName(std::move(verticalName)),
      m_DirectionThreshold(directionThreshold) {}

void DirectionInput::SetOverride(bool override, Vec2 overriddenInput) {
    if (override) m_OverriddenInput = overriddenInput;
    m_IsBeingOverridden = override;
}

bool DirectionInput::IsInThisDirection(Vec2 direction) const {
    // The product is taken with the clamped input, and `direction` is not normalised, so a longer
    // vector passes more easily. At threshold 0.6 an input of (1, 1), clamped to about (0.71,
    // 0.71), is in both (1, 0) and (0, 1), although m_Direction names just one.
    return Dot(direction, m_ClampedInput) >= m_DirectionThreshold;
}

// This tests the length, while m_Direction tests each axis. At threshold 0.6, (0.5, 0.5) has
// length 0.71 and passes here, yet its dominant direction is Neutral.
bool DirectionInput::HasSurpassedThreshold() const { return m_ClampedInput.Length() >= m_DirectionThreshold; }

void DirectionInput::SampleFrame(const InputDevice& device) {
    if (m_IsBeingOverridden) {
        // The zeros are not used: the other overload sees the override and takes its value
        // instead.
        SampleFrame(0.0f, 0.0f);
        return;
    }
    SampleFrame(device.GetAxis(m_HorizontalName), device.GetAxis(m_VerticalName));
}

void DirectionInput::SampleFrame(float horizontal, float vertical) {
    if (m_IsBeingOverridden) {
        // A non-finite override would poison the character's velocity: read it as no input.
        const Vec2 o = IsFinite(m_OverriddenInput) ? m_OverriddenInput : Vec2{};
        // Normalising drops the strength of an override: (0.5, 0) drives the input as (1, 0).
        SetRaw(o.Normalized());
        return;
    }
    SetRaw({SanitizeAxis(horizontal), SanitizeAxis(vertical)});
}

void DirectionInput::SetRaw(Vec2 raw) {
    m_RawInput = raw;
    // The raw value keeps its full length for recording. Only vectors longer than 1 are shortened,
    // so a half-tilted stick stays at half.
    m_ClampedInput = raw.Length() <= 1.0f ? raw : raw.Normalized();
    const float x = m_ClampedInput.x;
    const float y = m_ClampedInput.y;
    const float t = m_DirectionThreshold;
    // The comparison is strict, so at threshold 0 a resting input is still Neutral. At 0.6, (0.7,
    // 0.2) gives Right and (0.5, 0.5) gives Neutral.
    if (std::fabs(x) > t || std::fabs(y) > t) {
        // Ties go to the vertical directions.
        if (std::fabs(x) > std::fabs(y)) {
            m_Direction = x > 0.0f ? InputDirection::Right : InputDirection::Left;
        } else {
            m_Direction = y > 0.0f ? InputDirection::Up : InputDirection::Down;
        }
    } else {
        m_Direction = InputDirection::Neutral;
    }
}

// ---- InputElement ---------------------------------------------------------------------------------

ButtonInput* InputElement::GetButtonInput() {
    // The object lives on the heap, so its address stays the same when the table of elements grows
    // and moves them. Fields changed after this point no longer reach it.
    if (!m_ButtonInput) {
        m_ButtonInput =
            std::make_unique<ButtonInput>(m_DeviceInputType, m_DeviceAxisRecognition, m_ButtonName);
    }
    return m_ButtonInput.get();
}

DirectionInput* InputElement::GetDirectionInput() {
    if (!m_DirectionInput) {
        m_DirectionInput =
            std::make_unique<DirectionInput>(m_HorizontalAxisName, m_VerticalAxisName, m_DirectionThreshold);
    }
    return m_DirectionInput.get();
}

void InputElement::SampleFrame(const InputDevice& device) {
    if (m_InputType == InputType::Direction) {
        GetDirectionInput()->SampleFrame(device);
    } else {
        GetButtonInput()->SampleFrame(device);
    }
}

void InputElement::LatchStep() {
    // A direction keeps its last sampled value between steps, so there is nothing to latch.
    if (m_InputType == InputType::Button) GetButtonInput()->LatchStep();
}

void InputElement::LatchStep(const InputDevice& device) {
    if (m_InputType == InputType::Button) {
        GetButtonInput()->LatchStep(device);
    } else {
        // Sampling at the step is enough for a direction, and it also applies an override if one
        // is set.
        GetDirectionInput()->SampleFrame(device);
    }
}

void InputElement::Reflect(FieldVisitor& v) {
    v.Field("m_Name", m_Name);
    v.Field("m_InputType", m_InputType);
    v.Field("m_DeviceInputType", m_DeviceInputType);
    v.Field("m_DeviceAxisRecognition", m_DeviceAxisRecognition);
    v.Field("m_ButtonName", m_ButtonName);
    v.Field("m_HorizontalAxisName", m_HorizontalAxisName);
    v.Field("m_VerticalAxisName", m_VerticalAxisName);
    v.Field("m_DirectionThreshold", m_DirectionThreshold);
    v.Field("m_IsFoldingOut", m_IsFoldingOut);
}

}  // namespace velmar
