#pragma once
// Device events in SDL-independent terms, for the input layer to bind to names ("Jump", "Horizontal").
//   Keys: "A".."Z", "0".."9", "Keypad0".."Keypad9", "Space", "Return", "Escape", "Tab", "Backspace",
//         "Left", "Right", "Up", "Down", "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt",
//         "RightAlt", "F1".."F12", "Minus", "Equals", "Comma", "Period", "Slash"; others: SDL's key name.
//   Mouse buttons: "Left", "Middle", "Right"; touches: pointer ids from 1 up, per finger.
//   Controller buttons: "South", "East", "West", "North", "Back", "Guide", "Start", "LeftStick",
//         "RightStick", "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight".
//   Controller axes: "LeftX", "LeftY", "RightX", "RightY" in [-1, 1] with +y up; "LeftTrigger",
//         "RightTrigger" in [0, 1].
#include <cstdint>
#include <string>

namespace velmar {

enum class DeviceEventType : uint8_t {
    KeyDown,
    KeyUp,
    PointerDown,
    PointerUp,
    PointerMove,
    Wheel,
    ControllerAdded,
    ControllerRemoved,
    ControllerButtonDown,
    ControllerButtonUp,
    ControllerAxis,
    Resize,
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Quit,
};

enum class PointerKind : uint8_t { Mouse, Touch };

struct DeviceEvent {
    DeviceEventType type = DeviceEventType::Quit;
    // Key name, mouse button name, controller button or axis name.
    std::string name;
    bool repeat = false;  // KeyDown from key repeat
    PointerKind pointer = PointerKind::Mouse;
    int64_t pointerId = 0;  // 0 for the mouse
    float x = 0.0f;         // pointer position in window pixels from the top-left; Wheel: scroll x
    float y = 0.0f;         // Wheel: scroll y (positive away from the user)
    int controller = -1;    // instance id of the controller that sent the event
    float value = 0.0f;     // ControllerAxis value
    int width = 0;          // Resize: new drawable size in pixels
    int height = 0;
};

class DeviceEventSink {
public:
    virtual ~DeviceEventSink() = default;
    virtual void OnDeviceEvent(const DeviceEvent& event) = 0;
};

}  // namespace velmar
