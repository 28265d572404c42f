/*
 * Runs the scene's debug drawers against one Gui object and, when ImGui is in use, turns ImGui's
 * output into the renderer's UI draws. Device events only store pointer state; RunPass copies it
 * into ImGui, calls the drawers and finishes with ImGui::Render, and Draw later reads that result,
 * so a pass has to come before Draw has anything to show. The layer keeps its own ImGui context,
 * and code that switches to it puts the previous one back if there was one. Without ImGui the same
 * pass just records items and answers queued clicks.
 */
#include "platform/ui/debug_gui.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/log.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/image.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene.hpp"

namespace velmar {

namespace {

constexpr const char* kDebugFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kDebugFontPixels = 16.0f;

// The shifts are ImGui's own macros, so the channels stay right whichever byte order ImGui is
// built with.
Color FromImColor(ImU32 c) {
    const auto channel = [&](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
    return {channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT),
            channel(IM_COL32_A_SHIFT)};
}

}  // namespace

struct DebugGuiLayer::ImGuiState {
    ImGuiContext* context = nullptr;
    TextureId fontTexture = kNoTexture;
    const Renderer* fontOwner = nullptr;  // compared only, never called after the upload
    // Mouse as ImGui sees it. A press released before any pass saw it is shown down for one pass, so
    // a quick tap still clicks.
    Vec2 mouse{-1.0f, -1.0f};
    bool down = false;
    bool seenDown = false;
    bool upPending = false;
    int64_t finger = -1;

