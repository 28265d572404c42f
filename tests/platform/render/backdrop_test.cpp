// A level's picture has depth: each world's backdrop layers fill the sky the level leaves open and cross the
// screen slower the farther they are, and level geometry far behind the play plane recedes into the scenery.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/engine.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/backdrop_art.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/mesh_data.hpp"
#include "platform/render/offscreen_fixture.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_course.hpp"
#include "platform/render/render_service.hpp"

namespace velmar {
namespace {

TEST(Backdrop, EachWorldHasTwoOrThreeLayersThatRepeatAcross) {
    for (int world : {1, 2, 3}) {
        const std::vector<BackdropLayer> layers = BackdropLayersForWorld(world);
        ASSERT_GE(layers.size(), 2u) << world;
        ASSERT_LE(layers.size(), 3u) << world;
        for (size_t i = 0; i < layers.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(layers[i].parallax, layers[i - 1].parallax) << "far to near, world " << world;
            }
            const Image img = GenerateBackdropLayer(world, layers[i].index, 256, 128);
            // Clear sky at the top, solid land at the bottom, and the columns either side of the wrap alike.
            int clearTop = 0, solidBottom = 0;
            double seam = 0, inside = 0;
            for (int x = 0; x < 256; ++x) {
                clearTop += img.Get(x, 0).a == 0 ? 1 : 0;
                solidBottom += img.Get(x, 127).a == 255 ? 1 : 0;
            }
            for (int y = 0; y < 128; ++y) {
                const auto step = [&](int x0, int x1) {
                    const Rgba8 a = img.Get(x0, y), b = img.Get(x1, y);
                    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) +
                           std::abs(a.a - b.a);
                };
                seam += step(255, 0);
                for (int x = 0; x < 255; ++x) inside += step(x, x + 1);
            }
            EXPECT_EQ(clearTop, 256) << world << "/" << i;
            EXPECT_EQ(solidBottom, 256) << world << "/" << i;
            EXPECT_LT(seam / 128.0, inside / (128.0 * 255.0) * 3.0 + 4.0) << world << "/" << i;
        }
    }
}

// A camera that frames a play plane 30 units ahead, in a themed world.
struct Framed {
    Engine engine;
    NullRenderer renderer;
    RenderService* service = nullptr;
    Camera* camera = nullptr;
    explicit Framed(float focus) {
        service = &engine.AddService(std::make_unique<RenderService>(renderer, engine.Art()));
        BuildRenderCourse(engine.GetActiveScene(), 1);
        camera = engine.GetActiveScene().FindComponent<Camera>();
        camera->m_FocusDistance = focus;
    }
    const DrawList& Frame(Vec3 cameraAt) {
        camera->GetSceneObject().SetPosition(cameraAt);
        camera->GetSceneObject().SetRotation(Quat::Identity());
        engine.RunFrame(1.0 / 60.0);
        return service->LastDrawList();
    }
};

TEST(Backdrop, NearerLayersCrossTheScreenFaster) {
    Framed f(30.0f);
    const std::vector<BackdropLayer> layers = BackdropLayersForWorld(1);
    const DrawList before = f.Frame({0, 5, -30});
    const DrawList after = f.Frame({10, 5, -30});
    ASSERT_FALSE(before.backdrops.empty());
    // The bands of each layer in order (a band, and under it, when it ends above the screen's bottom, a
    // fill).
    std::vector<float> shifts;  // screen widths per 10 units of camera travel
    for (size_t i = 0; i < before.backdrops.size(); ++i) {
        const BackdropDraw& a = before.backdrops[i];
        const BackdropDraw& b = after.backdrops[i];
        if (a.uv.v0 == a.uv.v1) continue;  // a fill below a band
        shifts.push_back((b.uv.u0 - a.uv.u0) / (a.uv.u1 - a.uv.u0));
    }
    ASSERT_EQ(shifts.size(), layers.size());
    const float halfFov = before.camera.fieldOfView * 0.5f * kDegToRad;
    const float playPlaneShift = 10.0f / (2.0f * 30.0f * std::tan(halfFov) * 1280.0f / 720.0f);
    for (size_t i = 0; i < shifts.size(); ++i) {
        EXPECT_NEAR(shifts[i], playPlaneShift * layers[i].parallax, 1e-3f) << i;
        if (i > 0) {
            EXPECT_GT(shifts[i], shifts[i - 1]);
        }
    }
    // A view without a play plane (a menu, a test camera) has none.
    Framed plain(0.0f);
    EXPECT_TRUE(plain.Frame({0, 5, -30}).backdrops.empty());
}

