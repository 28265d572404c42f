/*
 * Renders a canvas and a debug GUI button into an offscreen image and checks chosen pixels. The
 * scene is built in canvas units at half the pixel size, one frame is run, and both layers add to
 * a single draw list before it is rendered and read back. The checks use pixel coordinates with y
 * down, so every sampled point follows from the layout above it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/offscreen_fixture.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/debug_gui.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

// Draws one button in the top-right corner of a 1280-pixel-wide window. The result of the click is
// ignored, since only the picture matters.
class OneButton : public Component, public DebugGuiDrawer {
public:
    void OnDebugGui(DebugGui& gui) override { gui.Button("R", {1180, 0, 100, 100}); }
};

using UiRenderTest = OffscreenTest;

TEST_F(UiRenderTest, CanvasAndDebugButtonsReachTheScreen) {
    Engine engine;
    UiSystem& ui = UseUi(engine);
    DebugGuiLayer& debug = UseDebugGui(engine, true);
    // Each layer keeps its own screen size. Both need the same one for the pixel positions below
    // to hold.
    ui.SetScreenSize(1280, 720);
    debug.SetScreenSize(1280, 720);
    Scene& scene = engine.GetActiveScene();
    SceneObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>()->m_ReferenceResolution = {640, 360};  // drawn at twice the size
    SceneObject* panel = scene.CreateObject("Panel", canvas);
    auto* rt = panel->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->m_Pivot = {0, 0};
    rt->m_SizeDelta = {100, 50};  // 200x100 pixels at the bottom-left
    panel->AddComponent<UiImage>()->m_Color = {0.9f, 0.1f, 0.1f, 1};
    SceneObject* label = scene.CreateObject("Label", canvas);
    label->AddComponent<RectTransform>()->StretchToParent();
    auto* text = label->AddComponent<UiText>();
    text->SetText("VELMAR");
    text->m_FontSize = 40;
    text->m_Alignment = UiTextAnchor::MiddleCenter;
    text->m_Color = {0, 0, 0, 1};
    scene.CreateObject("Debug")->AddComponent<OneButton>();
    // The UI's own sprites in a row across the top, 64 pixels each.
    ui.AttachRenderer(renderer());
    // In canvas units: 20 across and 10 down put the first icon at pixel (40, 20). The step of 36
    // units is 72 pixels, which leaves 8 between icons. The thirteenth ends at pixel 968, well
    // short of the debug button at 1180.
    float x = 20;
    for (const char* name : {"ui/star", "ui/star_empty", "ui/lock", "ui/button", "ui/arrow_left",
                             "ui/arrow_right", "ui/arrow_up", "ui/pause", "ui/check", "ui/circle", "ui/panel",
                             "ui/page_dot_selected", "ui/page_dot"}) {
        SceneObject* icon = scene.CreateObject(name, canvas);
        auto* irt = icon->AddComponent<RectTransform>();
        irt->SetAnchors({0, 1}, {0, 1});
        irt->m_Pivot = {0, 1};
        irt->m_AnchoredPosition = {x, -10};
        auto* image = icon->AddComponent<UiImage>();
        image->SetSprite(name);
        image->SetNativeSize();
        irt->SetSize(irt->GetSize() * 0.5f);  // canvas units are two pixels: native pixel size on screen
        // White leaves the stars in their own colours, which the gold check below relies on.
        image->m_Color =
            std::string(name).starts_with("ui/star") ? Color{1, 1, 1, 1} : Color{0.2f, 0.2f, 0.3f, 1};
        x += 36;
    }
    engine.RunFrame(1.0 / 60.0);

    DrawList list;
    ui.Draw(list);
    debug.Draw(list, renderer());
    EXPECT_EQ(debug.DrawnTriangles(), 0);  // the square style is all quads
    renderer().Render(list);
    const Image img = renderer().ReadPixels();
    img.WritePng(::testing::TempDir() + "ui_render.png");
    // The panel covers rows 620 to 720, so this is its centre, and row 600 is 20 pixels above its
    // top edge.
    const Rgba8 inPanel = img.Get(100, 670);
    EXPECT_GT(inPanel.r, 200);
    EXPECT_LT(inPanel.g, 60);
    EXPECT_LT(img.Get(100, 600).r - img.Get(100, 600).g, 100);  // above the panel: not red
    // The label spans the whole canvas, so its text is centred on (640, 360), the middle of the
    // area counted here. The icons end at row 84 and cannot add to the count.
    int dark = 0;
    for (int y = 320; y < 400; ++y) {
        for (int x = 440; x < 840; ++x) dark += img.Get(x, y).r < 60 ? 1 : 0;
    }
    EXPECT_GT(dark, 500) << "the centred title's glyphs";
    const Rgba8 star = img.Get(40 + 32, 20 + 32);  // the gold star's centre
    EXPECT_GT(star.r, 200);
    EXPECT_GT(star.g, 150);
    EXPECT_LT(star.b, 100);
    // ImGui's button frame tints the sky inside its rectangle only.
    const auto tint = [&](int x, int y) {
        // The reference pixel is on the same row, at x = 1140 and so left of the button, which
        // keeps a background that changes with height out of the difference.
        const Rgba8 inside = img.Get(x, y), outside = img.Get(x - 60, y);
        return std::abs(inside.r - outside.r) + std::abs(inside.g - outside.g) +
               std::abs(inside.b - outside.b);
    };
    EXPECT_GT(tint(1200, 90), 20) << "inside the button";
    // Row 110 is under the button's bottom edge at 100, so both pixels show background.
    EXPECT_LT(tint(1200, 110), 8) << "below it";
}

}  // namespace
}  // namespace velmar
