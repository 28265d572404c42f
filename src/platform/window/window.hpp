#pragma once
// The game window with its GL context and renderer. Offscreen windows draw into an EGL pbuffer
// (SDL's offscreen video driver on Mesa's software renderer), for headless screenshots and tests.
#include <memory>
#include <string>

#include "platform/render/renderer.hpp"
#include "platform/window/device_events.hpp"

namespace velmar {

struct WindowOptions {
    std::string title = "Velmar";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    // No visible window: SDL's offscreen driver, for headless screenshots (needs no X display).
    bool offscreen = false;
};

class Window {
public:
    // Null, with an error line saying what failed, when no window or GL 3.3 context can be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    virtual ~Window() = default;

    virtual Renderer& GetRenderer() = 0;
    // Delivers pending device events; false once the user asked to quit. F11 toggles fullscreen here.
    virtual bool PumpEvents(DeviceEventSink& sink) = 0;
    virtual void Present() = 0;
    virtual int Width() const = 0;  // drawable size in pixels
    virtual int Height() const = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    virtual bool IsOffscreen() const = 0;
};

// Key names for SDL key codes, controller buttons and axes (see device_events.hpp).
std::string KeyName(int sdlKeycode);
std::string ControllerButtonName(int sdlButton);
std::string ControllerAxisName(int sdlAxis);

}  // namespace velmar