using BackdropPixels = OffscreenTest;

int Diff(Rgba8 a, Color b) {
    const Rgba8 c = ToRgba8(b);
    return std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b);
}

TEST_F(BackdropPixels, TheBackdropFillsOpenSkyAndFarGeometryRecedesIntoTheScenery) {
    // A box on the play plane and one far behind it, seen with and without a focus on the plane.
    std::vector<Image> shots;
    for (float focus : {0.0f, 30.0f}) {
        Engine engine;
        RenderService& service = engine.AddService(std::make_unique<RenderService>(renderer(), engine.Art()));
        Scene& scene = engine.GetActiveScene();
        AddBlock(scene, "Near", {-6, 0, 0}, {4, 4, 4}, SurfaceRole::Ground);
        AddBlock(scene, "Far", {6, 0, 60}, {4, 4, 4}, SurfaceRole::Ground);
        SceneObject* cam = scene.CreateObject("Camera");
        cam->SetPosition({0, 2, -30});
        AddConfigured<Camera>(cam, [&](Camera& c) { c.m_FocusDistance = focus; });
        engine.RunFrame(1.0 / 60.0);
        shots.push_back(renderer().ReadPixels());
        shots.back().WritePng(::testing::TempDir() + "backdrop_focus" +
                              std::to_string(static_cast<int>(focus)) + ".png");
        if (focus > 0.0f) {
            const DrawList& list = service.LastDrawList();
            const CameraView& view = list.camera;
            const ScreenPoint far = WorldToScreen(view, 1280, 720, {6, 0, 58});
            const ScreenPoint near = WorldToScreen(view, 1280, 720, {-6, 0, -2});
            const Color scenery = list.environment.sceneryColor;
            // The far box takes the scenery's colour; the box on the plane keeps its own.
            EXPECT_LT(Diff(shots[1].Get(static_cast<int>(far.x), static_cast<int>(far.y)), scenery), 60);
            EXPECT_GT(Diff(shots[1].Get(static_cast<int>(near.x), static_cast<int>(near.y)), scenery), 60);
        }
    }
    // Low in the open sky, the backdrop's land shows instead of the sky's gradient; at the top, sky either
    // way.
    const auto changed = [&](int y) {
        int n = 0;
        for (int x = 0; x < 1280; x += 16) {
            const Rgba8 a = shots[0].Get(x, y), b = shots[1].Get(x, y);
            n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(changed(700), 70);
    EXPECT_EQ(changed(4), 0);
}

TEST(HazardShapes, SpikesAndBladeAreClosedShapesInTheUnitCube) {
    for (MeshId id : {kSpikesMesh, kBladeMesh}) {
        const MeshData m = MakeBuiltinMesh(id);
        ASSERT_FALSE(m.indices.empty()) << id;
        float top = -1, reach = 0;
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const MeshVertex& a = m.vertices[m.indices[t]];
            const MeshVertex& b = m.vertices[m.indices[t + 1]];
            const MeshVertex& c = m.vertices[m.indices[t + 2]];
            // Counter-clockwise seen from the side its normal points to, so back faces cull correctly.
            EXPECT_GT(Dot(Cross(b.position - a.position, c.position - a.position), a.normal), 0.0f) << id;
        }
        for (const MeshVertex& v : m.vertices) {
            for (float k : {v.position.x, v.position.y, v.position.z})
                EXPECT_LE(std::fabs(k), 0.5f + 1e-5f) << id;
            top = std::max(top, v.position.y);
            reach = std::max(reach, std::hypot(v.position.x, v.position.y));
        }
        if (id == kSpikesMesh) {
            EXPECT_FLOAT_EQ(top, 0.5f) << "the tips reach the top";
        }
        if (id == kBladeMesh) {
            EXPECT_NEAR(reach, 0.5f, 1e-5f) << "the teeth reach the rim";
        }
    }
}

}  // namespace
}  // namespace velmar
