#pragma once
// Drives a button input of a PlayerInput from an on-screen button: scene data binds the button's press and
// release to GuiButtonDown and GuiButtonUp. From the first press on, the input ignores the device (phones
// have none); EndOverride hands it back, for when the player turns to a keyboard or controller.
#include <string>

#include "input/input_element.hpp"
#include "input/player_input.hpp"
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class UIButtonInputOverride : public Component {
public:
    // A press edge unless the input is already held (a second on-screen button on the same input).
    void GuiButtonDown();
    // A release edge if it was held.
    void GuiButtonUp();
    // Releases the input if this override holds it and gives it back to the device. An input this override
    // never took is left alone.
    void EndOverride();
    // The input this override drives; null when the name or the player input is wrong (reported when
    // created).
    ButtonInput* GetButtonInput() const { return m_Button.Get(); }

    void Reflect(FieldVisitor& v) override;
    // Looks the input up when the control first comes to life: a set of controls a level never shows
    // asks for nothing.
    void OnCreate() override;

    // Level data.
    Ref<PlayerInput> m_PlayerInput;
    std::string m_InputOverrideName;

private:
    // Looked up once: an unknown name is reported once by the lookup, not at every press.
    Ref<ButtonInput> m_Button;
    bool m_HasTaken = false;
};

}  // namespace velmar
