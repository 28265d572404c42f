/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's event queue into device
 * events. Window::Create builds the object and runs Init, which must succeed before anything else
 * is called because the other methods use the window and renderer unchecked. After that PumpEvents
 * drains the queue into a sink and Present shows the frame. The drawable size in pixels is shared
 * state: UpdateSize refreshes it, and mouse and touch positions are scaled by it, so that they
 * match what the renderer draws.
 */
#include <SDL2/SDL.h>

#include <map>

#include "platform/log.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/window/window.hpp"

namespace velmar {
namespace {

// Used for both start and quit, so SDL's per-subsystem counts stay balanced.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

class SdlWindow final : public Window {
public:
    ~SdlWindow() override {
        // The renderer goes first, while its GL context still exists, then the context before its
        // window. The null checks let this run after an Init that stopped halfway.
        m_Renderer.reset();
        for (auto& [id, pad] : m_Controllers) SDL_GameControllerClose(pad);
        if (m_Context) SDL_GL_DeleteContext(m_Context);
        if (m_Window) SDL_DestroyWindow(m_Window);
        // SDL counts subsystem starts, so this undoes only this window's own start and leaves
        // other users of SDL running.
        if (m_OwnsSdl) SDL_QuitSubSystem(kSubsystems);
    }

    bool Init(const WindowOptions& o) {
        m_Offscreen = o.offscreen;
        // SDL picks its video driver when video starts, so a running one cannot be swapped by the
        // hint below. A second window is accepted only if it wants the same kind, offscreen or
        // visible.
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            const char* current = SDL_GetCurrentVideoDriver();
            const bool isOffscreen = current && std::string(current) == "offscreen";
            if (isOffscreen != o.offscreen) {
                Log::Error(std::string("Cannot open a") + (o.offscreen ? "n offscreen" : " visible") +
                           " window while SDL video runs the '" + (current ? current : "?") + "' driver");
                return false;
            }
        }
        // Asked for offscreen, it is offscreen even if SDL_VIDEODRIVER names another driver.
        if (o.offscreen) {
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        } else {
            // Drops an "offscreen" override left by an earlier window, so SDL chooses its driver
            // as usual again.
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        if (SDL_InitSubSystem(kSubsystems) != 0) {
            Log::Error(std::string("Cannot start SDL video: ") + SDL_GetError());
            return false;
        }
        // Set only after the start succeeded; an earlier return leaves nothing for the destructor
        // to quit.
        m_OwnsSdl = true;
        // The attributes must be set before the window is created, since they decide its pixel
        // format and context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.offscreen) flags |= SDL_WINDOW_HIDDEN;
        m_Window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(o.width, 1), std::max(o.height, 1), flags);
        if (!m_Window) {
            Log::Error(std::string("Cannot create the window: ") + SDL_GetError());
            return false;
        }
        m_Context = SDL_GL_CreateContext(m_Window);
        if (!m_Context) {
            Log::Error(std::string("Cannot create an OpenGL 3.3 core context (video driver '") +
                       SDL_GetCurrentVideoDriver() + "'): " + SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(m_Window, m_Context);
        // Missing vsync is logged but does not fail Init.
        if (!o.offscreen && o.vsync && SDL_GL_SetSwapInterval(1) != 0) {
            Log::Info(std::string("Vsync is not available: ") + SDL_GetError());
        }
        // An offscreen window never waits for a display, whatever the vsync option says.
        if (!o.vsync || o.offscreen) SDL_GL_SetSwapInterval(0);
        // Needs the context made current above. It also has to come before UpdateSize and
        // SetFullscreen, which both reach the renderer.
        m_Renderer = GlRenderer::Create();
        if (!m_Renderer) return false;
        UpdateSize();
        if (o.fullscreen) SetFullscreen(true);
        return true;
    }

    Renderer& GetRenderer() override { return *m_Renderer; }
    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    bool IsOffscreen() const override { return m_Offscreen; }
    bool IsFullscreen() const override { return m_Fullscreen; }

    // Does nothing offscreen or when the state already matches. If SDL refuses, m_Fullscreen keeps
    // its old value, so the next toggle tries the same switch again.
    void SetFullscreen(bool fullscreen) override {
        if (m_Offscreen || fullscreen == m_Fullscreen) return;
        if (SDL_SetWindowFullscreen(m_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Error(std::string("Cannot switch fullscreen: ") + SDL_GetError());
            return;
        }
        m_Fullscreen = fullscreen;
        // Refreshes the size at once, without waiting for the size event to come through the
        // queue.
        UpdateSize();
    }

    void Present() override {
        SDL_GL_SwapWindow(m_Window);
        // A pbuffer has only its back buffer, which keeps the frame; a window's goes undefined.
        if (!m_Offscreen) m_Renderer->MarkPresented();
    }

    // Empties the whole queue even after a quit event. Once quit was requested, every later call
    // returns false too.
    bool PumpEvents(DeviceEventSink& sink) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e, sink);
        return !m_QuitRequested;
    }

private:
    void UpdateSize() {
        SDL_GL_GetDrawableSize(m_Window, &m_Width, &m_Height);
        m_Renderer->SetViewport(m_Width, m_Height);
    }

