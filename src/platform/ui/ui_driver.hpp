#pragma once
// Drives the engine's UI headless, as a player's finger would: click a control by its object name, or press,
// move and release touch pointers at window points. Tests and tools use it; the game never does.
//
//   UiDriver driver(engine);  // after UseUi(engine)
//   driver.ClickButton("ContinueButton");
#include <cstdint>
#include <string_view>

#include "platform/math.hpp"
#include "platform/window/device_events.hpp"

namespace velmar {

class Engine;
class UiSystem;

class UiDriver {
public:
    explicit UiDriver(Engine& engine) : m_Engine(engine) {}

    // Finds an active object by name with a Button or Toggle and clicks it as a tap in its centre would;
    // false, with an error naming the object, when it cannot be clicked.
    bool ClickButton(std::string_view objectName);
    void PointerDown(Vec2 screenPoint, int64_t pointerId = 1);
    void PointerMove(Vec2 screenPoint, int64_t pointerId = 1);
    void PointerUp(Vec2 screenPoint, int64_t pointerId = 1);
    void Tap(Vec2 screenPoint, int64_t pointerId = 1);
    // Presses at `from`, moves to `to` in `moves` even steps with one engine frame of `frameSeconds` after
    // each (so scroll views see a velocity), and releases. Outside the engine loop only.
    void Drag(Vec2 from, Vec2 to, int moves = 10, double frameSeconds = 1.0 / 60.0, int64_t pointerId = 1);
    // The window-pixel centre of a named active object's rectangle.
    bool ScreenCenterOf(std::string_view objectName, Vec2& out) const;

private:
    // A touch event handed straight to the UI, as a device would send it.
    void SendTouch(DeviceEventType type, Vec2 screenPoint, int64_t pointerId);
    UiSystem* Ui() const;

    Engine& m_Engine;
};

}  // namespace velmar
