// The hero's drawn feet touch the ground his capsule stands on: standing, running and just after landing,
// the lowest pixel of the sprite lies within 2 pixels of the ground's top at his feet, at 1280x720.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/offscreen_fixture.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_service.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"
#include "support/fake_input_device.hpp"

namespace velmar {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
// How far the drawn soles may be from the ground line, in pixels.
constexpr float kFeetTolerancePx = 2.0f;

const char* kFlatCourse = R"({"name": "feet_course", "objects": [
  {"id": "floor", "name": "Floor", "position": [0, -1, 0], "scale": [400, 2, 4], "colliders": [{"shape": "box"}],
   "components": [{"type": "MeshRenderer", "m_Surface": "Ground"}]},
  {"id": "hero", "template": "hero", "position": [0, 1, 0]},
  {"id": "camera", "name": "Camera", "position": [0, 4, -30], "components": [{"type": "Camera", "m_FieldOfView": 60}]}
]})";

class HeroFeetTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string path = ::testing::TempDir() + "feet_course.json";
        std::ofstream(path) << kFlatCourse;
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        auto device = std::make_unique<test::FakeInputDevice>();
        pad = device.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
        service = &engine.AddService(std::make_unique<RenderService>(renderer(), engine.Art()));
        ASSERT_TRUE(engine.LoadSceneFile(path));
        hero = engine.GetActiveScene().FindObject("Hero");
        ASSERT_NE(hero, nullptr);
        collider = hero->GetComponent<ControlledCapsuleCollider>();
        camera = engine.GetActiveScene().FindObject("Camera");
        visual = engine.GetActiveScene().FindObject("Visual")->GetComponent<SpriteRenderer>();
    }

    // One 60 Hz frame with the camera kept beside the hero.
    void Frame() {
        const Vec3 p = hero->GetPosition();
        camera->SetPosition({p.x, 4.0f, -30.0f});
        engine.RunFrame(1.0 / 60.0);
        ++pad->id;
        pad->down.clear();
        pad->up.clear();
    }

    // Pixels from the lowest drawn hero pixel down to the ground's top at the hero's feet (negative: the
    // sprite reaches below the ground line). The hero's pixels are those that change when his sprite is
    // left out of the frame just drawn.
    float FeetAboveGroundPx(const std::string& name) {
        const Image with = renderer().ReadPixels();
        visual->SetEnabled(false);
        DrawList list;
        service->Collect(engine.GetActiveScene(), list);
        renderer().Render(list);
        const Image without = renderer().ReadPixels();
        visual->SetEnabled(true);
        with.WritePng(::testing::TempDir() + "hero_feet_" + name + ".png");

        const CameraView& view = service->LastDrawList().camera;
        const Vec3 feet = hero->GetPosition() - Vec3{0.0f, 1.0f, 0.0f};
        const ScreenPoint ground = WorldToScreen(view, kWidth, kHeight, {feet.x, 0.0f, 0.0f});
        EXPECT_TRUE(ground.visible) << name;
        int lowest = -1;
        const int x0 = std::max(0, static_cast<int>(ground.x) - 80);
        const int x1 = std::min(kWidth - 1, static_cast<int>(ground.x) + 80);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Rgba8 a = with.Get(x, y), b = without.Get(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) lowest = y;
            }
        }
        EXPECT_GE(lowest, 0) << name << ": no hero pixels near his feet";
        return ground.y - static_cast<float>(lowest + 1);
    }

    Engine engine;
    test::FakeInputDevice* pad = nullptr;
    RenderService* service = nullptr;
    SceneObject* hero = nullptr;
    SceneObject* camera = nullptr;
    ControlledCapsuleCollider* collider = nullptr;
    SpriteRenderer* visual = nullptr;
};

TEST_F(HeroFeetTest, TheSpriteStandsOnTheGroundStandingRunningAndLanding) {
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(collider->IsGrounded());
    EXPECT_NEAR(FeetAboveGroundPx("standing"), 0.0f, kFeetTolerancePx);

    pad->axes["Horizontal"] = 1.0f;
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_TRUE(collider->IsGrounded());
    ASSERT_GT(collider->GetVelocity().x, 10.0f);
    EXPECT_NEAR(FeetAboveGroundPx("running"), 0.0f, kFeetTolerancePx);

    // A hop, then the frame drawn at the step he touches down, and the next.
    pad->down.insert("Jump");
    ++pad->id;
    int frames = 0;
    do {
        Frame();
    } while (collider->IsGrounded() && ++frames < 10);
    ASSERT_FALSE(collider->IsGrounded());
    // Let go at once: a held jump button would start the jetpack once the rise ends.
    pad->up.insert("Jump");
    ++pad->id;
    frames = 0;
    while (!collider->IsGrounded() && ++frames < 120) Frame();
    ASSERT_TRUE(collider->IsGrounded());
    EXPECT_NEAR(FeetAboveGroundPx("landing"), 0.0f, kFeetTolerancePx);
    Frame();
    EXPECT_NEAR(FeetAboveGroundPx("landed"), 0.0f, kFeetTolerancePx);
}

}  // namespace
}  // namespace velmar
