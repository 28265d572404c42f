#include "platform/ui/debug_gui.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderer.hpp"

namespace velmar {
namespace {

// A right-aligned grid of numbered buttons, as a course switcher draws it.
class CourseGrid : public Component, public DebugGuiDrawer {
public:
    int courses = 5;
    int perRow = 3;
    float size = 40.0f;
    std::vector<int> clicked;
    void OnDebugGui(DebugGui& gui) override {
        for (int i = 0; i < courses; ++i) {
            const int row = i / perRow, column = i - row * perRow;
            const ScreenRect r{gui.GetScreenSize().x - static_cast<float>(perRow - column) * size,
                               static_cast<float>(row) * size, size, size};
            if (gui.Button(std::to_string(i + 1), r)) clicked.push_back(i);
        }
        gui.Label("course", {0, 0});
    }
};

class DebugGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::Clear();
    }
    CourseGrid* AddGrid() {
        return engine.GetActiveScene().CreateObject("Switcher")->AddComponent<CourseGrid>();
    }
    Engine engine;
};

TEST_F(DebugGuiTest, HeadlessLayerRunsDrawersAndTakesClicksByLabel) {
    DebugGuiLayer& layer = UseDebugGui(engine);
    EXPECT_FALSE(layer.UsesImGui());
    layer.SetScreenSize(800, 600);
    CourseGrid* grid = AddGrid();
    engine.RunFrame(1.0 / 60.0);
    const std::vector<DebugGuiItem> expected{
        {DebugGuiItem::Kind::Button, "1", {680, 0, 40, 40}},
        {DebugGuiItem::Kind::Button, "2", {720, 0, 40, 40}},
        {DebugGuiItem::Kind::Button, "3", {760, 0, 40, 40}},
        {DebugGuiItem::Kind::Button, "4", {680, 40, 40, 40}},
        {DebugGuiItem::Kind::Button, "5", {720, 40, 40, 40}},
        {DebugGuiItem::Kind::Label, "course", {0, 0, 0, 0}},
    };
    EXPECT_EQ(layer.LastPass(), expected);
    layer.QueueClick("4");
    layer.QueueClick("9");  // no such button: dropped after the pass
    engine.RunFrame(1.0 / 60.0);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(grid->clicked, (std::vector<int>{3}));
    // A second pass in the same frame does nothing; a disabled drawer is not called.
    layer.RunPass();
    grid->SetEnabled(false);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(layer.LastPass().empty());
    DrawList list;
    NullRenderer renderer;
    layer.Draw(list, renderer);
    EXPECT_TRUE(list.ui.empty());
}

TEST_F(DebugGuiTest, ImGuiLayerClicksWithTheMouseAndDrawsQuads) {
    DebugGuiLayer& layer = UseDebugGui(engine, true);
    ASSERT_TRUE(layer.UsesImGui());
    DeviceEvent resize;
    resize.type = DeviceEventType::Resize;
    resize.width = 800;
    resize.height = 600;
    layer.OnDeviceEvent(resize);
    CourseGrid* grid = AddGrid();
    const auto mouse = [&](DeviceEventType type, float x, float y) {
        DeviceEvent e;
        e.type = type;
        e.name = "Left";
        e.x = x;
        e.y = y;
        layer.OnDeviceEvent(e);
    };
    mouse(DeviceEventType::PointerMove, 740, 20);
    engine.RunFrame(1.0 / 60.0);
    // A quick click, pressed and released between two frames, still reaches button 2.
    mouse(DeviceEventType::PointerDown, 740, 20);
    mouse(DeviceEventType::PointerUp, 740, 20);
    for (int i = 0; i < 3; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(grid->clicked, (std::vector<int>{1}));
    // Pressed on button 4, released on button 5: no click.
    mouse(DeviceEventType::PointerDown, 700, 60);
    engine.RunFrame(1.0 / 60.0);
    mouse(DeviceEventType::PointerMove, 740, 60);
    mouse(DeviceEventType::PointerUp, 740, 60);
    for (int i = 0; i < 3; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(grid->clicked, (std::vector<int>{1}));

    DrawList list;
    NullRenderer renderer;
    layer.Draw(list, renderer);
    EXPECT_EQ(layer.DrawnTriangles(), 0);  // the square style is all quads
    // Every button's frame is one quad at its rectangle, textured from the uploaded font atlas.
    int frames = 0;
    for (const UiDraw& d : list.ui) {
        EXPECT_NE(d.texture, kNoTexture);
        for (float x : {680.0f, 720.0f, 760.0f}) {
            if (d.rect == ScreenRect{x, 0, 40, 40}) ++frames;
        }
    }
    EXPECT_EQ(frames, 3);
    EXPECT_GT(list.ui.size(), 10u);  // frames plus glyphs

    // Rounded frames are not quads: they go out as triangles, inside the buttons' area.
    layer.SetRounding(8);
    engine.RunFrame(1.0 / 60.0);
    list.Clear();
    layer.Draw(list, renderer);
    EXPECT_GT(layer.DrawnTriangles(), 5 * 4);
    int triangleDraws = 0;
    for (const UiDraw& d : list.ui) triangleDraws += d.kind == UiDraw::Kind::Triangles ? 1 : 0;
    EXPECT_GT(triangleDraws, 0);
    ASSERT_FALSE(list.uiVertices.empty());
    for (const UiVertex& v : list.uiVertices) {
        EXPECT_GE(v.position.x, 680.0f - 1e-3f);
        EXPECT_LE(v.position.y, 80.0f + 1e-3f);
    }
}

}  // namespace
}  // namespace velmar
