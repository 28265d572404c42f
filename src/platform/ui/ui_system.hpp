#pragma once
// The UI event system and drawer: an engine service that turns device events (mouse, touch, keys,
// controller) into presses, clicks, drags and focus moves on the canvases of the active scene, and draws
// the canvases into the frame's draw list. Tests drive it headless through UiDriver (ui_driver.hpp).
//
//   UseUi(engine);  // once, when the engine is set up
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input/bindings.hpp"
#include "platform/render/render_types.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/sprite_table.hpp"
#include "platform/ui/ui_types.hpp"
#include "platform/window/device_events.hpp"

namespace velmar {

class Canvas;
class DrawList;
class Graphic;
class RectTransform;
class Renderer;

// One drawn element of a canvas, in draw order (exposed for tests and tools).
struct UiElement {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    UiRect canvasRect;
    bool clipped = false;
    ScreenRect clip;  // window pixels, when clipped
};

// Focus moves with the keys and controller buttons bound to the "Horizontal" and "Vertical" axes and with
// their controller sticks; "Submit" clicks. Rebuilt from the user's bindings when they change.
// What the player pressed last: a pointer (touch or mouse) or a key or controller. On-screen controls show
// for pointers and hide for keys and controllers; None until anything was pressed.
enum class UiInputKind : uint8_t { None, Pointer, KeysOrController };

struct UiNavigationKeys {
    std::vector<std::string> up, down, left, right, submit;
    std::vector<std::string> stickX, stickY;
    static UiNavigationKeys FromBindings(const BindingTable& bindings);
};

class UiSystem final : public EngineService, public DeviceEventSink {
public:
    static constexpr Vec2 kDefaultScreenSize{1280.0f, 720.0f};

    // The sprite table starts with the UI's own sprites and pictures (names and sizes; drawn once a renderer
    // is attached).
    explicit UiSystem(Engine& engine);
    static UiSystem* Find(const Engine& engine) { return engine.GetService<UiSystem>(); }

    // Window drawable size in pixels (Resize events set it too).
    void SetScreenSize(int width, int height);
    Vec2 GetScreenSize() const { return m_ScreenSize; }
    SpriteTable& GetSprites() { return m_Sprites; }
    // Draws the UI's own sprites into an atlas texture of this renderer (once per renderer).
    void AttachRenderer(Renderer& renderer);
    const SpriteTable& GetSprites() const { return m_Sprites; }

    // Device events are queued and handled at the start of the next frame.
    void OnDeviceEvent(const DeviceEvent& event) override;
    // Handles queued events now.
    void ProcessEvents();
    // Handles one event at once (the headless driver uses this).
    void HandleEvent(const DeviceEvent& event);

    // The topmost raycast-target graphic's object under a screen point, or null.
    SceneObject* Raycast(Vec2 screenPoint) const;
    // The object whose pointer handlers a press at this point reaches (the hit or a parent), or null.
    SceneObject* PressTargetAt(Vec2 screenPoint) const;
    bool IsPointerOverUi(Vec2 screenPoint) const { return Raycast(screenPoint) != nullptr; }
    // A pointer that went down on the UI and is still held: the game should not treat it as play input.
    bool IsPointerCaptured(int64_t pointerId) const;
    // Every drawn element of the active scene's canvases, bottom first.
    std::vector<UiElement> CollectElements() const;

    UiInputKind GetLastInputKind() const { return m_LastInputKind; }

    // Controller and keyboard focus.
    Selectable* GetSelected() const { return m_Selected.Get(); }
    void SetSelected(Selectable* selectable);
    // Moves the focus; with nothing focused, focuses the first control. False when nothing could take it.
    bool Navigate(UiDirection direction);
    // Clicks the focused control; false when there is none.
    bool Submit();

    // Appends the active scene's canvases to the frame's UI draws.
    void Draw(DrawList& list) const;

    void OnFrameBegin(Engine& engine) override;

    // Pointer travel (pixels) before a press becomes a drag.
    float m_DragThreshold = 10.0f;
    // Stick deflection that moves the focus, and the repeat timing while it is held (real seconds).
    float m_StickThreshold = 0.5f;
    double m_RepeatDelay = 0.4;
    double m_RepeatInterval = 0.15;
    // Keys and controller inputs that move the focus and click, taken from the input bindings.
    UiNavigationKeys m_Keys = UiNavigationKeys::FromBindings(BindingTable::Defaults());

private:
    struct PointerState {
        int64_t id = 0;
        bool touch = false;
        bool down = false;
        bool dragging = false;
        Vec2 pressPosition;
        Vec2 lastPosition;
        Ref<SceneObject> pressed;  // the object whose pointer handlers got the press
        Ref<SceneObject> drag;     // the object whose drag handlers get the drag
    };
    PointerState& Pointer(int64_t id, bool touch);
    void OnPress(PointerState& p, Vec2 position);
    void OnMove(PointerState& p, Vec2 position);
    void OnRelease(PointerState& p, Vec2 position, bool cancelled);
    void ReleaseAll();
    void UpdateHover(Vec2 position);
    void OnStick(const DeviceEvent& event);
    UiPointerEvent MakeEvent(const PointerState& p, Vec2 position) const;
    std::vector<Canvas*> RootCanvases() const;
    std::vector<Selectable*> NavigableSelectables() const;
    Selectable* FindInDirection(const Selectable& from, UiDirection direction) const;
    void ApplyTints() const;

    Engine& m_Engine;
    Vec2 m_ScreenSize = kDefaultScreenSize;
    SpriteTable m_Sprites;
    const Renderer* m_SpriteRenderer = nullptr;  // compared only
    std::deque<DeviceEvent> m_Queue;
    std::vector<PointerState> m_Pointers;
    Ref<SceneObject> m_Hovered;
    Vec2 m_MousePosition;
    UiInputKind m_LastInputKind = UiInputKind::None;
    Ref<Selectable> m_Selected;
    // Stick navigation: the direction held and when it next repeats (real time).
    Vec2 m_Stick;
    int m_StickDirection = -1;
    double m_StickNextRepeat = 0.0;
};

// Adds the UI service to an engine (once; later calls return the same one).
UiSystem& UseUi(Engine& engine);

}  // namespace velmar