    ImGuiState() {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // The font file may be absent on a machine; ImGui's built-in font then takes its place.
        if (std::filesystem::exists(kDebugFont))
            io.Fonts->AddFontFromFileTTF(kDebugFont, kDebugFontPixels);
        else
            io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the atlas, which NewFrame needs, and a pass can run before
        // the first Draw. The pixels themselves are not used here.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // Square, unrounded, without anti-aliased fringes: every shape is an axis-aligned quad, which is
        // what the renderer's UI pass draws.
        ImGuiStyle& style = ImGui::GetStyle();
        style.AntiAliasedLines = false;
        style.AntiAliasedLinesUseTex = false;
        style.AntiAliasedFill = false;
        style.WindowRounding = 0.0f;
        style.FrameRounding = 0.0f;
        style.WindowBorderSize = 0.0f;
        style.FrameBorderSize = 0.0f;
        style.WindowPadding = {0.0f, 0.0f};
        ImGui::SetCurrentContext(previous ? previous : context);
    }
    // The font texture stays with its renderer, which frees it and may well be gone before this.
    ~ImGuiState() { ImGui::DestroyContext(context); }
};

// The DebugGui handed to drawers: records every item, answers queued clicks and, with ImGui, draws.
class DebugGuiLayer::Gui final : public DebugGui {
public:
    explicit Gui(DebugGuiLayer& layer) : m_Layer(layer) {}
    bool Button(std::string_view label, ScreenRect rect) override {
        m_Layer.m_Items.push_back({DebugGuiItem::Kind::Button, std::string(label), rect});
        bool clicked = false;
        auto& queued = m_Layer.m_QueuedClicks;
        // One queued click answers one button: the first one drawn with that label takes it, so
        // clicking two buttons with the same label needs two queued clicks.
        if (auto it = std::find(queued.begin(), queued.end(), label); it != queued.end()) {
            queued.erase(it);
            clicked = true;
        }
        if (m_Layer.m_ImGui) {
            // ImGui::Button reads up to a terminating zero, which a string_view need not have.
            const std::string text(label);
            ImGui::SetCursorScreenPos({rect.x, rect.y});
            // Labels repeat across drawers; the position keeps the ids apart.
            ImGui::PushID(static_cast<int>(m_Layer.m_Items.size()));
            // ImGui's button stands left of the "||" so that it is still drawn when a queued click
            // has already answered.
            clicked = ImGui::Button(text.c_str(), {rect.width, rect.height}) || clicked;
            ImGui::PopID();
        }
        return clicked;
    }
    void Label(std::string_view text, Vec2 topLeft) override {
        m_Layer.m_Items.push_back(
            {DebugGuiItem::Kind::Label, std::string(text), {topLeft.x, topLeft.y, 0, 0}});
        if (m_Layer.m_ImGui) {
            ImGui::SetCursorScreenPos({topLeft.x, topLeft.y});
            // With the end given, the text needs no terminating zero, and a "%" in it is shown as
            // it is.
            ImGui::TextUnformatted(text.data(), text.data() + text.size());
        }
    }
    Vec2 GetScreenSize() const override { return m_Layer.m_ScreenSize; }

private:
    DebugGuiLayer& m_Layer;
};

DebugGuiLayer::DebugGuiLayer(Engine& engine, bool useImGui) : m_Engine(engine) {
    if (useImGui) m_ImGui = std::make_unique<ImGuiState>();
}

// Defined here, where ImGuiState is complete, because the unique_ptr has to delete it.
DebugGuiLayer::~DebugGuiLayer() = default;

DebugGuiLayer& UseDebugGui(Engine& engine, bool useImGui) {
    // `useImGui` counts only in the call that creates the layer; later calls get the existing
    // layer in whichever mode it has.
    if (DebugGuiLayer* layer = engine.GetService<DebugGuiLayer>()) return *layer;
    return engine.AddService(std::make_unique<DebugGuiLayer>(engine, useImGui));
}

void DebugGuiLayer::SetScreenSize(int width, int height) {
    // A zero or negative size is ignored and the last usable one stays.
    if (width > 0 && height > 0) m_ScreenSize = {static_cast<float>(width), static_cast<float>(height)};
}

void DebugGuiLayer::QueueClick(std::string label) { m_QueuedClicks.push_back(std::move(label)); }

void DebugGuiLayer::OnDeviceEvent(const DeviceEvent& e) {
    // Handled before the ImGui check, so the headless layer follows the window's size too.
    if (e.type == DeviceEventType::Resize) {
        SetScreenSize(e.width, e.height);
        return;
    }
    if (!m_ImGui) return;
    ImGuiState& s = *m_ImGui;
    const bool touch = e.pointer == PointerKind::Touch;
    switch (e.type) {
        case DeviceEventType::PointerMove:
            if (!touch || e.pointerId == s.finger) s.mouse = {e.x, e.y};
            break;
        case DeviceEventType::PointerDown:
            // The first finger down acts as the mouse until it lifts; further fingers are ignored
            // meanwhile, as are mouse buttons other than the left.
            if (touch ? s.finger >= 0 : e.name != "Left") break;
            if (touch) s.finger = e.pointerId;
            s.mouse = {e.x, e.y};
            s.down = true;
            s.seenDown = false;
            break;
        case DeviceEventType::PointerUp:
            if (touch ? e.pointerId != s.finger : e.name != "Left") break;
            if (touch) s.finger = -1;
            s.mouse = {e.x, e.y};
            // A press and release that both arrive between passes 10 and 11 leave `down` false but
            // this flag set: pass 11 reports the button down, pass 12 up, and ImGui sees a click.
            if (s.down && !s.seenDown) s.upPending = true;
            s.down = false;
            break;
        // The release may never arrive once the focus is gone, so the hold is dropped, and with it
        // a tap no pass has seen.
        case DeviceEventType::FocusLost:
            s.down = false;
            s.upPending = false;
            s.finger = -1;
            break;
        default:
            break;
    }
}

void DebugGuiLayer::RunPass() {
    const uint64_t frame = m_Engine.GetClock().GetFrameCount();
    if (frame == m_LastPassFrame) return;
    // Set before the drawers run, so a drawer that asks for LastPass gets the items so far instead
    // of starting a nested pass. The field starts at the largest uint64_t, so frame 0 gets its
    // pass.
    m_LastPassFrame = frame;
    m_Items.clear();

    ImGuiContext* previous = nullptr;
    if (m_ImGui) {
        ImGuiState& s = *m_ImGui;
        previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(s.context);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {m_ScreenSize.x, m_ScreenSize.y};
        const double dt = m_Engine.GetClock().GetRealDelta();
        // ImGui expects a time step above zero, so a frame without elapsed time counts as a
        // sixtieth of a second.
        io.DeltaTime = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
        io.MousePos = {s.mouse.x, s.mouse.y};
        io.MouseDown[0] = s.down || s.upPending;
        if (io.MouseDown[0]) s.seenDown = true;
        s.upPending = false;
        ImGui::NewFrame();
        // One bare window over the whole screen holds the items, so drawers can place them in
        // window pixels.
        ImGui::SetNextWindowPos({0.0f, 0.0f});
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("##velmar-debug", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse);
    }

    Gui gui(*this);
    // Collected before the first call, so a drawer may add or remove objects without disturbing
    // these loops. Drawers added during the pass wait for the next one.
    std::vector<Ref<Component>> drawers;
    for (SceneObject* o : m_Engine.GetActiveScene().GetObjects()) {
        if (!o->IsActiveInHierarchy()) continue;
        for (const auto& c : o->GetAllComponents()) {
            if (c->IsActiveAndEnabled() && dynamic_cast<DebugGuiDrawer*>(c.get()))
                drawers.emplace_back(c.get());
        }
    }
    // A drawer's click may destroy others (a course switch); those are skipped.
    for (const Ref<Component>& ref : drawers) {
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled())
            dynamic_cast<DebugGuiDrawer*>(c)->OnDebugGui(gui);
    }
    // A click queued for a button nobody drew this frame is dropped, not kept for a later one.
    m_QueuedClicks.clear();

