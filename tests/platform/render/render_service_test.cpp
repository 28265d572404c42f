/*
 * Checks what the render service gathers from a scene, using a renderer that counts what it is
 * given and has no pixels to read back. A Fixture joins an engine, that renderer and the service;
 * tests fill the scene, then either run engine frames and read LastDrawList, or call Collect with
 * a list of their own, which needs no frame. Running a frame also advances animators, so the test
 * of sprite frames takes that path. World choice, particle timing and the null renderer's counts
 * are checked by direct calls.
 */
#include "platform/render/render_service.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/render_course.hpp"

namespace velmar {
namespace {

// The engine owns the service; the pointer kept here is borrowed and must not outlive the engine's
// hold on it.
struct Fixture {
    Engine engine;
    NullRenderer renderer;
    RenderService* service = nullptr;
    Fixture() {
        // The log is shared by the whole process, so lines left by an earlier test would upset the
        // counts and searches made later.
        Log::Clear();
        service = &engine.AddService(std::make_unique<RenderService>(renderer, engine.Art()));
    }
    Scene& scene() { return engine.GetActiveScene(); }
};

TEST(RenderService, CollectsTheSceneThemedByItsWorldIntoOneDrawList) {
    Fixture f;
    const RenderCourse course = BuildRenderCourse(f.scene(), 2);
    f.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(f.renderer.FramesRendered(), 1);
    const DrawList& list = f.service->LastDrawList();
    EXPECT_EQ(list.meshes.size(), 9u);
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.texts.size(), 1u);
    ASSERT_EQ(list.pointLights.size(), 1u);
    EXPECT_GT(list.particles.size(), 0u);
    // Woodlands: its sky, and its ground textures on the ground blocks.
    EXPECT_EQ(list.environment.skyTop, ThemeForWorld(2).environment.skyTop);
    EXPECT_NE(list.meshes[0].material.texture, kNoTexture);
    // The top face has a texture of its own, so a theme that put one texture on all faces would
    // fail here.
    EXPECT_NE(list.meshes[0].material.topTexture, list.meshes[0].material.texture);
    // The camera is the scene's.
    EXPECT_EQ(list.camera.position, course.camera->GetPosition());
    EXPECT_FLOAT_EQ(list.camera.fieldOfView, 50.0f);
    // The hero plays "Idle" from the sheet: its frame's UVs, at its feet, with the sheet's size.
    const SpriteSheet& sheet = *f.engine.Art().Sheet("Hero");
    EXPECT_EQ(list.sprites[0].uv, sheet.FrameUv(sheet.Find("Idle")->firstFrame));
    EXPECT_EQ(list.sprites[0].size, sheet.FrameSize());
    EXPECT_EQ(list.sprites[0].pivot, sheet.pivot);
}

TEST(RenderService, AnimatorDrivesTheSpriteFrameAndMirroringFollowsTheAnchorScale) {
    Fixture f;
    const RenderCourse course = BuildRenderCourse(f.scene());
    auto* animator = course.hero->GetComponent<Animator>();
    ASSERT_TRUE(animator->Play("Run"));
    course.hero->SetLocalScale({-1, 1, 1});
    const SpriteSheet& sheet = *f.engine.Art().Sheet("Hero");
    const SpriteClipInfo* run = sheet.Find("Run");
    // One and a half frame times lands in the middle of the clip's second frame: at 10 frames per
    // second the step is 0.15 s, and 0.15 * 10 = 1.5 gives index 1. Half a frame of room on each
    // side keeps rounding from changing the result.
    f.engine.RunFrame(1.5 / run->framesPerSecond);
    const DrawList& list = f.service->LastDrawList();
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_EQ(course.hero->GetComponent<SpriteRenderer>()->m_Frame, run->firstFrame + 1);
    EXPECT_EQ(list.sprites[0].uv, sheet.FrameUv(run->firstFrame + 1));
    // The first element of the matrix carries the x scale, so a negative value means the anchor's
    // -1 reached the sprite's transform and mirrors it.
    EXPECT_LT(list.sprites[0].transform.At(0, 0), 0.0f);
}

TEST(RenderService, PicksTheDeepestEnabledCameraAndSkipsInactiveObjects) {
    Fixture f;
    Scene& s = f.scene();
    SceneObject* a = s.CreateObject("A");
    a->SetPosition({1, 0, -5});
    AddConfigured<Camera>(a, [](Camera& c) { c.m_Depth = 1; });
    SceneObject* b = s.CreateObject("B");
    b->SetPosition({2, 0, -5});
    // The pointer is kept so that this camera can be switched off below, when the view must fall
    // back to the one of depth 1.
    Camera* cb = AddConfigured<Camera>(b, [](Camera& c) { c.m_Depth = 5; });
    SceneObject* hidden = AddBlock(s, "Hidden", {0, 0, 0}, {1, 1, 1}, SurfaceRole::Custom);
    hidden->SetActive(false);
    AddBlock(s, "Shown", {0, 0, 0}, {1, 1, 1}, SurfaceRole::Custom);
    DrawList list;
    f.service->Collect(s, list);
    EXPECT_EQ(list.camera.position, (Vec3{2, 0, -5}));
    EXPECT_EQ(list.meshes.size(), 1u);
    cb->SetEnabled(false);
    f.service->Collect(s, list);
    EXPECT_EQ(list.camera.position, (Vec3{1, 0, -5}));
}

TEST(RenderService, WorldComesFromSettingsThenTheLevelNumber) {
    Engine engine;
    struct Case {
        const char* scene;
        int world;
    };
    // Levels go eight to a world: 8 is the last of world 1 and 9 the first of world 2, while 17
    // and 24 are the two ends of world 3. A name without a number, or a number past the last
    // world, falls back to world 1.
    for (const Case& c : {Case{"level01", 1}, Case{"level08", 1}, Case{"level09", 2}, Case{"level17", 3},
                          Case{"level24", 3}, Case{"menu", 1}, Case{"level99", 1}}) {
        EXPECT_EQ(RenderService::WorldOf(engine.ResetToEmptyScene(c.scene)), c.world) << c.scene;
    }
    Scene& s = engine.ResetToEmptyScene("level02");
    // The name level02 alone would give world 1, so a result of 3 can only come from the settings
    // component.
    AddConfigured<RenderSettings>(s.CreateObject("S"), [](RenderSettings& r) { r.m_World = 3; });
    EXPECT_EQ(RenderService::WorldOf(s), 3);
}

TEST(RenderService, UnknownArtIsReportedOnceAndDrawsNothing) {
    Fixture f;
    SceneObject* o = f.scene().CreateObject("Ghost");
    AddConfigured<SpriteRenderer>(o, [](SpriteRenderer& s) { s.m_Sheet = "Nobody"; });
    AddConfigured<Animator>(o, [](Animator& a) { a.m_Controller = "Nobody"; });
    f.engine.RunFrame(1.0 / 60.0);
    // A second frame meets the same missing sheet again; a message written per frame would be
    // counted twice.
    f.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Log::Count("Unknown sprite sheet \"Nobody\" on \"Ghost\""), 1);
    EXPECT_TRUE(Log::Contains("unknown controller \"Nobody\""));
    EXPECT_TRUE(f.service->LastDrawList().sprites.empty());
}

