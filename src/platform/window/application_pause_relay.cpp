/*
 * Folds focus and minimise events into two flags and tells the engine only when the combined state
 * flips.
 */
#include "platform/window/application_pause_relay.hpp"

#include "platform/engine.hpp"

namespace velmar {

void ApplicationPauseRelay::OnDeviceEvent(const DeviceEvent& event) {
    const bool wasPaused = IsPaused();
    switch (event.type) {
        case DeviceEventType::FocusLost:
            m_Focused = false;
            break;
        case DeviceEventType::FocusGained:
            m_Focused = true;
            break;
        case DeviceEventType::Minimized:
            m_Minimized = true;
            break;
        case DeviceEventType::Restored:
            m_Minimized = false;
            break;
        default:
            return;
    }
    // FocusLost followed by Minimized sends one pause, as the second event finds the state already
    // paused.
    if (IsPaused() != wasPaused) m_Engine.SendApplicationPause(IsPaused());
}

}  // namespace velmar