    if (m_ImGui) {
        // End closes the window opened by Begin, and Render completes the draw data that Draw
        // reads.
        ImGui::End();
        ImGui::Render();
        if (previous) ImGui::SetCurrentContext(previous);
    }
}

void DebugGuiLayer::OnFrameEnd(Engine& /*engine*/) {
    // A click queued after this frame's pass is not lost: RunPass returns early, before it clears
    // the queue, and the next frame's pass answers it.
    if (m_ImGui || !m_QueuedClicks.empty()) RunPass();
}

const std::vector<DebugGuiItem>& DebugGuiLayer::LastPass() {
    RunPass();  // this frame's, if it has not run yet
    return m_Items;
}

void DebugGuiLayer::SetRounding(float pixels) {
    if (!m_ImGui) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_ImGui->context);
    // Rounded corners yield shapes that are not rectangles, which Draw has to send as triangles. A
    // negative radius counts as 0.
    ImGui::GetStyle().FrameRounding = std::max(pixels, 0.0f);
    ImGui::SetCurrentContext(previous ? previous : m_ImGui->context);
}

void DebugGuiLayer::AddTriangleVertex(const ImDrawVert& v) {
    m_Triangles.push_back({{v.pos.x, v.pos.y}, {v.uv.x, v.uv.y}, FromImColor(v.col)});
}

void DebugGuiLayer::FlushTriangles(DrawList& list, TextureId texture) {
    // Unshared corners, so each batch's indices are 0..n-1 (at most 16-bit).
    constexpr size_t kBatch = 65535 / 3 * 3;
    // For example, 40000 triangles are 120000 corners: one batch of 65535 and one of 54465, adding
    // 21845 and 18155 to the count. With no corners collected nothing is sent.
    for (size_t start = 0; start < m_Triangles.size(); start += kBatch) {
        const size_t n = std::min(kBatch, m_Triangles.size() - start);
        m_TriangleIndices.resize(n);
        for (size_t k = 0; k < n; ++k) m_TriangleIndices[k] = static_cast<uint16_t>(k);
        list.AddUiTriangles(std::span(m_Triangles).subspan(start, n), m_TriangleIndices, texture);
        m_DrawnTriangles += static_cast<int>(n / 3);
    }
    // Emptied for the next command, which may use another clip and texture; the vector keeps its
    // memory for reuse.
    m_Triangles.clear();
}

