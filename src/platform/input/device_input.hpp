#pragma once
// Keyboard and game controllers behind named axes and buttons. Fed by device events (the window, or a test);
// per frame: BeginFrame(), then the frame's events, then the game reads.
#include <map>
#include <string>
#include <vector>

#include "platform/input/bindings.hpp"
#include "platform/input/input_device.hpp"
#include "platform/window/device_events.hpp"

namespace velmar {

class DeviceInput final : public InputDevice, public DeviceEventSink {
public:
    explicit DeviceInput(BindingTable bindings = BindingTable::Defaults());

    void SetBindings(BindingTable bindings);
    const BindingTable& Bindings() const { return m_Bindings; }

    // Forgets the previous frame's edges.
    void BeginFrame();
    void OnDeviceEvent(const DeviceEvent& event) override;

    float GetAxis(std::string_view name) const override;
    bool GetButton(std::string_view name) const override;
    bool GetButtonDown(std::string_view name) const override;
    bool GetButtonUp(std::string_view name) const override;
    bool GetKey(std::string_view key) const override;
    bool GetKeyDown(std::string_view key) const override;
    bool GetKeyUp(std::string_view key) const override;
    uint64_t GetStateId() const override { return m_Frame; }

    // The key and the controller button that went down last during this frame (empty: none), for a controls
    // screen that waits for the player's choice.
    const std::string& GetKeyPressedThisFrame() const { return m_KeyPressed; }
    const std::string& GetControllerButtonPressedThisFrame() const { return m_ControllerButtonPressed; }

private:
    struct Edges {
        bool held = false;
        bool down = false;  // went down during this frame
        bool up = false;    // went up during this frame
        void Set(bool now) {
            if (now && !held) down = true;
            if (!now && held) up = true;
            held = now;
        }
    };
    struct Controller {
        std::map<std::string, bool, std::less<>> buttons;
        std::map<std::string, float, std::less<>> axes;
    };
    struct NamedButton {
        std::string name;
        Edges state;
        bool pressed = false;  // its inputs as they are; a toggled button's state flips on each press
    };

    bool KeyHeld(std::string_view key) const;
    bool ControllerButtonHeld(std::string_view button) const;
    // The deflection of the controllers' axis with the largest magnitude.
    float ControllerAxis(std::string_view axis) const;
    bool Evaluate(const ButtonBinding& binding) const;
    void RefreshButtons();
    void ReleaseEverything();
    const Edges* FindButton(std::string_view name) const;
    const Edges* FindKey(std::string_view key) const;

    BindingTable m_Bindings;
    std::map<std::string, Edges, std::less<>> m_Keys;
    std::map<int, Controller> m_Controllers;
    std::vector<NamedButton> m_Buttons;  // in the order of m_Bindings.buttons
    uint64_t m_Frame = 0;
    std::string m_KeyPressed;
    std::string m_ControllerButtonPressed;
};

}  // namespace velmar