    void Pointer(DeviceEventSink& sink, DeviceEventType type, PointerKind kind, int64_t id, float x, float y,
                 std::string name = {}) {
        // The event lives only for this call, so a sink that needs it later has to copy it.
        DeviceEvent ev;
        ev.type = type;
        ev.pointer = kind;
        ev.pointerId = id;
        ev.x = x;
        ev.y = y;
        ev.name = std::move(name);
        sink.OnDeviceEvent(ev);
    }

    // Mouse coordinates come in window points; the drawable may be larger on high-DPI screens.
    float ScaleX() const {
        // A window 1280 points wide with a 2560 pixel drawable gives 2, so a mouse x of 640
        // becomes 1280. A zero width falls back to 1 rather than dividing by zero.
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        return w > 0 ? static_cast<float>(m_Width) / static_cast<float>(w) : 1.0f;
    }
    float ScaleY() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        return h > 0 ? static_cast<float>(m_Height) / static_cast<float>(h) : 1.0f;
    }

    static std::string MouseButtonName(Uint8 b) {
        switch (b) {
            case SDL_BUTTON_LEFT:
                return "Left";
            case SDL_BUTTON_MIDDLE:
                return "Middle";
            case SDL_BUTTON_RIGHT:
                return "Right";
            default:
                // Further buttons get a name from their number, such as "Button4".
                return "Button" + std::to_string(b);
        }
    }