TEST(RenderService, SolidCollidersWithoutRenderersDrawWithTheGroundLook) {
    Fixture f;
    Scene& s = f.scene();
    SceneObject* ground = s.CreateObject("Ground");
    ground->SetPosition({0, -1, 0});
    ground->SetLocalScale({10, 2, 4});
    AddCollider(*ground, ColliderDesc{});
    SceneObject* ball = s.CreateObject("Ball");
    ColliderDesc sphere;
    // The sphere mesh is one unit across, so a radius of 0.75 must come out as a scale of 1.5.
    sphere.shape = ColliderShape::Sphere;
    sphere.radius = 0.75f;
    AddCollider(*ball, sphere);
    SceneObject* trigger = s.CreateObject("Checkpoint");
    ColliderDesc t;
    // A trigger is not solid, so it must add no mesh.
    t.isTrigger = true;
    AddCollider(*trigger, t);
    SceneObject* styled = AddBlock(s, "Styled", {0, 0, 0}, {1, 1, 1}, SurfaceRole::Accent);
    AddCollider(*styled, ColliderDesc{});
    SceneObject* hero = s.CreateObject("Hero");
    // The object tagged Player has a solid capsule and no renderer, yet the count of three below
    // leaves it out.
    hero->SetTag("Player");
    ColliderDesc capsule;
    capsule.shape = ColliderShape::Capsule;
    AddCollider(*hero, capsule);

    DrawList list;
    f.service->Collect(s, list);
    ASSERT_EQ(list.meshes.size(), 3u);  // ground, ball, and the styled block's own renderer only
    EXPECT_EQ(list.meshes[0].mesh, kBoxMesh);
    // The unit box's corner is scaled, then moved: (0.5, 0.5, 0.5) * (10, 2, 4) = (5, 1, 2), and
    // adding (0, -1, 0) gives (5, 0, 2).
    EXPECT_EQ(list.meshes[0].transform.TransformPoint({0.5f, 0.5f, 0.5f}), (Vec3{5, 0, 2}));
    EXPECT_EQ(list.meshes[0].material.texture, f.service->GetTexture(ThemeForWorld(1).ground.texture));
    EXPECT_EQ(list.meshes[1].mesh, kSphereMesh);
    EXPECT_FLOAT_EQ(list.meshes[1].transform.At(0, 0), 1.5f);
    EXPECT_EQ(list.meshes[2].material.color, ThemeForWorld(1).accent);
    f.service->drawColliders = false;
    // The same list is filled again. One mesh, not four, shows that Collect replaces the old
    // contents, and the mesh left is the styled block's own.
    f.service->Collect(s, list);
    EXPECT_EQ(list.meshes.size(), 1u);
}

