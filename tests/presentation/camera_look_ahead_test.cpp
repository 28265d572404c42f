// The level camera's look-ahead as a player meets it on a flat run: it opens framed and still, it keeps the
// hero where a full run puts him through a quick tap back or a stop, and it comes round when he really turns.
#include "presentation/camera_look_ahead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "collision/controlled_capsule_collider.hpp"
#include "platform/engine.hpp"
#include "platform/input/input_service.hpp"
#include "platform/log.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/render_service.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"
#include "support/fake_input_device.hpp"

namespace velmar {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
// How far (a share of the picture's width) the hero may move on screen while the lead holds: what the
// follow's smoothing gives as he brakes and sets off again.
constexpr float kHoldTolerance = 0.03f;

const char* kRunway = R"({"name": "look_ahead_runway", "objects": [
  {"id": "floor", "name": "Floor", "position": [0, -1, 0], "scale": [2000, 2, 4], "colliders": [{"shape": "box"}]},
  {"id": "hero", "template": "hero", "position": [0, 1, 0]},
  {"id": "camera", "name": "Camera", "position": [0, 4, -30],
   "components": [{"type": "Camera", "m_FieldOfView": 60}, {"type": "CameraLookAhead", "m_Player": {"ref": "hero"}}]}
]})";

class CameraLookAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // One file per test: ctest runs this fixture's tests side by side in one temporary directory.
        const std::string path = ::testing::TempDir() + "look_ahead_runway_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        std::ofstream(path) << kRunway;
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        auto device = std::make_unique<test::FakeInputDevice>();
        pad = device.get();
        engine.AddService<InputService>(std::make_unique<InputService>(std::move(device)));
        renderer.SetViewport(kWidth, kHeight);
        render = &engine.AddService(std::make_unique<RenderService>(renderer, engine.Art()));
        ASSERT_TRUE(engine.LoadSceneFile(path));
        hero = engine.GetActiveScene().FindObject("Hero");
        ASSERT_NE(hero, nullptr);
        collider = hero->GetComponent<ControlledCapsuleCollider>();
        visual = engine.GetActiveScene().FindObject("Visual");
        camera = engine.GetActiveScene().FindObject("Camera");
        ASSERT_NE(visual, nullptr);
    }

    // Frames at 60 Hz holding the stick at `stick`; returns where the hero was drawn in the last one.
    float Run(float stick, int frames) {
        pad->axes["Horizontal"] = stick;
        float x = 0.0f;
        for (int i = 0; i < frames; ++i) {
            engine.RunFrame(1.0 / 60.0);
            ++pad->id;
            x = DrawnX();
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
            backwards = std::max(backwards, previous - x);
            previous = x;
        }
        return x;
    }

    // The hero's middle across the picture drawn last, as a share of its width.
    float DrawnX() const {
        const CameraView& view = render->LastDrawList().camera;
        return WorldToScreen(view, kWidth, kHeight, visual->GetPosition() + Vec3{0, 1, 0}).x / kWidth;
    }

    void ResetRange() { lowest = 1.0f, highest = 0.0f, backwards = 0.0f, previous = DrawnX(); }

    Engine engine;
    NullRenderer renderer;
    RenderService* render = nullptr;
    test::FakeInputDevice* pad = nullptr;
    SceneObject* hero = nullptr;
    SceneObject* visual = nullptr;
    SceneObject* camera = nullptr;
    ControlledCapsuleCollider* collider = nullptr;
    // Over the frames since ResetRange: where he was drawn, and the most he moved left between two frames.
    float lowest = 1.0f, highest = 0.0f, backwards = 0.0f, previous = 0.0f;
};

TEST_F(CameraLookAheadTest, TheFirstPictureIsFramedAndStaysStillWhileHeStands) {
    const Vec3 first = camera->GetPosition();
    const float standing = Run(0.0f, 60);
    // Facing right at the start, the picture already looks right: he stands left of the middle.
    EXPECT_LT(standing, 0.40f);
    EXPECT_NEAR(camera->GetPosition().x, first.x, 1e-3f);
    EXPECT_NEAR(highest - lowest, 0.0f, 1e-3f);
}

TEST_F(CameraLookAheadTest, AQuickTapBackOrAStopDoesNotSwingThePicture) {
    // clang-format off
    struct Case { const char* name; float back; int backFrames; };
    const Case cases[] = {
        {"tap back 0.1 s", -1.0f, 6},
        {"tap back 0.2 s", -1.0f, 12},
        {"tap back 0.3 s", -1.0f, 18},
        {"let go 0.3 s", 0.0f, 18},
        {"let go 2 s", 0.0f, 120},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float running = Run(1.0f, 120);
        ASSERT_GT(collider->GetVelocity().x, 15.0f);
        EXPECT_LT(running, 0.40f) << "a full run is framed ahead of him";
        ResetRange();
        Run(c.back, c.backFrames);
        Run(1.0f, 120);
        EXPECT_GT(lowest, running - kHoldTolerance);
        EXPECT_LT(highest, running + kHoldTolerance);
    }
}

TEST_F(CameraLookAheadTest, HeldTheOtherWayTheLeadComesRoundOnceAndSmoothly) {
    const float right = Run(1.0f, 120);
    ResetRange();
    const float left = Run(-1.0f, 120);
    EXPECT_NEAR(left, 1.0f - right, 0.01f) << "running left frames him as far right of the middle";
    // Coming round is one sweep across the picture, never past where it ends, and never back.
    EXPECT_GT(lowest, right - kHoldTolerance);
    EXPECT_LT(highest, left + kHoldTolerance);
    EXPECT_LT(backwards, 0.002f);
}

}  // namespace
}  // namespace velmar
