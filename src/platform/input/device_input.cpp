/*
 * Keeps the raw state of keys and controllers from device events and derives named axes and
 * buttons from it. OnDeviceEvent stores the change and then RefreshButtons re-evaluates the named
 * buttons at once, so a press and release within one frame leave both edges. Axes are instead
 * computed from the raw state when GetAxis is called. m_Buttons runs parallel to the sorted map
 * m_Bindings.buttons; SetBindings rebuilds both together, and the other methods rely on the
 * matching order.
 */
#include "platform/input/device_input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"

namespace velmar {
namespace {

// std::clamp passes NaN through, so values go through here first. Infinity also becomes 0, not the
// end of the range.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// Rescales so that the output starts from 0 at the edge of the dead zone instead of jumping. With
// a dead zone of 0.2, an input of 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, and -0.6 gives -0.5.
// The dead zone must be below 1 for the division.
float ApplyDeadZone(float v, float deadZone) {
    const float magnitude = std::fabs(v);
    if (magnitude <= deadZone) return 0.0f;
    const float scaled = std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone));
    return v < 0.0f ? -scaled : scaled;
}

// Sources of one axis are combined by keeping the strongest, so a released key never cancels a stick.
void KeepStrongest(float& best, float v) {
    // The comparison is strict, so on a tie the earlier source stays. In GetAxis the keys come
    // first: a key at +1 wins over a stick at -1.
    if (std::fabs(v) > std::fabs(best)) best = v;
}

void UnknownAxis(std::string_view name) {
    Log::ErrorOnce("input-axis:" + std::string(name),
                   "Unknown input axis \"" + std::string(name) + "\": it reads as 0");
}
void UnknownButton(std::string_view name) {
    Log::ErrorOnce("input-button:" + std::string(name),
                   "Unknown input button \"" + std::string(name) + "\": it reads as not pressed");
}

}  // namespace

DeviceInput::DeviceInput(BindingTable bindings) { SetBindings(std::move(bindings)); }

void DeviceInput::SetBindings(BindingTable bindings) {
    m_Bindings = std::move(bindings);
    m_Buttons.clear();
    for (const auto& [name, binding] : m_Bindings.buttons) {
        // Keys and controllers keep their state across a change of bindings. An input already held
        // gives no down edge, and storing it as pressed means a toggled button needs a release and
        // a new press before it flips.
        const bool pressed = Evaluate(binding);
        // A toggled button starts released, whatever is held as the bindings change.
        m_Buttons.push_back({name, Edges{pressed && !binding.toggle, false, false}, pressed});
    }
}

// Clears the edges but not held, which lasts until a release. Calling it after the frame's events
// would wipe their edges before the game reads them.
void DeviceInput::BeginFrame() {
    ++m_Frame;
    for (auto& [name, key] : m_Keys) key.down = key.up = false;
    for (NamedButton& b : m_Buttons) b.state.down = b.state.up = false;
    m_KeyPressed.clear();
    m_ControllerButtonPressed.clear();
}

void DeviceInput::OnDeviceEvent(const DeviceEvent& event) {
    switch (event.type) {
        case DeviceEventType::KeyDown:
            // Set would ignore a repeat anyway, as the key is already held, but m_KeyPressed would
            // name a held key as newly pressed in later frames.
            if (!event.repeat) {
                m_Keys[event.name].Set(true);
                m_KeyPressed = event.name;
            }
            break;
        case DeviceEventType::KeyUp:
            m_Keys[event.name].Set(false);
            break;
        case DeviceEventType::ControllerAdded:
            // operator[] creates the controller's entry if it is new. The button and axis cases
            // below do the same, so they also work for an id that was not announced.
            m_Controllers[event.controller];
            break;
        case DeviceEventType::ControllerRemoved:
            // Dropping the entry drops its held inputs with it, so the refresh below releases the
            // buttons that depended on this controller.
            m_Controllers.erase(event.controller);
            break;
        case DeviceEventType::ControllerButtonDown:
        case DeviceEventType::ControllerButtonUp:
            m_Controllers[event.controller].buttons[event.name] =
                event.type == DeviceEventType::ControllerButtonDown;
            if (event.type == DeviceEventType::ControllerButtonDown) m_ControllerButtonPressed = event.name;
            break;
        case DeviceEventType::ControllerAxis:
            m_Controllers[event.controller].axes[event.name] = std::clamp(Finite(event.value), -1.0f, 1.0f);
            break;
        case DeviceEventType::FocusLost:
            // Keys released while another window has focus never send their release to us.
            ReleaseEverything();
            break;
        default:
            return;
    }
    RefreshButtons();
}

// Goes through Set so that held keys report an up edge. Buttons in hold mode are not touched here;
// the RefreshButtons call that follows in OnDeviceEvent finds their inputs released and lets them
// go.
void DeviceInput::ReleaseEverything() {
    for (auto& [name, key] : m_Keys) key.Set(false);
    for (auto& [id, pad] : m_Controllers) {
        for (auto& [name, held] : pad.buttons) held = false;
        for (auto& [name, value] : pad.axes) value = 0.0f;
    }
    // A toggled-on button is let go as well: the player is away.
    size_t i = 0;
    for (const auto& [name, binding] : m_Bindings.buttons) {
        NamedButton& b = m_Buttons[i++];
        if (binding.toggle) b.state.Set(false);
    }
}