void DebugGuiLayer::Draw(DrawList& list, Renderer& renderer) {
    if (!m_ImGui) return;
    ImGuiState& s = *m_ImGui;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    // A texture id means something only to the renderer that made it, so a different renderer gets
    // its own upload.
    if (s.fontTexture == kNoTexture || s.fontOwner != &renderer) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        Image atlas(w, h);
        std::memcpy(atlas.Data(), pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        s.fontTexture = renderer.CreateTexture(atlas, TextureFilter::Nearest);
        s.fontOwner = &renderer;
        // Passes from now on record this id in their draw commands.
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(s.fontTexture)));
    }
    m_DrawnTriangles = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    // Before the first pass there is no draw data, and only the font upload happens.
    if (data && data->Valid) {
        for (int n = 0; n < data->CmdListsCount; ++n) {
            const ImDrawList* cmds = data->CmdLists[n];
            const ImDrawVert* verts = cmds->VtxBuffer.Data;
            const ImDrawIdx* indices = cmds->IdxBuffer.Data;
            for (const ImDrawCmd& cmd : cmds->CmdBuffer) {
                // User callbacks are skipped, not called.
                if (cmd.UserCallback || cmd.ElemCount == 0) continue;
                // A pass that ran before the font was uploaded recorded no texture id: it is the font's.
                TextureId texture = static_cast<TextureId>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
                if (texture == kNoTexture) texture = s.fontTexture;
                // ImGui gives a clip as two corners, the UI pass takes position and size: (10, 20,
                // 110, 70) becomes (10, 20, 100, 50).
                list.PushUiClip({cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z - cmd.ClipRect.x,
                                 cmd.ClipRect.w - cmd.ClipRect.y});
                // A command's indices start at its IdxOffset and count from its VtxOffset, not
                // from the list's first vertex.
                const ImDrawIdx* idx = indices + cmd.IdxOffset;
                const ImDrawVert* base = verts + cmd.VtxOffset;
                unsigned i = 0;
                for (; i + 6 <= cmd.ElemCount; i += 6) {
                    // ImGui writes rectangles as corners a b c d with triangles (a b c) (a c d).
                    const ImDrawIdx a = idx[i], b = idx[i + 1], c = idx[i + 2], d = idx[i + 5];
                    // Indices 0 1 2 0 2 3 pass: the fourth and fifth repeat a and c, and the sixth
                    // is d. Two unrelated triangles in a row fail here.
                    const bool quad = idx[i + 3] == a && idx[i + 4] == c;
                    const ImDrawVert &va = base[a], &vb = base[b], &vc = base[c], &vd = base[d];
                    // Shared corners alone do not make a rectangle: a-b and c-d must be level, b-c
                    // and d-a upright. A slanted shape fails this and its six corners are
                    // collected as two triangles.
                    if (!quad || va.pos.y != vb.pos.y || vb.pos.x != vc.pos.x || vc.pos.y != vd.pos.y ||
                        vd.pos.x != va.pos.x) {
                        for (unsigned k = 0; k < 6; ++k) AddTriangleVertex(base[idx[i + k]]);
                        continue;
                    }
                    // a and c are opposite corners, so the minimum and maximum give the rectangle
                    // whichever corner a is.
                    const float x0 = std::min(va.pos.x, vc.pos.x), x1 = std::max(va.pos.x, vc.pos.x);
                    const float y0 = std::min(va.pos.y, vc.pos.y), y1 = std::max(va.pos.y, vc.pos.y);
                    // A rectangle without width or height covers nothing and is left out.
                    if (x1 <= x0 || y1 <= y0) continue;
                    // The whole rectangle takes its colour from corner a and its texture area from
                    // a and c.
                    list.AddUiRect({x0, y0, x1 - x0, y1 - y0}, FromImColor(va.col), texture,
                                   {va.uv.x, va.uv.y, vc.uv.x, vc.uv.y});
                }
                for (; i + 3 <= cmd.ElemCount; ++i) AddTriangleVertex(base[idx[i]]);
                FlushTriangles(list, texture);
                list.PopUiClip();
            }
        }
    }
    ImGui::SetCurrentContext(previous ? previous : s.context);
}

}  // namespace velmar
