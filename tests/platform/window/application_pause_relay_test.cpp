/*
 * Feeds a fixed run of device events to the relay and checks that a component in the active scene
 * hears one true per pause and one false per resume, however the events overlap.
 */
#include "platform/window/application_pause_relay.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace velmar {
namespace {

class PauseListener : public Component {
public:
    void OnApplicationPause(bool paused) override { events.push_back(paused); }
    std::vector<bool> events;
};

DeviceEvent Event(DeviceEventType type) {
    DeviceEvent e;
    e.type = type;
    return e;
}

TEST(ApplicationPauseRelay, LosingTheFocusOrMinimisingPausesOnceAndBothMustEndToResume) {
    Engine engine;
    auto* listener = engine.GetActiveScene().CreateObject("listener")->AddComponent<PauseListener>();
    engine.RunFrame(1.0 / 60.0);
    ApplicationPauseRelay relay(engine);
    using T = DeviceEventType;
    // The second FocusLost changes nothing; FocusGained alone cannot resume while still minimised,
    // Restored then does. The closing FocusGained finds nothing paused.
    for (T t : {T::KeyDown, T::FocusLost, T::FocusLost, T::Minimized, T::FocusGained, T::Restored,
                T::Minimized, T::Restored, T::FocusGained})
        relay.OnDeviceEvent(Event(t));
    EXPECT_EQ(listener->events, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(relay.IsPaused());
}

}  // namespace
}  // namespace velmar
