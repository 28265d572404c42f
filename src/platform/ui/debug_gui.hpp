#pragma once
// Immediate-mode debug buttons and labels over the game view (course switchers, test overlays). Components
// that implement DebugGuiDrawer are called once per frame with a DebugGui to draw on; a button returns true
// on the frame it is clicked. With a window the layer runs Dear ImGui and draws through the renderer;
// headless it runs the same drawers without ImGui, records what they drew, and tests click by label.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/render/render_types.hpp"
#include "platform/window/device_events.hpp"

struct ImDrawVert;

namespace velmar {

class DrawList;
class Renderer;

class DebugGui {
public:
    virtual ~DebugGui() = default;
    // A button over the rectangle (window pixels, top-left origin); true on the frame it is clicked.
    virtual bool Button(std::string_view label, ScreenRect rect) = 0;
    virtual void Label(std::string_view text, Vec2 topLeft) = 0;
    virtual Vec2 GetScreenSize() const = 0;
};

class DebugGuiDrawer {
public:
    virtual ~DebugGuiDrawer() = default;
    virtual void OnDebugGui(DebugGui& gui) = 0;
};

// What one pass drew, in order.
struct DebugGuiItem {
    enum class Kind : uint8_t { Button, Label };
    Kind kind = Kind::Button;
    std::string label;
    ScreenRect rect;  // labels: position only
    constexpr bool operator==(const DebugGuiItem&) const = default;
};

class DebugGuiLayer final : public EngineService, public DeviceEventSink {
public:
    // `useImGui` false: the headless layer (no ImGui context, nothing drawn).
    DebugGuiLayer(Engine& engine, bool useImGui);
    ~DebugGuiLayer() override;
    static DebugGuiLayer* Find(const Engine& engine) { return engine.GetService<DebugGuiLayer>(); }

    bool UsesImGui() const { return m_ImGui != nullptr; }
    void SetScreenSize(int width, int height);
    Vec2 GetScreenSize() const { return m_ScreenSize; }

    // Mouse and touch for ImGui (the first finger acts as the mouse); resizes. Handled at the next pass.
    void OnDeviceEvent(const DeviceEvent& event) override;
    // Calls every active DebugGuiDrawer of the active scene, once per frame (later calls in the same frame
    // do nothing). The renderer integration may call it before drawing; otherwise the frame's end does.
    // Headless, where a pass draws nothing, the frame's end runs it only to deliver a queued click, and
    // LastPass runs it when asked: drawers are not called in frames where nothing could come of it.
    void RunPass();
    // ImGui's output for the last pass as UI draws, with its font uploaded on first use. Headless: nothing.
    void Draw(DrawList& list, Renderer& renderer);

    // Tests and tools: the next pass's button with this label reports a click (in both modes).
    void QueueClick(std::string label);
    const std::vector<DebugGuiItem>& LastPass();
    // Triangles of ImGui's output that were not axis-aligned quads and went out as UI triangles (last Draw).
    int DrawnTriangles() const { return m_DrawnTriangles; }
    // Rounded button corners (pixels); the default square style draws only quads.
    void SetRounding(float pixels);

    void OnFrameEnd(Engine& engine) override;

private:
    class Gui;
    void AddTriangleVertex(const ImDrawVert& v);
    void FlushTriangles(DrawList& list, TextureId texture);
    struct ImGuiState;

    Engine& m_Engine;
    Vec2 m_ScreenSize{1280.0f, 720.0f};
    std::unique_ptr<ImGuiState> m_ImGui;
    std::vector<std::string> m_QueuedClicks;
    std::vector<DebugGuiItem> m_Items;
    uint64_t m_LastPassFrame = ~uint64_t{0};
    int m_DrawnTriangles = 0;
    std::vector<UiVertex> m_Triangles;
    std::vector<uint16_t> m_TriangleIndices;
};

// Adds the debug layer (once; later calls return the existing one).
DebugGuiLayer& UseDebugGui(Engine& engine, bool useImGui = false);

}  // namespace velmar