TEST(ParticleSystem, EmitsAtItsRateFadesAndStopsAfterItsDuration) {
    Fixture f;
    SceneObject* o = f.scene().CreateObject("Dust");
    auto* p = AddConfigured<ParticleSystem>(o, [](ParticleSystem& ps) {
        ps.m_Looping = false;
        ps.m_Duration = 0.5f;
        ps.m_EmissionRate = 40.0f;
        ps.m_Lifetime = 0.3f;
        ps.m_Gravity = 10.0f;
    });
    EXPECT_TRUE(p->IsPlaying());
    for (int i = 0; i < 6; ++i) p->Simulate(0.05f);
    EXPECT_NEAR(p->ParticleCount(), 12, 2);  // 0.3 s at 40/s, all still alive
    // Twelve steps make 0.6 s, past the 0.5 s duration, and without looping the emission has
    // ended.
    for (int i = 0; i < 6; ++i) p->Simulate(0.05f);
    EXPECT_FALSE(p->IsPlaying());
    // Another 0.5 s outlasts the 0.3 s lifetime of the last particle emitted, so none may remain.
    for (int i = 0; i < 10; ++i) p->Simulate(0.05f);
    EXPECT_EQ(p->ParticleCount(), 0);
    EXPECT_FALSE(p->IsAlive());
    // Emitting by hand works even after the system has run out. No time is simulated before the
    // draws are taken, so the new particles have not begun to fade.
    p->Emit(5);
    std::vector<ParticleDraw> draws;
    p->AppendDraws(draws);
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_FLOAT_EQ(draws[0].color.a, 1.0f);
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(NullRenderer, CountsWhatItIsGivenAndHasNoPixelsToShoot) {
    NullRenderer r;
    // Equal images still get separate ids, so callers can tell their textures apart without a GPU.
    EXPECT_NE(r.CreateTexture(Image(2, 2), TextureFilter::Linear),
              r.CreateTexture(Image(2, 2), TextureFilter::Linear));
    DrawList list;
    list.AddBox({}, Quat::Identity(), {1, 1, 1}, {});
    // A strip of three points is counted as the two segments between them.
    const Vec3 rope[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    list.AddLineStrip(rope, 0.1f, {});
    list.AddUiRect({0, 0, 10, 10}, {});
    const RenderStats s = r.Render(list);
    EXPECT_EQ(s.meshInstances, 1);
    EXPECT_EQ(s.lineSegments, 2);
    EXPECT_EQ(s.uiQuads, 1);
    EXPECT_EQ(r.FramesRendered(), 1);
    // Cleared so that the message found below can only come from this screenshot call.
    Log::Clear();
    EXPECT_FALSE(r.Screenshot(::testing::TempDir() + "null.png"));
    EXPECT_TRUE(Log::Contains("the null renderer has no frame to read"));
}

}  // namespace
}  // namespace velmar