// A hold button copies its inputs. A toggled one flips when its inputs go from released to
// pressed: press gives held, release changes nothing, the next press lets go. A second key pressed
// while the first is still held does not flip it, since the inputs as a whole were already
// pressed.
void DeviceInput::RefreshButtons() {
    size_t i = 0;
    for (const auto& [name, binding] : m_Bindings.buttons) {
        NamedButton& b = m_Buttons[i++];
        const bool pressed = Evaluate(binding);
        if (!binding.toggle) {
            b.state.Set(pressed);
        } else if (pressed && !b.pressed) {
            b.state.Set(!b.state.held);
        }
        b.pressed = pressed;
    }
}

bool DeviceInput::KeyHeld(std::string_view key) const {
    auto it = m_Keys.find(key);
    return it != m_Keys.end() && it->second.held;
}

bool DeviceInput::ControllerButtonHeld(std::string_view button) const {
    for (const auto& [id, pad] : m_Controllers) {
        auto it = pad.buttons.find(button);
        if (it != pad.buttons.end() && it->second) return true;
    }
    return false;
}

// Merges the controllers, so the same axis at 0.3 on one and -0.8 on another reads -0.8.
float DeviceInput::ControllerAxis(std::string_view axis) const {
    float best = 0.0f;
    for (const auto& [id, pad] : m_Controllers) {
        auto it = pad.axes.find(axis);
        if (it != pad.axes.end()) KeepStrongest(best, it->second);
    }
    return best;
}

bool DeviceInput::Evaluate(const ButtonBinding& binding) const {
    for (const std::string& key : binding.keys) {
        if (KeyHeld(key)) return true;
    }
    for (const std::string& button : binding.controllerButtons) {
        if (ControllerButtonHeld(button)) return true;
    }
    for (const ControllerAxisButtonSource& src : binding.controllerAxes) {
        const float v = ControllerAxis(src.axis);
        // The sign selects the side: 0.5 is pressed from 0.5 upwards, -0.5 from -0.5 downwards.
        if (src.threshold > 0.0f ? v >= src.threshold : v <= src.threshold) return true;
    }
    return false;
}

float DeviceInput::GetAxis(std::string_view name) const {
    auto it = m_Bindings.axes.find(name);
    if (it == m_Bindings.axes.end()) {
        UnknownAxis(name);
        return 0.0f;
    }
    const AxisBinding& binding = it->second;
    float value = 0.0f;
    for (const AxisButtonPair& pair : binding.keys) {
        // With both keys of a pair held the result is 1 - 1 = 0, which leaves the axis to the
        // other sources.
        KeepStrongest(value, (KeyHeld(pair.positive) ? 1.0f : 0.0f) - (KeyHeld(pair.negative) ? 1.0f : 0.0f));
    }
    for (const AxisButtonPair& pair : binding.controllerButtons) {
        KeepStrongest(value, (ControllerButtonHeld(pair.positive) ? 1.0f : 0.0f) -
                                 (ControllerButtonHeld(pair.negative) ? 1.0f : 0.0f));
    }
    for (const ControllerAxisSource& src : binding.controllerAxes) {
        const float v = ApplyDeadZone(ControllerAxis(src.axis), src.deadZone);
        KeepStrongest(value, src.invert ? -v : v);
    }
    return std::clamp(Finite(value), -1.0f, 1.0f);
}

const DeviceInput::Edges* DeviceInput::FindButton(std::string_view name) const {
    auto it = m_Bindings.buttons.find(name);
    if (it == m_Bindings.buttons.end()) {
        UnknownButton(name);
        return nullptr;
    }
    // The position in the map is the index into m_Buttons. With the default bindings, "Crouch"
    // follows "Cancel" and "ClimbRelease" and so has index 2. The pointer is good until
    // SetBindings rebuilds the vector.
    return &m_Buttons[static_cast<size_t>(std::distance(m_Bindings.buttons.begin(), it))].state;
}

bool DeviceInput::GetButton(std::string_view name) const {
    const Edges* b = FindButton(name);
    return b && b->held;
}
bool DeviceInput::GetButtonDown(std::string_view name) const {
    const Edges* b = FindButton(name);
    return b && b->down;
}
bool DeviceInput::GetButtonUp(std::string_view name) const {
    const Edges* b = FindButton(name);
    return b && b->up;
}

// Null has two causes: a name that is not a key, which is logged, and a valid key with no event so
// far, which is not. Both read as not pressed.
const DeviceInput::Edges* DeviceInput::FindKey(std::string_view key) const {
    if (!IsKeyName(key)) {
        Log::ErrorOnce("input-key:" + std::string(key),
                       "Unknown key \"" + std::string(key) + "\": it reads as not pressed");
        return nullptr;
    }
    auto it = m_Keys.find(key);
    return it == m_Keys.end() ? nullptr : &it->second;
}

bool DeviceInput::GetKey(std::string_view key) const {
    const Edges* k = FindKey(key);
    return k && k->held;
}
bool DeviceInput::GetKeyDown(std::string_view key) const {
    const Edges* k = FindKey(key);
    return k && k->down;
}
bool DeviceInput::GetKeyUp(std::string_view key) const {
    const Edges* k = FindKey(key);
    return k && k->up;
}

}  // namespace velmar
