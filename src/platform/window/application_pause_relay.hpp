#pragma once
// Turns the window's focus and minimise events into the engine's application-pause event: the application
// counts as paused while its window has lost the focus or is minimised, and each change is sent once.
#include "platform/window/device_events.hpp"

namespace velmar {

class Engine;

class ApplicationPauseRelay final : public DeviceEventSink {
public:
    explicit ApplicationPauseRelay(Engine& engine) : m_Engine(engine) {}
    void OnDeviceEvent(const DeviceEvent& event) override;
    bool IsPaused() const { return !m_Focused || m_Minimized; }

private:
    Engine& m_Engine;
    bool m_Focused = true;
    bool m_Minimized = false;
};

}  // namespace velmar
