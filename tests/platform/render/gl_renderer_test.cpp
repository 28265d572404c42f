#include "platform/render/gl_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/render/camera_math.hpp"
#include "platform/render/offscreen_fixture.hpp"

namespace velmar {
namespace {

Material Solid(Color c) {
    Material m;
    m.color = c;
    m.edgeLines = false;
    return m;
}

bool Reddish(Rgba8 p) { return p.r > 120 && p.r > p.g + 50 && p.r > p.b + 50; }

using GlRendererTest = OffscreenTest;

TEST_F(GlRendererTest, DrawsLitBoxesAndASpriteWhereTheyProject) {
    ASSERT_EQ(renderer().Width(), 1280);
    ASSERT_EQ(renderer().Height(), 720);
    DrawList list;
    list.camera.position = {0, 2, -12};
    list.AddBox({0, -0.5f, 0}, Quat::Identity(), {30, 1, 4}, Solid({0.3f, 0.7f, 0.3f, 1}));
    list.AddBox({-4, 1, 0}, Quat::AngleAxis(30, {0, 1, 0}), {2, 2, 2}, Solid({0.9f, 0.15f, 0.1f, 1}));

    Image solid(8, 8, {30, 60, 230, 255});
    const TextureId tex = renderer().CreateTexture(solid, TextureFilter::Nearest);
    SpriteDraw sprite;
    sprite.transform = Mat4::TRS({4, 1, 0}, Quat::Identity(), {1, 1, 1});
    sprite.size = {2, 2};
    sprite.pivot = {0.5f, 0.5f};
    sprite.texture = tex;
    list.AddSprite(sprite);

    const RenderStats stats = renderer().Render(list);
    EXPECT_EQ(stats.meshInstances, 2);
    EXPECT_EQ(stats.sprites, 1);
    const Image img = renderer().ReadPixels();
    img.WritePng(::testing::TempDir() + "gl_renderer_basic.png");

    const ScreenPoint boxCenter = WorldToScreen(list.camera, 1280, 720, {-4, 1, -1.0f});
    ASSERT_TRUE(boxCenter.visible);
    EXPECT_TRUE(Reddish(img.Get(static_cast<int>(boxCenter.x), static_cast<int>(boxCenter.y))));

    const ScreenPoint spriteCenter = WorldToScreen(list.camera, 1280, 720, {4, 1, 0});
    const Rgba8 s = img.Get(static_cast<int>(spriteCenter.x), static_cast<int>(spriteCenter.y));
    EXPECT_EQ(s, (Rgba8{30, 60, 230, 255}));
    // Just outside the sprite's projected edge there is no sprite colour.
    const ScreenPoint outside = WorldToScreen(list.camera, 1280, 720, {5.2f, 1, 0});
    EXPECT_NE(img.Get(static_cast<int>(outside.x), static_cast<int>(outside.y)), (Rgba8{30, 60, 230, 255}));

    const ScreenPoint ground = WorldToScreen(list.camera, 1280, 720, {0, 0, -2});
    const Rgba8 g = img.Get(static_cast<int>(ground.x), static_cast<int>(ground.y) + 2);
    EXPECT_GT(g.g, g.r + 30) << "ground should be green";
    // The sky at the top of the picture is the environment's gradient, not the ground.
    const Rgba8 sky = img.Get(640, 5);
    EXPECT_GT(sky.b, sky.r);
}

// Pixels whose colour differs by more than `tolerance` in some channel.
int DifferingPixels(const Image& a, const Image& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const Rgba8 p = a.Get(x, y), q = b.Get(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++n;
        }
    }
    return n;
}

// Trimming the hidden parts of box side faces must not change the picture: a field of boxes with gaps, rows
// of a level stacked and touching, and a ramp slab lying across the rows' corners (its faces share planes
// with theirs, so the order in which they are drawn decides those pixels).
TEST_F(GlRendererTest, TrimmedSideFacesLeaveThePictureAsItIs) {
    DrawList list;
    Material ground = Solid({0.8f, 0.7f, 0.5f, 1});
    ground.edgeLines = true;
    ground.lip = 0.4f;
    for (int i = 0; i < 300; ++i) {
        list.AddBox({(i % 30 - 15) * 1.0f, (i / 30) * 1.0f + 3, 0}, Quat::Identity(), {0.9f, 0.9f, 4},
                    ground);
    }
    // A staircase of rows with a ramp of slabs laid over its corners, as the level source builds them.
    Material ramp = ground;
    ramp.color = {0.3f, 0.6f, 0.9f, 1};
    for (int k = 0; k < 4; ++k) {
        const float x0 = -2.0f + k, x1 = 16.0f - k;
        list.AddBox({(x0 + x1) / 2, -4.5f + k, 0}, Quat::Identity(), {x1 - x0, 1, 4}, ground);
        list.AddBox({-2.25f + k, -4.75f + k, 0}, Quat::AngleAxis(45, {0, 0, 1}), {1.4342f, 0.7071f, 4}, ramp);
    }
    for (const Vec3 eye : {Vec3{0, 2, -30}, Vec3{-21, 3, -30}}) {
        list.camera.position = eye;
        GlRenderer& gl = dynamic_cast<GlRenderer&>(renderer());
        gl.SetSideFaceTrim(false);
        const RenderStats whole = gl.Render(list);
        const Image before = gl.ReadPixels();
        gl.SetSideFaceTrim(true);
        const RenderStats trimmed = gl.Render(list);
        const Image after = gl.ReadPixels();
        EXPECT_EQ(whole.sideFacePieces, 0);
        EXPECT_GT(trimmed.sideFacePieces, 300) << "the side faces should have been trimmed";
        EXPECT_EQ(trimmed.meshInstances, whole.meshInstances);
        // Edges may move by a pixel where two faces meet; nothing else changes.
        EXPECT_LT(DifferingPixels(before, after, 25), 300) << "eye " << eye.x << " " << eye.y;
    }
}

// Fog goes by depth along the view, worked out per pixel: a long slab whose far ends lie in the fog keeps
// its colour in the middle, like a short one at the same place.
TEST_F(GlRendererTest, LongSlabIsNotFoggedInTheMiddle) {
    Image pixels[2];
    for (int i = 0; i < 2; ++i) {
        DrawList list;
        list.environment.fogStart = 40;
        list.environment.fogEnd = 160;
        list.camera.position = {0, 0, -25};
        list.AddBox({0, 0, 0}, Quat::Identity(), {i == 0 ? 4.0f : 600.0f, 2, 4},
                    Solid({0.9f, 0.2f, 0.1f, 1}));
        renderer().Render(list);
        pixels[i] = renderer().ReadPixels();
    }
    const Rgba8 shortSlab = pixels[0].Get(640, 360), longSlab = pixels[1].Get(640, 360);
    EXPECT_TRUE(Reddish(shortSlab));
    EXPECT_TRUE(Reddish(longSlab)) << int(longSlab.r) << " " << int(longSlab.g) << " " << int(longSlab.b);
    EXPECT_LE(std::abs(shortSlab.r - longSlab.r) + std::abs(shortSlab.g - longSlab.g), 6);
}

TEST_F(GlRendererTest, MirroredAndRotatedMeshesKeepTheirOutsideFaces) {
    // A box seen with a negative scale must not be culled inside-out: its front face stays drawn.
    for (float sx : {1.0f, -1.0f}) {
        DrawList list;
        list.camera.position = {0, 0, -6};
        MeshDraw d;
        d.mesh = kWedgeMesh;
        d.transform = Mat4::TRS({0, 0, 0}, Quat::Identity(), {2 * sx, 2, 2});
        d.material = Solid({0.9f, 0.1f, 0.1f, 1});
        list.AddMesh(d);
        renderer().Render(list);
        const Image img = renderer().ReadPixels();
        // The wedge's triangle side faces the camera; its filled half is the one under the slope.
        const ScreenPoint inside = WorldToScreen(list.camera, 1280, 720, {0.5f * sx, -0.5f, -1});
        EXPECT_TRUE(Reddish(img.Get(static_cast<int>(inside.x), static_cast<int>(inside.y)))) << sx;
        const ScreenPoint above = WorldToScreen(list.camera, 1280, 720, {-0.5f * sx, 0.5f, -1});
        EXPECT_FALSE(Reddish(img.Get(static_cast<int>(above.x), static_cast<int>(above.y)))) << sx;
    }
}

TEST_F(GlRendererTest, MeshesOutsideTheViewAreNotDrawn) {
    DrawList list;
    list.camera.position = {0, 0, -10};
    const Material m = Solid({1, 1, 1, 1});
    list.AddBox({0, 0, 0}, Quat::Identity(), {1, 1, 1}, m);          // in view
    list.AddBox({0, 0, -20}, Quat::Identity(), {1, 1, 1}, m);        // behind the camera
    list.AddBox({500, 0, 0}, Quat::Identity(), {1, 1, 1}, m);        // far to the side
    list.AddBox({9.5f, 0, 0}, Quat::Identity(), {8, 1, 1}, m);       // centre outside, edge inside
    list.AddCapsule({0, 8.5f, 0}, Quat::Identity(), 0.5f, 6.0f, m);  // only its lower end reaches in
    EXPECT_EQ(renderer().Render(list).meshInstances, 3);
}

TEST_F(GlRendererTest, UiTrianglesDrawInPixelsAndDropBadIndices) {
    DrawList list;
    const Color red{1, 0, 0, 1};
    const UiVertex v[] = {{{100, 100}, {0, 0}, red}, {{300, 100}, {1, 0}, red}, {{100, 300}, {0, 1}, red}};
    const uint16_t good[] = {0, 1, 2};
    const uint16_t bad[] = {0, 1, 7};
    list.AddUiTriangles(v, bad);
    EXPECT_TRUE(list.ui.empty());
    list.AddUiTriangles(v, good);
    renderer().Render(list);
    const Image img = renderer().ReadPixels();
    EXPECT_TRUE(Reddish(img.Get(130, 130)));   // inside the triangle
    EXPECT_FALSE(Reddish(img.Get(280, 280)));  // beyond its hypotenuse
}

TEST_F(GlRendererTest, TheLastFrameCanBeReadAfterItWasPresented) {
    DrawList list;
    list.AddUiRect({0, 0, 1280, 720}, {1, 0, 0, 1});
    renderer().Render(list);
    window->Present();
    const Image img = renderer().ReadPixels();
    EXPECT_TRUE(Reddish(img.Get(640, 360)));
}

TEST_F(GlRendererTest, UiClipsToItsRectangleAndTextDrawsGlyphs) {
    DrawList list;
    list.PushUiClip({100, 100, 50, 50});
    list.AddUiRect({0, 0, 400, 400}, {1, 0, 0, 1});
    list.PopUiClip();
    list.AddUiText("Velmar", 400, 300, 64, {0, 0, 0, 1});
    const RenderStats stats = renderer().Render(list);
    EXPECT_GT(stats.textGlyphs, 0);
    const Image img = renderer().ReadPixels();
    img.WritePng(::testing::TempDir() + "gl_renderer_ui.png");
    EXPECT_TRUE(Reddish(img.Get(120, 120)));
    EXPECT_FALSE(Reddish(img.Get(90, 120)));
    EXPECT_FALSE(Reddish(img.Get(160, 120)));
    int dark = 0;
    for (int y = 300; y < 364; ++y)
        for (int x = 400; x < 600; ++x) dark += img.Get(x, y).r < 60 ? 1 : 0;
    EXPECT_GT(dark, 300) << "the text's glyphs should cover part of its box";
}

}  // namespace
}  // namespace velmar