    void Translate(const SDL_Event& e, DeviceEventSink& sink) {
        DeviceEvent ev;
        switch (e.type) {
            case SDL_QUIT:
                m_QuitRequested = true;
                ev.type = DeviceEventType::Quit;
                sink.OnDeviceEvent(ev);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                ev.type = e.type == SDL_KEYDOWN ? DeviceEventType::KeyDown : DeviceEventType::KeyUp;
                ev.name = KeyName(e.key.keysym.sym);
                ev.repeat = e.key.repeat != 0;
                // Key repeat is left out, or holding F11 would flip the mode over and over. The
                // key still goes on to the sink.
                if (ev.type == DeviceEventType::KeyDown && !ev.repeat && e.key.keysym.sym == SDLK_F11) {
                    SetFullscreen(!m_Fullscreen);
                }
                sink.OnDeviceEvent(ev);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
                Pointer(
                    sink,
                    e.type == SDL_MOUSEBUTTONDOWN ? DeviceEventType::PointerDown : DeviceEventType::PointerUp,
                    PointerKind::Mouse, 0, e.button.x * ScaleX(), e.button.y * ScaleY(),
                    MouseButtonName(e.button.button));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Pointer(sink, DeviceEventType::PointerMove, PointerKind::Mouse, 0, e.motion.x * ScaleX(),
                        e.motion.y * ScaleY());
                break;
            case SDL_MOUSEWHEEL:
                ev.type = DeviceEventType::Wheel;
                ev.x = static_cast<float>(e.wheel.x);
                ev.y = static_cast<float>(e.wheel.y);
                sink.OnDeviceEvent(ev);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const DeviceEventType t = e.type == SDL_FINGERDOWN ? DeviceEventType::PointerDown
                                          : e.type == SDL_FINGERUP ? DeviceEventType::PointerUp
                                                                   : DeviceEventType::PointerMove;
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the drawable size directly: 0.5 on a 1280 pixel width is 640. Only a lift asks
                // TouchId to free the id.
                Pointer(
                    sink, t, PointerKind::Touch, TouchId(e.tfinger.fingerId, t == DeviceEventType::PointerUp),
                    e.tfinger.x * static_cast<float>(m_Width), e.tfinger.y * static_cast<float>(m_Height));
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index, while the removal, button and axis events carry
                // the instance id. The map is therefore keyed by the instance id read from the
                // opened pad.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (m_Controllers.count(id)) {
                        // Opening a pad again raises SDL's reference count on it; this close takes
                        // back only that extra reference.
                        SDL_GameControllerClose(
                            pad);  // already open (SDL reports pads present at start twice)
                        break;
                    }
                    m_Controllers[id] = pad;
                    ev.type = DeviceEventType::ControllerAdded;
                    ev.controller = id;
                    const char* name = SDL_GameControllerName(pad);
                    ev.name = name ? name : "Controller";
                    sink.OnDeviceEvent(ev);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = m_Controllers.find(e.cdevice.which);
                // A pad that was never opened here was never announced, so its removal is not
                // reported.
                if (it == m_Controllers.end()) break;
                SDL_GameControllerClose(it->second);
                m_Controllers.erase(it);
                ev.type = DeviceEventType::ControllerRemoved;
                ev.controller = e.cdevice.which;
                sink.OnDeviceEvent(ev);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                ev.type = e.type == SDL_CONTROLLERBUTTONDOWN ? DeviceEventType::ControllerButtonDown
                                                             : DeviceEventType::ControllerButtonUp;
                ev.controller = e.cbutton.which;
                ev.name = ControllerButtonName(e.cbutton.button);
                sink.OnDeviceEvent(ev);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                ev.type = DeviceEventType::ControllerAxis;
                ev.controller = e.caxis.which;
                ev.name = ControllerAxisName(e.caxis.axis);
                // The raw range is lopsided, -32768 to 32767, so each side has its own divisor and
                // both ends reach exactly -1 and 1. A stick pushed fully up reads -32768, becomes
                // -1 and is flipped to 1 below.
                float v = e.caxis.value >= 0 ? e.caxis.value / 32767.0f : e.caxis.value / 32768.0f;
                // SDL's stick y grows downwards; ours grows up, like the world.
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
                    v = -v;
                ev.value = v;
                sink.OnDeviceEvent(ev);
                break;
            }
            case SDL_WINDOWEVENT:
                // SIZE_CHANGED also comes for changes made by the program, such as a fullscreen
                // switch. The size is refreshed first, so the event carries drawable pixels rather
                // than window points.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    UpdateSize();
                    ev.type = DeviceEventType::Resize;
                    ev.width = m_Width;
                    ev.height = m_Height;
                    sink.OnDeviceEvent(ev);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    ev.type = DeviceEventType::FocusLost;
                    sink.OnDeviceEvent(ev);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    ev.type = DeviceEventType::FocusGained;
                    sink.OnDeviceEvent(ev);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    ev.type = DeviceEventType::Minimized;
                    sink.OnDeviceEvent(ev);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    ev.type = DeviceEventType::Restored;
                    sink.OnDeviceEvent(ev);
                }
                break;
            default:
                break;
        }
    }

    // Small stable ids per finger (1, 2, ...), released on lift.
    int64_t TouchId(SDL_FingerID finger, bool release) {
        // A finger keeps its id from first contact to lift, and a new one takes the lowest free
        // id. Ids start at 1 because 0 is the mouse.
        auto it = m_Fingers.find(finger);
        int64_t id;
        if (it != m_Fingers.end()) {
            id = it->second;
        } else {
            id = 1;
            for (bool used = true; used;) {
                used = false;
                // The map is ordered by finger, not by id, so each bump calls for another full
                // pass. With held ids stored as 2, 1, the first pass moves 1 to 2, the second
                // moves 2 to 3, and the third finds 3 free.
                for (auto& [f, v] : m_Fingers) {
                    if (v == id) {
                        used = true;
                        ++id;
                    }
                }
            }
            m_Fingers[finger] = id;
        }
        // Freed only after the id was read, so the lift event still carries the id the finger had.
        if (release) m_Fingers.erase(finger);
        return id;
    }

    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    std::unique_ptr<GlRenderer> m_Renderer;
    // Open pads by instance id; each entry holds one SDL reference, closed on removal or in the
    // destructor.
    std::map<int, SDL_GameController*> m_Controllers;
    std::map<SDL_FingerID, int64_t> m_Fingers;
    int m_Width = 0;
    int m_Height = 0;
    bool m_OwnsSdl = false;
    bool m_Offscreen = false;
    bool m_Fullscreen = false;
    bool m_QuitRequested = false;
};

}  // namespace

// Returns null on failure. The half-built window is destroyed on the way out, and its destructor
// releases whatever Init had acquired.
std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    auto w = std::make_unique<SdlWindow>();
    if (!w->Init(options)) return nullptr;
    return w;
}

}  // namespace velmar
